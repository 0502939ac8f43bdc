/*
 * Turns MIDI and parameter changes into the double-precision stereo output of a bank of voices.
 * Timed messages wait in pendingEvents, move into noteRing at the chunk where they fall due, and
 * reach the engine at the start of processNoteRing, which then renders one chunk of every voice
 * and mixes it. renderBlock drives this through the chunked renderer, which calls back into
 * renderEngineChunk. The setters write both to the engine and to the per-voice oscillator and
 * filter units, and keep the tuning factors here, since an oscillator's target frequency is a
 * product of several of them. prepare must run before rendering: it sizes the units, builds the
 * default patch and fetches the voice output ports.
 */
#include "engine/Synth.h"

#include "engine/SynthEngineImpl.h"
#include "engine/midi/MidiDecoder.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int osc2 = 1;

// Octave steps around index 3, which leaves the pitch alone: index 0 takes the 261.62 Hz reference
// down to about 32.7 Hz, index 5 up to 1046.48 Hz.
constexpr double rangeFactors[6] = {0.125, 0.25, 0.5, 1.0, 2.0, 4.0};
// Poly mode gives each unison pair a slightly different spread.
constexpr double polyGroupFactors[8] = {1.0, 0.92, 0.84, 0.96, 0.88, 0.76, 0.94, 0.82};

bool isFiniteValue (double v) noexcept
{
    return std::isfinite (v);
}
int clampIndex (int v, int lo, int hi) noexcept
{
    return std::clamp (v, lo, hi);
}
} // namespace

// The routing keeps to the engine, oscillator and filter members passed here, which the class
// declares before it, so they are constructed first and destroyed after it. The unit pointers are
// still null at this point and are filled in the body.
Synth::Synth() : engine (std::make_unique<SynthEngine>()), routing (*engine, oscillators, filters)
{
    for (auto& voice : envelopeSettings)
        for (auto& env : voice)
            env = {0.01f, 0.1f, 0.8f, 0.2f};
    // The array starts as zeros, and the ratio is a factor of every target frequency, so without
    // this fill each oscillator would be tuned to 0 Hz.
    voiceDetune.fill (1.0);
    for (int v = 0; v < numVoices; ++v)
        for (int o = 0; o < numOscillators; ++o)
        {
            oscillators[(size_t)o][(size_t)v] = std::make_unique<VoiceOscillator>();
            // Flat table for the lane renderer, one row of voices per oscillator number:
            // oscillator 1 of voice 2 sits at numVoices + 2. The units stay owned by the
            // oscillators array.
            oscillatorUnits[(size_t)(o * numVoices + v)] = oscillators[(size_t)o][(size_t)v].get();
        }
    for (int v = 0; v < numVoices; ++v)
        for (int f = 0; f < numFilters; ++f)
            filters[(size_t)f][(size_t)v] = std::make_unique<VoiceFilter>();
}

Synth::~Synth() = default;

VoiceOscillator& Synth::getOscillator (int o, int v) noexcept
{
    return *oscillators[(size_t)clampIndex (o, 0, 2)][(size_t)clampIndex (v, 0, numVoices - 1)];
}

//==============================================================================
// Set-up

