/*
 * Renders one oscillator of one voice in fixed-size chunks: four shapes blended by gliding weights
 * into an audio buffer, plus marks where cycles begin, which can hard-sync another oscillator.
 * Setters and routes store targets and sources. beginRender sums the modulation, handles samples
 * singly while pitch or width still moves, and leaves the steady rest as one run; finishRender
 * collects that run, blends and applies amplitude modulation. A run returned by beginRender has to
 * be stepped before finishRender, as render() does. Rendering needs both a taken output
 * (getOutput) and a started voice (startOrStop).
 */
#include "engine/voice/VoiceOscillator.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
// ln (1.059463094): one equal-tempered semitone.
const float lnSemitone = std::log (1.059463094f);

// A blending weight this close to its target jumps there.
constexpr float weightSnap = 0.01f;

} // namespace

VoiceOscillator::VoiceOscillator()
{
    // The ports point into this object's own arrays, so a reader's pointer is good only while the
    // oscillator lives.
    silentPort.publish (silence.data(), OutputPort::perSample, OutputPort::noPolarity);
    audioPort.publish (audio.data(), OutputPort::perSample, OutputPort::noPolarity);
    cycleStartPort.publish (cycleStarts.data(), OutputPort::perSample, OutputPort::noPolarity);
    // connect() tests this type before it accepts a source for hard sync.
    cycleStartPort.portType = OutputPort::cycleStartPortType;
    for (auto* in : modulation.inputs())
        in->routes.clear (&silentPort);
    // noCycleData fills marks that were not rendered; a rendered sample without a cycle start gets
    // noCycle instead.
    cycleStarts.fill (noCycleData);
}

// Drops the routes, the sync and trigger sources and the output counts, so after this call outputs
// have to be taken and inputs connected again before anything sounds.
void VoiceOscillator::init (double rate, int voiceIndex, int oscillatorNumber)
{
    voice = voiceIndex;
    unit.setModelVariant (oscillatorNumber);
    setSampleRate (rate);

    audio.fill (0.0f);
    cycleStarts.fill (noCycleData);
    silence.fill (0.0f);
    for (auto* in : modulation.inputs())
    {
        in->routes.clear (&silentPort);
        in->buffer.fill (0.0f);
        in->perSample = false;
        in->smoothed = 0.0f;
    }
    modulation.resetPitchPeak();
    syncSource = nullptr;
    syncKey = -1;
    triggerSource = nullptr;
    triggerKey = -1;

    reset();
    trigger = false;
    // The targets equal the current values reset() has just set, so nothing glides until a setter
    // moves them.
    targetFrequency = 1.0f;
    targetWidth = 0.1f;
    audioUsers = cycleStartUsers = totalUsers = 0;
    active = wasActive = false;
    initialised = true;
}

void VoiceOscillator::setSampleRate (double rate)
{
    // The negated comparison also turns away NaN. A rejected rate leaves the previous one fully in
    // force.
    if (!(rate > 0.0) || !std::isfinite (rate))
        return;

    sampleRate = static_cast<float> (rate);
    samplesPerMs = static_cast<float> (rate / 1000.0);
    inverseRate = 1.0 / rate;

    // A coefficient for n samples covers a whole chunk in one step, so a per-chunk glide takes
    // about as long as the same glide made sample by sample.
    const double n = chunkSize;
    modulation.setCoefficients (Smoothing::onePole (1.0, samplesPerMs, 1.0), Smoothing::onePole (1.0, samplesPerMs, n));
    perChunk5ms = Smoothing::onePole (5.0, samplesPerMs, n);
    perChunk10ms = Smoothing::onePole (10.0, samplesPerMs, n);
    perChunk1s = Smoothing::onePole (1000.0, samplesPerMs, n);
    perSample50ms = Smoothing::onePole (50.0, samplesPerMs, 1.0);

    unit.updateRates();
    unit.prepare ({rate, static_cast<juce::uint32> (chunkSize), 1});
    // Has to be set before applyBandLimit(), which derives the Nyquist frequency from it.
    processingRate = rate;
    applyBandLimit();
    // The pitch in Hz stays, but its step per sample depends on the rate: 441 Hz is 0.01 cycles at
    // 44100 Hz and 0.005 at 88200 Hz. updateParameters would not notice, since it compares only
    // Hz.
    if (effectiveFrequency > 0.0)
        phaseIncrement = effectiveFrequency * inverseRate;
}

