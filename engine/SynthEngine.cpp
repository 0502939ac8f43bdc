/*
 * Forwards the public engine calls to the Impl held in a unique_ptr, so code that includes only
 * SynthEngine.h does not depend on the voice, router and noise classes behind it. Nothing here
 * checks a range, converts a value or keeps state; that is left to the Impl. Each call runs
 * straight through on the caller's thread with no lock or queue, so the caller has to keep the
 * thread rules and the per-chunk order.
 */
#include "engine/SynthEngine.h"

#include "engine/SynthEngineImpl.h"

SynthEngine::SynthEngine() : impl (std::make_unique<Impl>()) {}

// Defaulted here and not in the header because unique_ptr needs the complete Impl type to delete
// it, and the header only declares that type.
SynthEngine::~SynthEngine() = default;

void SynthEngine::prepare (double sampleRate, int externalFilters, int externalOscillators)
{
    // The counts go in first because Impl::prepare builds the voice patch from them: a count of
    // zero gives the built-in oscillators or filters their routes, another count leaves those
    // routes out. Swapped, the patch would follow the counts of an earlier call.
    impl->setExternalUnits (externalFilters, externalOscillators);
    impl->prepare (sampleRate);
}

// Static in the Impl, so the answer does not depend on prepare or on the sample rate.
int SynthEngine::getMaxBlockSize() const noexcept
{
    return Impl::blockSize;
}

// Unlike prepare, this neither clears the routes nor writes the default voice settings.
void SynthEngine::setSampleRate (double sampleRate)
{
    impl->setSampleRate (sampleRate);
}

void SynthEngine::reserveRate (double largestRate)
{
    impl->reserveRate (largestRate);
}

void SynthEngine::resetAll()
{
    impl->resetAll();
}

void SynthEngine::resetVoices()
{
    impl->resetVoices();
}

// Only stores the two counts. A patch already built stands until the next prepare, while
// setRoutingSwitch, setFrequencyModulation and setOscillatorKeyboardOff obey the new counts at
// once.
void SynthEngine::setExternalUnits (int externalFilters, int externalOscillators)
{
    impl->setExternalUnits (externalFilters, externalOscillators);
}

void SynthEngine::tick()
{
    impl->tick();
}

void SynthEngine::processVoiceModulation (int voice)
{
    impl->processVoiceModulation (voice);
}

void SynthEngine::setNoiseVoiceActive (int voice, bool on)
{
    impl->setNoiseVoiceActive (voice, on);
}

void SynthEngine::processNoise()
{
    impl->processNoise();
}

// The call for voice 0 also copies its LFO state to the other voices, so a chunk that leaves voice
// 0 out leaves out that copying too.
void SynthEngine::processVoiceOutput (int voice)
{
    impl->processVoiceOutput (voice);
}

bool SynthEngine::isVoiceSounding (int voice) const noexcept
{
    return impl->isVoiceSounding (voice);
}

bool SynthEngine::isVoiceActive (int voice) const noexcept
{
    return impl->isVoiceActive (voice);
}

void SynthEngine::endBlock()
{
    impl->endBlock();
}

void SynthEngine::handleNoteEvent (NoteEvent ev)
{
    impl->handleNoteEvent (ev);
}

void SynthEngine::setSustain (bool on)
{
    impl->setSustain (on);
}

void SynthEngine::setArpHoldMode (bool on)
{
    impl->setArpHoldMode (on);
}

void SynthEngine::setPitchBend (float value, int channel)
{
    impl->setPitchBend (value, channel);
}

void SynthEngine::setModWheel (float value, int channel)
{
    impl->setModWheel (value, channel);
}

void SynthEngine::setExpression (float value, int channel)
{
    impl->setExpression (value, channel);
}

void SynthEngine::setChannelPressure (float value, int channel)
{
    impl->setChannelPressure (value, channel);
}

void SynthEngine::setPolyPressure (float pressure, int note, int channel)
{
    impl->setPolyPressure (pressure, note, channel);
}

int SynthEngine::getArpStep() const noexcept
{
    return impl->getArpStep();
}

const OutputPort* SynthEngine::acquireSourceBuffer (int sourceId, int voice)
{
    return impl->acquireSourceBuffer (sourceId, voice);
}

void SynthEngine::releaseSourceBuffer (int sourceId, int voice)
{
    impl->releaseSourceBuffer (sourceId, voice);
}