void Synth::prepare (double rate)
{
    // Written as a negated comparison so that NaN fails it too; infinity passes the comparison and
    // is caught by the second test.
    if (!(rate > 0.0) || !isFiniteValue (rate))
        rate = 44100.0;
    modeGain = activeModeGain = 1.0;
    follow = false;

    engine->prepare (rate, 1, 1);
    // Read back after the engine is prepared, because the filters, the renderer and every
    // per-sample loop below take their length from it.
    chunkSize = engine->getMaxBlockSize();

    vcf1Frequency = vcf2Frequency = followReference = 500.0;
    for (int v = 0; v < numVoices; ++v)
        for (int e = 0; e < 3; ++e)
            engine->configureEnvelope (e, v, 0, 0, 0, 1.8f, 0.02f, 0.02f, 0.0001f);

    // The routes are dropped before the units are initialised, and the default patch is built
    // further down on the initialised units.
    routing.reset();

    for (int v = 0; v < numVoices; ++v)
    {
        for (int o = 0; o < numOscillators; ++o)
            getOscillator (o, v).init (rate, v, o + 1);
        for (int f = 0; f < numFilters; ++f)
            getFilter (f, v).init (rate, chunkSize);
    }

    rangeFactor.fill (1.0);
    tuneRatio.fill (1.0);
    vco2TuneMemory = 0.0;
    masterTuneRatio = 1.0;
    voiceDetune.fill (1.0);
    voicesPerNote = 1;
    playingMode = 3;
    unisonDetune = 0.0;

    // The default patch of every voice.
    routing.buildDefaultPatch();

    // Pushes the neutral tuning factors set above into the freshly initialised units, giving each
    // a target of 261.62 Hz.
    for (int o = 0; o < numOscillators; ++o)
        recompute (o);

    for (int v = 0; v < numVoices; ++v)
    {
        // The ports are looked up once here and the pointers kept, so mixing a chunk needs no
        // lookup. A null result is tolerated: processNoteRing leaves that voice out of the mix.
        voiceLeft[(size_t)v] = engine->acquireSourceBuffer (EngineSourceIds::toInt (EngineSourceId::amplifierLeft), v);
        voiceRight[(size_t)v] =
            engine->acquireSourceBuffer (EngineSourceIds::toInt (EngineSourceId::amplifierRight), v);
    }

    previousPlaying = false;
    sustainState = false;
    sampleRate = rate;
    renderer.prepare (rate, chunkSize);
    mixLeft.fill (0.0f);
    mixRight.fill (0.0f);

    // Notes, timed events and a reset request left from before belong to the old state and must
    // not act on the first new chunk.
    noteRing.clear();
    pendingEvents.clear();
    resetRequested.store (false);
    prepared = true;
}

void Synth::setSampleRate (double rate)
{
    // Unlike prepare, which falls back to 44100, a bad rate is ignored here and the running rate
    // stays.
    if (!(rate > 0.0) || !isFiniteValue (rate))
        return;
    engine->setSampleRate (rate);
    for (auto& row : oscillators)
        for (auto& o : row)
            o->setSampleRate (rate);
    for (auto& row : filters)
        for (auto& f : row)
            f->setSampleRate (rate);
    sampleRate = rate;
    renderer.setSampleRate (rate);
}

void Synth::setBandLimit (double nyquistHz)
{
    // Zero, negative, NaN and infinite values all become 0, which selects the processing rate's
    // own limit. The value is stored as well as passed on, so getBandLimit reports what is in
    // force.
    bandLimitHz = nyquistHz > 0.0 && isFiniteValue (nyquistHz) ? nyquistHz : 0.0;
    for (auto& row : oscillators)
        for (auto& o : row)
            o->setBandLimit (bandLimitHz);
}

void Synth::freeBuffers()
{
    engine->resetAll();
    for (auto& row : oscillators)
        for (auto& o : row)
            o->releaseBuffers();
    for (auto& row : filters)
        for (auto& f : row)
            f->releaseBuffers();
    renderer.freeBuffers();
    prepared = false;
}

//==============================================================================
// MIDI