void VoiceOscillator::setBandLimit (double nyquistHz) noexcept
{
    // Zero, negative and non-finite values all switch the limit off. The value is kept, so a later
    // rate change can apply it again.
    bandLimitHz = nyquistHz > 0.0 && std::isfinite (nyquistHz) ? nyquistHz : 0.0;
    applyBandLimit();
}

void VoiceOscillator::applyBandLimit() noexcept
{
    // Exactly 1 when the limit is this rate's own Nyquist frequency: the
    // sub-tables are then the ones chosen without a limit.
    const double nyquist = 0.5 * processingRate;
    // The factor never falls below 1. At a processing rate of 96000 Hz the Nyquist frequency is
    // 48000 Hz, so a limit of 24000 Hz gives 2, while one of 48000 Hz or more gives 1.
    unit.setBandLimitFactor (bandLimitHz > 0.0 && bandLimitHz < nyquist ? nyquist / bandLimitHz : 1.0);
}

// Puts the running state back to rest but keeps targets, routes and blend weights. firstRun then
// makes the next rendered chunk jump to the targets, and parameterChanged forces a new
// phaseIncrement.
void VoiceOscillator::reset()
{
    clearAudio();
    clearCycleStarts();
    currentFrequency = 1.0f;
    effectiveFrequency = 1.0;
    phaseIncrement = 1.0;
    currentWidth = 0.1f;
    parameterChanged = true;
    firstRun = true;
    began = false;
    previousHardSync = false;
    unit.resetPhases();
}

// Acts only when the state changes, so it can be called before every chunk without disturbing a
// sounding voice.
void VoiceOscillator::startOrStop (bool voiceActive) noexcept
{
    if (voiceActive && !began)
    {
        // A voice starting from rest starts at phase 0 with nothing gliding.
        began = true;
        // Has to come before the copy below: setWave leaves the target weights at zero, and
        // copying those would fade the note in from silence.
        if (morphOn)
            updateMorph();
        currentWeights = targetWeights;
        currentWidth = targetWidth;
        currentFrequency = targetFrequency;
        unit.resetPhases();
    }
    else if (!voiceActive && began)
    {
        began = false;
        clearAudio();
    }
}

// The value is not limited to a range here; updateParameters limits the final frequency after
// modulation. Non-finite input is dropped because a NaN would stay in the glide for good.
void VoiceOscillator::setTargetFrequency (float hz) noexcept
{
    if (std::isfinite (hz))
        targetFrequency = hz;
}

void VoiceOscillator::setWidth (float width) noexcept
{
    if (std::isfinite (width))
        targetWidth = std::clamp (width, 0.0f, 1.0f);
}

// Stores only the position; updateMorph turns it into weights at the next start or chunk. While
// the voice runs, the current weights are kept so that the blend glides on from where it is.
void VoiceOscillator::setWave (float newWave) noexcept
{
    if (!std::isfinite (newWave))
        return;
    waveValue = newWave;
    targetWeights.fill (0.0f);
    morphOn = true;
    if (!began)
        currentWeights.fill (0.0f);
}

void VoiceOscillator::setHardSync (bool on) noexcept
{
    hardSync = on;
    parameterChanged = true;
}

void VoiceOscillator::setGain (float linearGain) noexcept
{
    if (std::isfinite (linearGain))
        gain = linearGain;
}

// The next rendered sample is skipped and repeats the last shape values, so phase 0 is heard one
// sample later. Call it before plannedDraws() for the same chunk, because the skipped sample takes
// one draw off the count.
void VoiceOscillator::keySyncReset() noexcept
{
    unit.setPhase (0.0f);
    restart = true;
}

void VoiceOscillator::releaseBuffers() noexcept
{
    // The buffers are members; releasing them means leaving them silent.
    clearAudio();
    clearCycleStarts();
}

float VoiceOscillator::getTargetWeight (int shape) const noexcept
{
    return targetWeights[static_cast<size_t> (std::clamp (shape, 0, numShapes - 1))];
}

float VoiceOscillator::getCurrentWeight (int shape) const noexcept
{
    return currentWeights[static_cast<size_t> (std::clamp (shape, 0, numShapes - 1))];
}