// The target id comes before the source id, the reverse of the source-then-input order of
// router.route in the engine body. Both are plain ints, so a swapped pair still compiles.
bool SynthEngine::connectMapped (int targetId, int sourceId, int keyOffset, const OutputPort* buffer, int voice,
                                 int kind)
{
    return impl->connectMapped (targetId, sourceId, keyOffset, buffer, voice, kind);
}

bool SynthEngine::disconnectMapped (int targetId, int sourceId, int keyOffset, int voice)
{
    return impl->disconnectMapped (targetId, sourceId, keyOffset, voice);
}

void SynthEngine::setRouteAmount (int targetId, int sourceId, int keyOffset, float amount, int voice)
{
    impl->setRouteAmount (targetId, sourceId, keyOffset, amount, voice);
}

void SynthEngine::setArpeggiator (int on, int mode, int octaves, double rate, int sync, double syncValue)
{
    impl->setArpeggiator (on, mode, octaves, rate, sync, syncValue);
}

void SynthEngine::setArpSteps (int lastStep, int step1, int step2, int step3, int step4, int step5)
{
    impl->setArpSteps (lastStep, step1, step2, step3, step4, step5);
}

void SynthEngine::setEnvelope (int envelope, int voice, float attack, float decay, float sustain, float release,
                               int mode)
{
    impl->setEnvelope (envelope, voice, attack, decay, sustain, release, mode);
}

void SynthEngine::configureEnvelope (int envelope, int voice, int a, int b, int c, float d, float e, float f, float g)
{
    impl->configureEnvelope (envelope, voice, a, b, c, d, e, f, g);
}

void SynthEngine::setFilterFollow (bool on)
{
    impl->setFilterFollow (on);
}

void SynthEngine::setFilter (int filter, int type, float frequency, float resonance, float keyTracking,
                             float envelopeAmount, float pan)
{
    impl->setFilter (filter, type, frequency, resonance, keyTracking, envelopeAmount, pan);
}

void SynthEngine::setGlide (float time, int glideType, int glideCurve)
{
    impl->setGlide (time, glideType, glideCurve);
}

void SynthEngine::setLfo (int lfo, int wave, float rate, float fade, int sync, double rateValue, int trigger, int mono)
{
    impl->setLfo (lfo, wave, rate, fade, sync, rateValue, trigger, mono);
}

void SynthEngine::setLfoDepth (int lfo, float value)
{
    impl->setLfoDepth (lfo, value);
}

void SynthEngine::setMasterTune (float semitones)
{
    impl->setMasterTune (semitones);
}

void SynthEngine::setNoise (int type, float lowpassHz, float lowpassRes, float highpassHz, float highpassRes,
                            float levelDb, float pan)
{
    impl->setNoise (type, lowpassHz, lowpassRes, highpassHz, highpassRes, levelDb, pan);
}

void SynthEngine::setFrequencyModulation (int mode, float amount)
{
    impl->setFrequencyModulation (mode, amount);
}

void SynthEngine::setRoutingSwitch (int routingSwitch, bool on)
{
    impl->setRoutingSwitch (routingSwitch, on);
}

// An oscillator outside 0 to 2 is ignored here. The wave, range, tune and width setters hand the
// index to the voices as it is, so the caller keeps it in that range.
void SynthEngine::setOscillatorLevel (int oscillator, float dB)
{
    impl->setOscillatorLevel (oscillator, dB);
}

void SynthEngine::setOscillatorWave (int oscillator, float value)
{
    impl->setOscillatorWave (oscillator, value);
}

void SynthEngine::setOscillatorRange (int oscillator, int range)
{
    impl->setOscillatorRange (oscillator, range);
}

void SynthEngine::setOscillatorTune (int oscillator, float value)
{
    impl->setOscillatorTune (oscillator, value);
}

void SynthEngine::setOscillatorWidth (int oscillator, float value)
{
    impl->setOscillatorWidth (oscillator, value);
}

void SynthEngine::setVoiceDetune (int voice, float ratio)
{
    impl->setVoiceDetune (voice, ratio);
}

void SynthEngine::setOscillatorKeyboardOff (int oscillator, bool off)
{
    impl->setOscillatorKeyboardOff (oscillator, off);
}

void SynthEngine::setPan (int channel, float pan)
{
    impl->setPan (channel, pan);
}

void SynthEngine::setPlayingMode (int mode, int voicesPerNote)
{
    impl->setPlayingMode (mode, voicesPerNote);
}

// Call this before setLfo when both change, because setLfo hands the voices the tempo stored at
// that moment.
void SynthEngine::setTempo (double bpm)
{
    impl->setTempo (bpm);
}