void Synth::handleMidiMessage (const uint8_t* data, int samplePosition)
{
    using Kind = MidiDecoder::Kind;
    // Notes, release-all and the pedal carry a sample position and are queued for the chunk they
    // fall in. The wheel, expression, pressure and bend cases go to the engine at once, so they
    // apply from the next chunk rendered, whatever their position.
    const auto m = MidiDecoder::decode (data);
    switch (m.kind)
    {
        case Kind::noteOn:
            if (keySync)
                for (auto& o : oscillators[osc2])
                    o->keySyncReset();
            // A gain given to setPlayingMode is only latched here, so a mode change does not alter
            // the level of notes already ringing until another note-on arrives.
            activeModeGain = modeGain;
            pendingEvents.add ({m.note, m.velocity, samplePosition, m.channel, -1, false});
            break;
        case Kind::noteOff:
            pendingEvents.add ({m.note, 0, samplePosition, m.channel, -1, false});
            break;
        case Kind::releaseAll:
            pendingEvents.add ({-1, 0, samplePosition, m.channel, -1, false});
            break;
        case Kind::sustain:
            pendingEvents.add ({-1, 0, samplePosition, m.channel, m.pedalDown ? 1 : 0, false});
            break;
        case Kind::modWheel:
            engine->setModWheel (m.value, NoteEvent::anyChannel);
            break;
        case Kind::expression:
            engine->setExpression (m.value, NoteEvent::anyChannel);
            break;
        case Kind::polyPressure:
            engine->setPolyPressure (m.value, m.note, NoteEvent::anyChannel);
            break;
        case Kind::channelPressure:
            engine->setChannelPressure (m.value, NoteEvent::anyChannel);
            break;
        case Kind::pitchBend:
            engine->setPitchBend (m.value, NoteEvent::anyChannel);
            break;
        case Kind::ignored:
            break;
    }
}

// Bypasses the timed list: the event has no sample position and is taken by the next engine chunk.
void Synth::queueNoteEvent (int note, int gate, int channel, int velocity)
{
    noteRing.push (note, gate, channel, velocity);
}

void Synth::applyPendingEvent (const PendingEventList::Event& e)
{
    const int gate = e.velocity > 0 ? 1 : 0;
    // -1 marks an event that carries no pedal change; 0 and 1 are pedal up and down. A pedal event
    // goes straight to the engine and normally ends here, while notes travel on through the ring.
    if (e.sustain != -1)
    {
        sustainState = e.sustain != 0;
        engine->setSustain (sustainState);
        if (!e.releaseAll)
            return;
    }
    // The gate comes from the velocity, so velocity 0 is a release. Note -1 with gate 0 is the
    // form a release of everything takes.
    queueNoteEvent (e.releaseAll ? -1 : e.note, e.releaseAll ? 0 : gate, e.channel, e.releaseAll ? 0 : e.velocity);
}

//==============================================================================
// Rendering

void Synth::renderBlock (double* left, double* right, bool playing, int numSamples)
{
    // Only the change from playing to stopped queues the release, so blocks that follow while
    // stopped do not repeat it. It is queued before rendering so that the first engine chunk of
    // this block can take it.
    if (!playing && previousPlaying)
        queueNoteEvent (-1, 0, -1, 0);
    previousPlaying = playing;

    if (numSamples > 0 && left != nullptr)
        renderer.render (*this, left, right, numSamples, static_cast<float> (activeModeGain));

    // Events after the last chunk that started in this block wait for the
    // next chunk; nothing reaches the engine before it, so applying them now
    // is the same as carrying them over.
    while (pendingEvents.hasNext())
        applyPendingEvent (pendingEvents.takeNext());
    // Called once the list is drained, since positions are counted from the start of a block and
    // mean nothing in the next one.
    pendingEvents.finishBlock();
}

// With chunks starting at samples 0, 44 and 88, an event at 50 is not yet due at 44 and takes
// effect in the chunk at 88. Events are moved into the ring first because processNoteRing empties
// it before rendering.
void Synth::renderEngineChunk (int32_t chunkStart, double* left, double* right) noexcept
{
    // Every event up to the chunk's first sample takes effect in this chunk,
    // however the host cuts its blocks.
    while (pendingEvents.hasNextAtOrBefore (chunkStart))
        applyPendingEvent (pendingEvents.takeNext());
    processNoteRing (left, right);
}

void Synth::resetVoices()
{
    // Emptied first, so that no note queued before the reset starts afterwards. Events still in
    // the timed list are kept and play when they fall due.
    noteRing.clear();
    engine->resetVoices();
    for (auto& row : oscillators)
        for (auto& o : row)
            o->reset();
    for (auto& row : filters)
        for (auto& f : row)
            f->reset();
}