// Sync and trigger have no ModulationInput and give null like unknown numbers, which is why
// connect and disconnect deal with those two first.
ModulationInput* VoiceOscillator::inputFor (int input) noexcept
{
    switch (input)
    {
        case pitchInput:
            return &modulation.pitch;
        case linearFmInput:
            return &modulation.linearFm;
        case pwmInput:
            return &modulation.pwm;
        case waveInput:
            return &modulation.wave;
        case amplitudeInput:
            return &modulation.amplitude;
        default:
            return nullptr;
    }
}

bool VoiceOscillator::isPerSample (int input) const noexcept
{
    // The cast only reuses the non-const lookup; nothing is modified through it.
    const auto* in = const_cast<VoiceOscillator*> (this)->inputFor (input);
    return in != nullptr && in->perSample;
}

const RouteList* VoiceOscillator::getRoutes (int input) const noexcept
{
    const auto* in = const_cast<VoiceOscillator*> (this)->inputFor (input);
    return in != nullptr ? &in->routes : nullptr;
}

// Counts a user, so each successful call needs one releaseOutput with the same number. An unknown
// number returns null and counts nothing.
const OutputPort* VoiceOscillator::getOutput (int output)
{
    if (output == audioOutput)
        ++audioUsers;
    else if (output == cycleStartOutput)
        ++cycleStartUsers;
    else
        return nullptr;

    ++totalUsers;
    active = wasActive = true;
    return output == audioOutput ? &audioPort : &cycleStartPort;
}

void VoiceOscillator::releaseOutput (int output)
{
    int32_t* users = output == audioOutput ? &audioUsers : output == cycleStartOutput ? &cycleStartUsers : nullptr;
    // Releasing an output that nobody holds is ignored, which keeps the counts from going
    // negative.
    if (users == nullptr || *users <= 0)
        return;

    // With its last user gone the buffer is emptied, so no old chunk is left in it.
    if (--*users == 0)
    {
        if (output == audioOutput)
            clearAudio();
        else
            clearCycleStarts();
    }

    if (totalUsers > 0 && --totalUsers == 0)
    {
        active = false;
        // reset() would forget that the voice is running. Keeping the flag lets an output taken
        // again before the next chunk carry on without a new start; if a chunk is rendered in
        // between, beginRender resets it completely.
        const bool keepBegan = began;
        reset();
        began = keepBegan;
    }
}

void VoiceOscillator::connect (int input, const OutputPort* source, int32_t key, int32_t kind)
{
    if (source == nullptr)
        return;
    if (input == syncInput)
    {
        // Only a cycle-start output can drive hard sync.
        const bool usable = source->portType == OutputPort::cycleStartPortType;
        // Sync holds one source, and a new one replaces it. An unusable source also removes the
        // existing connection instead of leaving it in place.
        syncSource = usable ? source : nullptr;
        syncKey = usable ? key : -1;
        return;
    }
    if (input == triggerInput)
    {
        triggerSource = source;
        triggerKey = key;
        return;
    }
    if (auto* in = inputFor (input))
        in->routes.connect (key, source, kind);
}

void VoiceOscillator::disconnect (int input, int32_t key)
{
    if (input == syncInput)
    {
        // The key has to match, so a late disconnect of a replaced source does not cut the new
        // one.
        if (syncKey == key)
        {
            syncSource = nullptr;
            syncKey = -1;
        }
        return;
    }
    if (input == triggerInput)
    {
        if (triggerKey == key)
        {
            triggerSource = nullptr;
            triggerKey = -1;
        }
        return;
    }
    if (auto* in = inputFor (input))
        in->routes.disconnect (key);
}

void VoiceOscillator::setConnectionAmount (float amount, int input, int32_t key)
{
    // Sync and trigger carry no amount, so a call for them does nothing.
    if (auto* in = inputFor (input))
        in->routes.setAmount (key, amount);
}

void VoiceOscillator::clearAudio() noexcept
{
    audio.fill (0.0f);
}

void VoiceOscillator::clearCycleStarts() noexcept
{
    cycleStarts.fill (noCycleData);
}

//==============================================================================

bool VoiceOscillator::updateParameters (int i) noexcept
{
    // Stays true while the width glide needs another sample; it keeps beginRender updating sample
    // by sample.
    bool moving = false;
    if (firstRun)
    {
        currentWidth = targetWidth;
    }
    else if (currentWidth != targetWidth)
    {
        currentWidth -= (currentWidth - targetWidth) * perChunk1s;
        // An exponential glide only creeps towards its target, so the last 0.0001 is jumped.
        // Otherwise the chunk would take long to become one steady run.
        if (std::abs (currentWidth - targetWidth) <= 0.0001f)
            currentWidth = targetWidth;
        else
            moving = true;
    }

    bool changed = parameterChanged;
    // The modulation is added after the glide and the sum is clamped, so the unit gets a width
    // from 0 to 1 however deep the modulation is.
    const float w = std::clamp (currentWidth + modulation.pwm.valueAt (i), 0.0f, 1.0f);
    if (w != unit.getSquareWidth())
    {
        unit.setSquareWidth (w);
        changed = true;
    }

    float f = currentFrequency;
    const float semitones = modulation.pitch.valueAt (i);
    // Twelve semitones give a factor of about 2, so 440 Hz becomes 880 Hz. Zero skips the costly
    // exponential.
    if (semitones != 0.0f)
        f *= std::exp (semitones * lnSemitone);

    if (!modulation.linearFm.routes.empty())
    {
        // Linear FM adds Hz after the semitone factor. At 440 Hz an offset of -640 gives -200,
        // which folds to 202 Hz.
        f += modulation.linearFm.valueAt (i) * linearFmScale;
        if (f < 1.0f)
            f = 2.0f - f; // fold through 1 Hz rather than stall at the floor
    }

    // Written so that a NaN plays at the floor.
    f = f >= minFrequency ? std::min (f, maxFrequency) : minFrequency;
    if (static_cast<double> (f) != effectiveFrequency)
    {
        effectiveFrequency = f;
        changed = true;
    }
    if (hardSync != previousHardSync)
    {
        previousHardSync = hardSync;
        changed = true;
    }
    if (changed)
    {
        // Cycles per sample; finishRender publishes it with the cycle-start marks.
        phaseIncrement = effectiveFrequency * inverseRate;
        parameterChanged = false;
    }

    // Wave and amplitude are applied per chunk and per sample elsewhere; only
    // pitch, linear FM and PWM need the update on every sample, and only while
    // they still change: once they hold, a further update would change nothing.
    return moving || i < modulation.getFrequencySteadyFrom();
}

void VoiceOscillator::updateMorph() noexcept
{
    // The wave is read once per chunk. A per-sample input counts only with its last sample, and
    // the smoothness comes from the weight glide in writeShapes.
    float m =
        (modulation.wave.perSample ? modulation.wave.buffer[chunkSize - 1] : modulation.wave.smoothed) + waveValue;
    // A NaN fails the comparison and becomes 0, a plain saw.
    m = m > 0.0f ? std::min (m, 1.0f) : 0.0f;
    morphPosition = m;

    // Saw -> square -> triangle -> sine across thirds of the range.
    auto& t = targetWeights;
    t.fill (0.0f);
    if (m < 0.3333f)
    {
        // Two neighbouring shapes share a total weight of 1. At m = 0.25, 0.25 / 0.3333 is about
        // 0.75, giving square 0.75 and saw 0.25.
        t[sawShape] = 1.0f - m / 0.3333f;
        t[squareShape] = m / 0.3333f;
    }
    else if (m < 0.6666f)
    {
        // At m = 0.5 the quotient is about 1.5, so square and triangle each get about half.
        t[squareShape] = 2.0f - m / 0.3333f;
        t[triangleShape] = m / 0.3333f - 1.0f;
    }
    else
    {
        // The constants are 1 / 0.3334 and that less 1, so at m = 1 the triangle ends at 0 and the
        // sine at 1. The max() below catches a tiny negative from rounding where this section
        // starts.
        t[triangleShape] = 2.999400119976005f - m / 0.3334f;
        t[sineShape] = std::max (0.0f, m / 0.3334f - 1.99940012f);
    }
}