void Synth::setSkippingUnheard (bool on) noexcept
{
    if (on == skippingUnheard)
        return;
    skippingUnheard = on;
    engine->getImpl().setEnvelopeRestSkipping (on);
}

void Synth::processNoteRing (double* left, double* right)
{
    // The exchange reads and clears the flag in one step, so several requests raised before this
    // chunk cause one reset, and one raised during the reset is kept for the next chunk. Events
    // already moved into the ring for this chunk are dropped with it.
    if (resetRequested.exchange (false))
        resetVoices();

    while (!noteRing.empty())
    {
        const auto e = noteRing.pop();
        if (e.gate == 1)
        {
            for (auto& row : oscillators)
                for (auto& o : row)
                    o->newNoteOffset();
            // A note-on needs a real note number; the release branch below also accepts -1, which
            // stands for no single note.
            if (e.note >= 0 && e.note <= 127)
                engine->handleNoteEvent ({e.note, 1, e.velocity, e.channel});
        }
        else if (e.note >= -1 && e.note <= 127)
            engine->handleNoteEvent ({e.note, 0, e.velocity, e.channel});
    }

    // Runs once per chunk, after the whole ring is handled and before any voice is processed, so
    // the voices see this chunk's notes.
    engine->tick();

    // Voice 0 runs while idle, so that its phases carry on into its next
    // note; its waves are then heard by nothing (its level stages are off)
    // unless a matrix route takes an oscillator's audio elsewhere.
    const bool idleWavesUnheard = skippingUnheard && !routing.isOscillatorAudioRouted();
    // Waves that reach nothing need not be made, in any voice.
    bool rowUnheard[numOscillators];
    // Asked once per oscillator number, because the answer holds for every voice.
    for (int o = 0; o < numOscillators; ++o)
        rowUnheard[o] = !routing.areWavesRead (o);
    // The body itself, and each voice's units, looked up once a chunk rather
    // than through the forwarding calls for every voice.
    auto& body = engine->getImpl();
    auto& vcf1 = filters[0];
    auto& vcf2 = filters[1];
    for (int v = 0; v < numVoices; ++v)
    {
        const auto i = (size_t)v;
        body.processVoiceModulation (v);
        const bool voiceActive = body.isVoiceActive (v);
        // Two meanings of active are kept apart: voiceActive says a note holds the voice, while
        // active also keeps idle voice 0 running.
        const bool active = v == 0 || voiceActive;
        body.setNoiseVoiceActive (v, active);
        for (int o = 0; o < numOscillators; ++o)
        {
            auto& unit = oscillators[(size_t)o][i];
            // A unit skips its waves when its voice is idle or nothing reads its row, but only if
            // skipping is on and no matrix route carries oscillator audio. So an idle voice 0
            // skips, a held voice skips just its unread oscillators, and one such route makes
            // every unit work in full.
            unit->setWavesUnheard ((!voiceActive || rowUnheard[o]) && idleWavesUnheard);
            unit->beginChunk (active);
        }
        vcf1[i]->beginChunk (active);
        vcf2[i]->beginChunk (active);
    }

    // Must follow the loop above, which tells the noise which voices are active in this chunk.
    body.processNoise();

    // Each voice's chain runs in its own order (oscillators, filters, output);
    // no voice reads another's, so one oscillator of every voice can render at
    // a time, their phases stepped side by side, and likewise the filters.
    oscillatorLanes->render (oscillatorUnits.data(), numOscillators, numVoices);
    auto* lanes = filterLanes.get();
    // The lanes are reused every chunk. They are cleared, each filter enters its work in
    // beginRender, run steps them all together, and finishRender lets each filter collect its
    // result; the four stages cannot be reordered.
    lanes->clear();
    for (int v = 0; v < numVoices; ++v)
    {
        const auto i = (size_t)v;
        // Must come before VCF2's beginRender, as it decides whether VCF2 uses an external cutoff
        // and writes that curve for the chunk.
        followFilter (*vcf1[i], *vcf2[i]);
        vcf1[i]->beginRender (lanes);
        vcf2[i]->beginRender (lanes);
    }
    lanes->run (chunkSize);
    for (int v = 0; v < numVoices; ++v)
    {
        const auto i = (size_t)v;
        vcf1[i]->finishRender (lanes);
        vcf2[i]->finishRender (lanes);
        // The output stage is last in the voice's chain, so both of its filters must have
        // finished.
        body.processVoiceOutput (v);
    }

    // The sounding voices' outputs, summed in voice order from 0.0f, scaled
    // and widened: the last voice's pass writes the output, and a chunk with
    // no voice sounding writes zeros.
    int numSounding = 0;
    for (int v = 0; v < numVoices; ++v)
    {
        if (!body.isVoiceSounding (v))
            continue;
        const auto* l = voiceLeft[(size_t)v];
        const auto* r = voiceRight[(size_t)v];
        if (l == nullptr || r == nullptr)
            continue;
        soundingLeft[(size_t)numSounding] = l;
        soundingRight[(size_t)numSounding] = r;
        ++numSounding;
    }

    // The ports gathered above are still read below, so this call must leave their sample data in
    // place.
    engine->endBlock();

    if (numSounding == 0)
    {
        std::fill_n (left, chunkSize, 0.0);
        std::fill_n (right, chunkSize, 0.0);
        return;
    }
    // With three voices sounding, the first two are added into the mix buffers and the third is
    // added while the output is written, which saves a separate scaling pass. A lone voice skips
    // the buffers, and finishMix gets a null mix.
    const int last = numSounding - 1;
    if (last > 0)
    {
        mixLeft.fill (0.0f);
        mixRight.fill (0.0f);
        for (int k = 0; k < last; ++k)
        {
            mixVoice (*soundingLeft[(size_t)k], mixLeft.data());
            mixVoice (*soundingRight[(size_t)k], mixRight.data());
        }
    }
    finishMix (*soundingLeft[(size_t)last], last > 0 ? mixLeft.data() : nullptr, left);
    finishMix (*soundingRight[(size_t)last], last > 0 ? mixRight.data() : nullptr, right);
}