void VoiceOscillator::writeShapes() noexcept
{
    static constexpr int order[numShapes] = {triangleShape, squareShape, sawShape, sineShape};

    // The first shape that takes part overwrites the buffer and later ones add to it, so no
    // clearing is needed beforehand. If none wrote, the end of the method clears it.
    bool first = true;
    for (const int s : order)
    {
        float w = currentWeights[static_cast<size_t> (s)];
        const float target = targetWeights[static_cast<size_t> (s)];
        if (w == 0.0f && target == 0.0f)
            continue; // this shape takes no part: not written at all

        // beginRender had the waves made by this same weight test. A shape left out there still
        // holds old samples, so no weight may rise from zero between the two halves.
        const double* in = shapes[static_cast<size_t> (s)].data();
        if (std::abs (target - w) <= weightSnap)
        {
            // Close enough for the whole chunk to use the target: a weight of 0.995 heading for 1
            // jumps by 0.005.
            currentWeights[static_cast<size_t> (s)] = target;
            if (target == 0.0f)
                continue; // a zero weight adds nothing
            const double weight = target;
            if (first)
                for (int i = 0; i < chunkSize; ++i)
                    audio[static_cast<size_t> (i)] = static_cast<float> (in[i] * weight);
            else
                for (int i = 0; i < chunkSize; ++i)
                    audio[static_cast<size_t> (i)] += static_cast<float> (in[i] * weight);
            first = false;
            continue;
        }

        for (int i = 0; i < chunkSize; ++i)
        {
            // From 0 to 1 the glide reaches 0.99 after about 4.6 time constants, some 230 ms at 50
            // ms each, and then jumps.
            if (std::abs (target - w) <= weightSnap)
                w = target;
            else
                w = Smoothing::flush (w + (target - w) * perSample50ms);
            const float v = static_cast<float> (in[i] * w);
            audio[static_cast<size_t> (i)] = first ? v : audio[static_cast<size_t> (i)] + v;
        }
        currentWeights[static_cast<size_t> (s)] = w;
        first = false;
    }

    if (first)
        clearAudio();
}

void VoiceOscillator::advanceWeights() noexcept
{
    // Has to follow the same glide and snap rule as writeShapes, or the blend would jump when the
    // oscillator is heard again.
    for (int s = 0; s < numShapes; ++s)
    {
        float w = currentWeights[static_cast<size_t> (s)];
        const float target = targetWeights[static_cast<size_t> (s)];
        for (int i = 0; i < chunkSize && w != target; ++i)
            w = std::abs (target - w) <= weightSnap ? target : Smoothing::flush (w + (target - w) * perSample50ms);
        currentWeights[static_cast<size_t> (s)] = w;
    }
}

// Ask before beginRender, which clears restart; afterwards the count could be one too high.
int VoiceOscillator::plannedDraws() const noexcept
{
    // One draw of the shared generator per sample rendered, except the sample
    // a key-sync restart skips (always the first); an unprepared unit draws none.
    if (!active || !began || !unit.isOscillatorReady())
        return 0;
    return chunkSize - (restart ? 1 : 0);
}

void VoiceOscillator::setDraws (const int* draws) noexcept
{
    unit.setOscillatorDraws (draws);
    // Marks where the unit's read position should stand after the chunk. The table has to stay
    // valid until releaseDraws, since the unit reads from it during both halves.
    drawsEnd = draws != nullptr ? draws + plannedDraws() : nullptr;
}

void VoiceOscillator::releaseDraws() noexcept
{
    // Every draw handed over was taken, no more.
    jassert (drawsEnd == nullptr || unit.getOscillatorDrawCursor() == drawsEnd);
    if (drawsEnd != nullptr)
    {
        unit.setOscillatorDraws (nullptr);
        drawsEnd = nullptr;
    }
}

void VoiceOscillator::render()
{
    // Null means there is no run to step, not that the chunk is finished: finishRender is still
    // needed to make the remaining sample, blend and release the draws.
    if (auto* run = beginRender())
        OscillatorSection::stepPhases (*run);
    finishRender();
}