void Synth::mixVoice (const OutputPort& port, float* mix) const noexcept
{
    // A block-constant port is read at its first sample only, and that value stands for the whole
    // chunk.
    if (port.isBlockConstant())
    {
        const float x = port.data[0];
        for (int i = 0; i < chunkSize; ++i)
            mix[i] += x;
    }
    else
    {
        for (int i = 0; i < chunkSize; ++i)
            mix[i] += port.data[i];
    }
}

void Synth::finishMix (const OutputPort& port, const float* mix, double* out) const noexcept
{
    // A lone voice is added to 0.0f all the same: a -0.0 comes out +0.0.
    const bool constant = port.isBlockConstant();
    const float* x = port.data;
    // Sum and scaling are done in float and only the result is widened; summing in double would
    // round differently. Two voices at 0.5 and 0.25 come out as 0.375.
    if (mix == nullptr && constant)
        std::fill_n (out, chunkSize, static_cast<double> ((0.0f + x[0]) * voiceMixLevel));
    else if (mix == nullptr)
        for (int i = 0; i < chunkSize; ++i)
            out[i] = static_cast<double> ((0.0f + x[i]) * voiceMixLevel);
    else if (constant)
        for (int i = 0; i < chunkSize; ++i)
            out[i] = static_cast<double> ((mix[i] + x[0]) * voiceMixLevel);
    else
        for (int i = 0; i < chunkSize; ++i)
            out[i] = static_cast<double> ((mix[i] + x[i]) * voiceMixLevel);
}