OscillatorSection::PhaseRun* VoiceOscillator::beginRender() noexcept
{
    // Both flags are cleared first, so on an idle chunk finishRender has nothing to do but release
    // the draws.
    renderPending = false;
    runPending = false;
    if (!active)
    {
        // The reset happens once after the last user has left; later idle chunks return at once.
        if (wasActive)
        {
            reset();
            wasActive = false;
        }
        return nullptr;
    }
    if (!began)
        return nullptr;
    renderPending = true;

    triggerSeen = triggerSource != nullptr && triggerSource->data[0] > 0.4f;
    // Has to run before updateMorph and updateParameters, which read the sums.
    modulation.sum();

    if (firstRun)
        currentFrequency = targetFrequency;
    else
        currentFrequency = Smoothing::flush (currentFrequency + (targetFrequency - currentFrequency) * perChunk5ms);

    // The morph reads only the chunk's inputs, so the weights are known before
    // the waves are made: a shape with no weight now or ahead is not computed.
    if (morphOn)
        updateMorph();
    // Decided once and kept with the wave set, so finishRender blends exactly when the shapes were
    // made for it.
    renderHeard = audioUsers > 0 && enabled && !wavesUnheard;
    uint32_t waves = 0;
    if (renderHeard)
    {
        static constexpr uint32_t waveBits[numShapes] = {OscillatorSection::sawtoothWave, OscillatorSection::squareWave,
                                                         OscillatorSection::triangleWave, OscillatorSection::sineWave};
        for (int s = 0; s < numShapes; ++s)
            if (currentWeights[static_cast<size_t> (s)] != 0.0f || targetWeights[static_cast<size_t> (s)] != 0.0f)
                waves |= waveBits[s];
    }
    renderWaves = waves;

    // The source has to have finished its own chunk first, because it writes most of its marks in
    // finishRender; otherwise these are the marks of its previous chunk.
    const float* syncMarks = syncSource != nullptr && hardSync ? syncSource->data : nullptr;
    const bool publishCycles = cycleStartUsers > 0;
    bool updating = true;
    samplesUpdated = 0;
    int i = 0;
    for (; i < chunkSize; ++i)
    {
        // Past the samples that need a look of their own, the rest of the
        // chunk is one steady run.
        if (!updating && syncMarks == nullptr && !restart)
            break;

        // The phase is set before the sample is made, so the synced cycle starts on the very
        // sample where the source's cycle began.
        if (syncMarks != nullptr && syncMarks[i] == cycleBegan)
            unit.setPhase (0.0f);

        if (updating)
        {
            updating = updateParameters (i);
            ++samplesUpdated;
            // Steady from this sample on: it starts the run.
            if (!updating && syncMarks == nullptr && !restart)
                break;
        }

        auto& saw = shapes[sawShape][static_cast<size_t> (i)];
        auto& tri = shapes[triangleShape][static_cast<size_t> (i)];
        auto& sine = shapes[sineShape][static_cast<size_t> (i)];
        auto& square = shapes[squareShape][static_cast<size_t> (i)];
        if (!restart)
        {
            const auto f = static_cast<float> (effectiveFrequency);
            bool wrapped = false;
            // Only the weighted waves but on the chunk's last sample, which
            // makes all four (see below).
            if (i < chunkSize - 1)
                unit.processOscillatorChunk (f, waves, 1, &saw, &tri, &sine, &square, &wrapped);
            else
            {
                unit.processOscillator (f, saw, tri, sine, square);
                wrapped = unit.takeCycleWrapped();
            }
            cycleFlag = cycleFlag || wrapped;
            if (publishCycles)
                cycleStarts[static_cast<size_t> (i)] = wrapped ? cycleBegan : noCycle;
        }
        else
        {
            // The skipped sample repeats the last shape values.
            if (heldFromRun)
                OscillatorSection::readHeld (held, saw, tri, sine, square);
            else
            {
                saw = heldShapes[sawShape];
                tri = heldShapes[triangleShape];
                sine = heldShapes[sineShape];
                square = heldShapes[squareShape];
            }
            if (publishCycles)
                cycleStarts[static_cast<size_t> (i)] = noCycle;
            // One sample is skipped and no more. keySyncReset already set the phase to 0, so the
            // next sample opens the new cycle.
            restart = false;
        }
    }
    // With nothing moving this is 0 and the whole chunk is one run. After a key-sync restart
    // sample 0 is the repeated one, so the run starts at 1.
    steadyFrom = i;
    if (i >= chunkSize)
        return nullptr;

    // The weighted waves to the end as one run whose phases may step side by
    // side with other units' (finishRender reads the waves); or else all but
    // the last sample here and that one, with all four waves since a key-sync
    // restart may repeat any of them, in finishRender.
    const auto f = static_cast<float> (effectiveFrequency);
    if (auto* run = unit.startOscillatorRun (f, chunkSize - i))
    {
        runPending = true;
        return run;
    }
    // Becomes 0 when only the last sample is left, which finishRender makes itself.
    const int steady = chunkSize - 1 - i;
    if (steady > 0)
        unit.processOscillatorChunk (f, waves, steady, shapes[sawShape].data() + i, shapes[triangleShape].data() + i,
                                     shapes[sineShape].data() + i, shapes[squareShape].data() + i,
                                     steadyWrapped.data() + i);
    return nullptr;
}

void VoiceOscillator::finishRender() noexcept
{
    // Draws may have been handed over even for a chunk that rendered nothing, so they are released
    // on this path too.
    if (!renderPending)
    {
        releaseDraws();
        return;
    }
    renderPending = false;

    const int i = steadyFrom;
    const bool publishCycles = cycleStartUsers > 0;
    const int last = chunkSize - 1;
    heldFromRun = false;
    uint64_t wraps = 0; // bit k - i: the cycle wrapped at sample k
    if (runPending)
    {
        runPending = false;
        wraps = unit.finishOscillatorRun (renderWaves, shapes[sawShape].data() + i, shapes[triangleShape].data() + i,
                                          shapes[sineShape].data() + i, shapes[squareShape].data() + i);
        // The waves without weight were not made on the last sample; a
        // restart reads them from the unit's tables only if it comes.
        held = unit.holdOscillatorRunEnd();
        heldFromRun = true;
    }
    else if (i < chunkSize)
    {
        const auto f = static_cast<float> (effectiveFrequency);
        unit.processOscillator (f, shapes[sawShape][last], shapes[triangleShape][last], shapes[sineShape][last],
                                shapes[squareShape][last]);
        // The last sample's wrap joins those stored by beginRender, so the loop below packs them
        // all into the same bits a run returns.
        steadyWrapped[last] = unit.takeCycleWrapped();
        for (int k = i; k < chunkSize; ++k)
            wraps |= static_cast<uint64_t> (steadyWrapped[static_cast<size_t> (k)]) << (k - i);
    }
    if (i < chunkSize)
    {
        static_assert (chunkSize <= 64, "one bit a sample");
        cycleFlag = cycleFlag || wraps != 0;
        if (publishCycles)
        {
            // Mostly no cycle; the few that began are marked after.
            std::fill (cycleStarts.begin() + i, cycleStarts.begin() + chunkSize, noCycle);
            // Takes the lowest set bit, marks its sample and clears it. With i = 2 and wraps =
            // binary 1001, samples 2 and 5 are marked. The test for zero matters because
            // __builtin_ctzll is undefined there.
            for (uint64_t w = wraps; w != 0; w &= w - 1)
                cycleStarts[static_cast<size_t> (i + __builtin_ctzll (w))] = cycleBegan;
        }
    }
    // Has to wait until the last sample is made, since the check inside expects every draw to be
    // used up.
    releaseDraws();
    // Kept for a key-sync restart in the next chunk. After a run, held serves instead, because the
    // unweighted shapes have no fresh last sample here.
    if (!heldFromRun)
        for (int s = 0; s < numShapes; ++s)
            heldShapes[static_cast<size_t> (s)] = shapes[static_cast<size_t> (s)][chunkSize - 1];

    if (renderHeard)
    {
        writeShapes();

        // No routes means full level; an unconnected input must not multiply the audio by an empty
        // sum.
        if (!modulation.amplitude.routes.empty())
        {
            if (modulation.amplitude.perSample)
                for (int k = 0; k < chunkSize; ++k)
                    audio[static_cast<size_t> (k)] *= modulation.amplitude.buffer[static_cast<size_t> (k)];
            else
                for (int k = 0; k < chunkSize; ++k)
                    audio[static_cast<size_t> (k)] *= modulation.amplitude.smoothed;
        }
    }

    else
    {
        advanceWeights(); // silent, but the blend keeps its timing
    }

    // The value after the chunk's last update, so a reader gets one step size for all marks of the
    // chunk.
    if (publishCycles)
        cycleStartPort.scaleA = static_cast<float> (phaseIncrement);

    // Switching off silences only the audio. Phases, draws and cycle marks have gone on, so the
    // oscillator can still sync another one.
    if (!enabled)
        clearAudio();
    // Cleared only at the end because updateParameters needs it for the whole first chunk, to jump
    // to the target width.
    firstRun = false;
}