// VCF2 keeps its own frequency plus however far VCF1 has moved from the reference, in Hz rather
// than as a ratio. With a reference of 500 and VCF2 at 1000, VCF1 at 800 gives 800 - 500 + 1000 =
// 1300. The clamp matters for low settings: VCF2 at 100 with VCF1 at 200 would give -200 and is
// held at 20.
void Synth::writeFollowedCutoff (const VoiceFilter& vcf1, VoiceFilter& vcf2)
{
    for (int i = 0; i < chunkSize; ++i)
    {
        // When VCF1 itself runs on an external cutoff, a fixed reading replaces its per-sample
        // curve.
        const double c1 = vcf1.hasExternalCutoff() ? VoiceFilter::externalCutoffReading : vcf1.readCutoff (i);
        vcf2.writeCutoff (i, std::clamp (c1 - followReference + vcf2Frequency, 20.0, 20000.0));
    }
}

// Reads the copy kept by setEnvelope, in the order attack, decay, sustain, release. Indices out of
// range are clamped to the nearest valid one.
float Synth::getEnvelopeSetting (int voice, int envelope, int field) const noexcept
{
    return envelopeSettings[(size_t)clampIndex (voice, 0, numVoices - 1)][(size_t)clampIndex (envelope, 0, 2)]
                           [(size_t)clampIndex (field, 0, 3)];
}

//==============================================================================
// Setters

void Synth::recompute (int o)
{
    // The product is formed in double and narrowed once at the end. Range index 4 with the other
    // factors at 1 gives 261.62 x 2 = 523.24 Hz. Any setter that changes a factor has to call
    // this, or the units keep the old pitch.
    for (int v = 0; v < numVoices; ++v)
        getOscillator (o, v).setTargetFrequency (
            static_cast<float> (referenceFrequency * rangeFactor[(size_t)o] * tuneRatio[(size_t)o] * masterTuneRatio *
                                voiceDetune[(size_t)v]));
}

void Synth::setOscillatorRange (int oscillator, int index)
{
    const int o = clampIndex (oscillator, 0, 2);
    const int i = clampIndex (index, 0, 5);
    engine->setOscillatorRange (o, i);
    rangeFactor[(size_t)o] = rangeFactors[i];
    recompute (o);
}

void Synth::setOscillatorTune (int oscillator, double ratio)
{
    if (!isFiniteValue (ratio) || ratio <= 0.0)
        return;
    const int o = clampIndex (oscillator, 0, 2);
    // VCO2's ratio is remembered separately because setOscillatorKeyboardOff overwrites the
    // working ratio and needs this one to restore it.
    if (o == osc2)
        vco2TuneMemory = ratio;
    engine->setOscillatorTune (o, static_cast<float> (ratio));
    tuneRatio[(size_t)o] = ratio;
    recompute (o);
}

void Synth::setOscillatorGain (int oscillator, double dB)
{
    if (!isFiniteValue (dB))
        return;
    const int o = clampIndex (oscillator, 0, 2);
    engine->setOscillatorLevel (o, static_cast<float> (dB));
    // The engine takes the level in decibels, the units a linear factor: -20 dB becomes 0.1.
    for (auto& u : oscillators[(size_t)o])
        u->setGain (static_cast<float> (std::pow (10.0, dB / 20.0)));
}

void Synth::setOscillatorEnabled (int oscillator, bool on)
{
    for (auto& u : oscillators[(size_t)clampIndex (oscillator, 0, 2)])
        u->setEnabled (on);
}

void Synth::setOscillatorWidth (int oscillator, double width)
{
    if (!isFiniteValue (width))
        return;
    const int o = clampIndex (oscillator, 0, 2);
    engine->setOscillatorWidth (o, static_cast<float> (width));
    for (auto& u : oscillators[(size_t)o])
        u->setWidth (static_cast<float> (width));
}

void Synth::setOscillatorWave (int oscillator, double wave)
{
    if (!isFiniteValue (wave))
        return;
    const int o = clampIndex (oscillator, 0, 2);
    engine->setOscillatorWave (o, static_cast<float> (wave));
    for (auto& u : oscillators[(size_t)o])
        u->setWave (static_cast<float> (wave));
}

void Synth::setOscillatorTrigger (int oscillator, bool sync, bool trigger)
{
    // VCO1 has no trigger setting here, so index 0 lands on VCO2.
    const int o = clampIndex (oscillator, 1, 2); // VCO2 or VCO3
    for (auto& u : oscillators[(size_t)o])
    {
        u->setHardSync (sync);
        u->setTrigger (trigger);
    }
}

// Acts on VCO2 whatever index is passed. Besides the tuning change, the keyboard's route to VCO2
// is switched off, so its pitch no longer follows the played note.
void Synth::setOscillatorKeyboardOff (int, bool off)
{
    // Three semitones down: VCO2 then sits at 220 Hz times its range.
    tuneRatio[osc2] = off ? std::pow (semitone, -3.0) : vco2TuneMemory;
    engine->setOscillatorTune (osc2, static_cast<float> (tuneRatio[osc2]));
    recompute (osc2);
    engine->setOscillatorKeyboardOff (osc2, off);
    routing.setKeyboardToVco2 (!off);
}

void Synth::setFrequencyModulation (int mode, double amount)
{
    if (!isFiniteValue (amount))
        return;
    engine->setFrequencyModulation (mode, static_cast<float> (amount));
    // The FM level stage feeds VCO1's pitch (X-MOD) or its linear FM (LIN).
    routing.setFrequencyModulationMode (mode);
}

bool Synth::getRoutingSwitch (int routingSwitch) const noexcept
{
    return routing.getRoutingSwitch (routingSwitch);
}

void Synth::setRoutingSwitch (int routingSwitch, bool on)
{
    routing.setRoutingSwitch (routingSwitch, on);
}

void Synth::setFilter (int filter, int type, double frequency, double resonance, double keyTracking,
                       double envelopeAmount, double pan)
{
    // One non-finite value refuses the whole call, so the engine, the units and the routes never
    // hold parts of two different settings.
    if (!isFiniteValue (frequency) || !isFiniteValue (resonance) || !isFiniteValue (keyTracking) ||
        !isFiniteValue (envelopeAmount) || !isFiniteValue (pan))
        return;
    const int f = clampIndex (filter, 0, 1);
    const int t = clampIndex (type, 0, 4);
    (f == 0 ? vcf1Frequency : vcf2Frequency) = frequency;
    engine->setFilter (f, t, (float)frequency, (float)resonance, (float)keyTracking, (float)envelopeAmount, (float)pan);
    for (auto& u : filters[(size_t)f])
        u->setParameters ((float)frequency, (float)resonance, t, 1.0f);
    // Key tracking reaches the cutoff through a modulation route, so its amount is set there as
    // well as in the engine.
    routing.setFilterCutoffAmounts (f, keyTracking);
    engine->setPan (f, (float)pan);
}

void Synth::setFilterFollow (bool on)
{
    // The reference is latched only when following goes from off to on. If a repeated on call
    // latched again after VCF1 had moved from 500 to 800, VCF2 would lose its 300 Hz offset and
    // jump.
    if (on && !follow)
        followReference = vcf1Frequency;
    follow = on;
}

void Synth::setEnvelope (int envelope, double attack, double decay, double sustain, double release)
{
    if (!isFiniteValue (attack) || !isFiniteValue (decay) || !isFiniteValue (sustain) || !isFiniteValue (release))
        return;
    const int e = clampIndex (envelope, 0, 2);
    for (int v = 0; v < numVoices; ++v)
    {
        // Every voice gets the same values; the copy exists so that getEnvelopeSetting can report
        // them.
        envelopeSettings[(size_t)v][(size_t)e] = {(float)attack, (float)decay, (float)sustain, (float)release};
        engine->setEnvelope (e, v, (float)attack, (float)decay, (float)sustain, (float)release, 0);
    }
}

void Synth::setPlayingMode (int mode, int perNote, double gain)
{
    if (!isFiniteValue (gain))
        return;
    // Stored only: the gain reaches the output at the next note-on, when it becomes
    // activeModeGain.
    modeGain = gain;
    const int m = clampIndex (mode, 0, 5);
    const int n = clampIndex (perNote, 1, numVoices);
    engine->setPlayingMode (m, n);
    playingMode = m;
    voicesPerNote = n;
    // The spread depends on the mode and on the voices per note, both stored just above, so it is
    // worked out again here. With one voice per note setUnisonDetune returns without touching the
    // ratios, so the old spread has to be cleared voice by voice.
    if (n != 1)
        setUnisonDetune (unisonDetune);
    else
        for (int v = 0; v < numVoices; ++v)
            setVoiceDetuneRatio (v, 1.0);
}

void Synth::setUnisonDetune (double amount)
{
    if (!isFiniteValue (amount))
        return;
    // Kept even when a note uses one voice, so that a later setPlayingMode with more voices can
    // apply it.
    unisonDetune = amount;
    const int n = voicesPerNote;
    // A single voice has nothing to spread against, and the division by n - 1 below would be by
    // zero.
    if (n - 1 < 1)
        return;
    // The curve gives finer control near zero: 0.5 yields about 0.38, so about 7.6 cents each way
    // instead of 10. A negative amount yields NaN, which setVoiceDetuneRatio refuses, leaving the
    // ratios as they were.
    const double p = std::pow (amount, static_cast<double> (1.4f));
    for (int g = 0; g * n < numVoices; ++g)
    {
        const double fg = playingMode == 3 ? polyGroupFactors[g % 8] : 1.0;
        // The second bound cuts the last group short when n does not divide the voice count: with
        // 16 voices and n = 3, group 5 holds voice 15 alone.
        for (int i = 0; i < n && g * n + i < numVoices; ++i)
        {
            // Voices are spaced evenly from -1 to +1 across a group. In mode 3 with n = 2 and
            // amount 1, voices 0 and 1 get -20 and +20 cents, and voices 2 and 3, with factor
            // 0.92, get -18.4 and +18.4.
            const double cents = ((2.0 * i / (n - 1)) - 1.0) * (20.0 * p) * fg;
            setVoiceDetuneRatio (g * n + i, std::pow (semitone, cents / 100.0));
        }
    }
}

void Synth::setMasterTune (double semitones)
{
    if (!isFiniteValue (semitones))
        return;
    engine->setMasterTune ((float)semitones);
    // Semitones become a frequency ratio, about 2 for 12 semitones, which touches every oscillator
    // of every voice and so needs all of them recomputed.
    masterTuneRatio = std::pow (semitone, semitones);
    for (int o = 0; o < numOscillators; ++o)
        recompute (o);
}

void Synth::setPitchBendRange (double semitones)
{
    routing.setPitchBendRange (semitones);
}

// Retunes one voice's oscillators with the same product as recompute, sparing the others. A ratio
// set directly lasts until setPlayingMode or setUnisonDetune next writes the spread.
void Synth::setVoiceDetuneRatio (int voice, double ratio)
{
    if (!isFiniteValue (ratio) || ratio <= 0.0)
        return;
    const int v = clampIndex (voice, 0, numVoices - 1);
    engine->setVoiceDetune (v, (float)ratio);
    voiceDetune[(size_t)v] = ratio;
    for (int o = 0; o < numOscillators; ++o)
        getOscillator (o, v).setTargetFrequency (static_cast<float> (referenceFrequency * rangeFactor[(size_t)o] *
                                                                     tuneRatio[(size_t)o] * masterTuneRatio * ratio));
}

bool Synth::isMatrixRouteApplied (int sourceId, int targetId) const noexcept
{
    return routing.isMatrixRouteApplied (sourceId, targetId);
}

void Synth::setModulationConnection (int sourceId, int targetId, double amount, bool connect)
{
    routing.setModulationConnection (sourceId, targetId, amount, connect);
}

void Synth::setModulationAmount (int sourceId, int targetId, double amount)
{
    routing.setModulationAmount (sourceId, targetId, amount);
}
