#include "engine/voice/VoiceFilter.h"

#include "dsp/core/Smoothing.h"
#include "dsp/filters/SVFilterLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// ln (1.0594631): the cutoff input is in semitones.
const float lnSemitone = std::log (1.0594631f);

constexpr float minCutoff = 1.0f;          // Hz, handed to the unit
constexpr float minPublishedCutoff = 5.0f; // Hz, published by a filter without input
constexpr float maxCutoff = 20000.0f;      // Hz
constexpr float minResonance = 0.5f;
constexpr float maxResonance = 2.0f;
constexpr float amountSnap = 0.0001f; // a route amount this close to its target takes it

// Whether x[0..n-1] are all one value, bit for bit, and not a NaN: a run
// the whole chunk long. One pass without early exit, which vectorises.
bool holdsOneValue (const float* x, int n) noexcept
{
    uint32_t first = 0;
    std::memcpy (&first, x, sizeof first);
    uint32_t differing = 0;
    for (int i = 1; i < n; ++i)
    {
        uint32_t b = 0;
        std::memcpy (&b, x + i, sizeof b);
        differing |= b ^ first;
    }
    return differing == 0 && !std::isnan (x[0]);
}

// Limits written so that a NaN lands on the lower bound.
float limited (float x, float low, float high) noexcept
{
    // A NaN fails x >= low and so becomes low, while infinity passes it and is cut to high; a
    // limited cutoff is thus finite whatever the modulation summed to.
    return x >= low ? std::min (x, high) : low;
}
} // namespace

VoiceFilter::VoiceFilter()
{
    // The ports get member buffers and the route lists get silentPort's address, so a filter has
    // to stay at its address while its ports are in use.
    silentPort.publish (silence.data(), OutputPort::perSample, OutputPort::noPolarity);
    outputPort.publish (audio.data(), OutputPort::perSample, OutputPort::noPolarity);
    for (auto* in : {&audioIn, &cutoffMod, &resonanceMod, &fourthMod})
        in->routes.clear (&silentPort);
    cutoffs.fill (externalCutoffReading);
}

void VoiceFilter::init (double rate, int newChunkSize)
{
    // Clamped first because the per-chunk coefficients and the unit's block size depend on it. A
    // request for 64 becomes 44 and 0 becomes 1, which keeps the sample loops inside the 44
    // cutoffs.
    chunkSize = std::clamp (newChunkSize, 1, maxChunkSize);
    frequency = 1000.0f;
    baseCutoff = 1000.0f;
    targetResonance = currentResonance = 0.707f;
    targetGain = currentGain = 1.0f;
    lastCutoff = 1000.0f;
    lastResonance = 0.7f;
    type = lowpass;

    audio.fill (0.0f);
    silence.fill (0.0f);
    for (auto* in : {&audioIn, &cutoffMod, &resonanceMod, &fourthMod})
    {
        in->routes.clear (&silentPort);
        in->buffer.fill (0.0f);
        in->perSample = false;
        in->smoothed = 0.0f;
    }
    users = 0;
    outputDirty = false;
    cutoffs.fill (externalCutoffReading);
    externalCutoff = false;
    began = false;

    if (rate > 0.0 && std::isfinite (rate))
        setSampleRate (rate);
    else
        prepareUnits();
}

void VoiceFilter::setSampleRate (double rate)
{
    if (!(rate > 0.0) || !std::isfinite (rate))
        return;
    sampleRate = static_cast<float> (rate);
    samplesPerMs = static_cast<float> (rate / 1000.0);

    perSample2ms = Smoothing::onePole (2.0, samplesPerMs, 1.0);
    perSample10ms = Smoothing::onePole (10.0, samplesPerMs, 1.0);
    // The per-chunk steps cover chunkSize samples at once. At 44.1 samples per ms and 44 samples,
    // the 10 ms step is 1 - exp(-44 / 441), about 0.095 of the remaining distance each chunk.
    perChunk10ms = Smoothing::onePole (10.0, samplesPerMs, chunkSize);
    perChunk30ms = Smoothing::onePole (30.0, samplesPerMs, chunkSize);
    prepareUnits();
}

void VoiceFilter::prepareUnits()
{
    unit.prepare ({static_cast<double> (sampleRate), static_cast<juce::uint32> (chunkSize), 1});
    unit.setFilterModel (stateVariableModel);
    // The unit keeps its own copies; make them agree with ours.
    handToUnit (lastCutoff, lastResonance, true);
}

void VoiceFilter::setParameters (float newFrequency, float resonance, int newType, float gain)
{
    if (std::isfinite (newFrequency))
        frequency = newFrequency;
    type = std::clamp (newType, lowpass, notch);
    if (std::isfinite (gain))
        targetGain = gain;
    if (std::isfinite (resonance))
    {
        // 0..1 maps to the model's 0.5..1.0; the notch deepens the other way.
        const float mapped = std::clamp (resonance, 0.0f, 1.0f) * 0.5f + 0.5f;
        // Reads the type stored just above, so that has to be set first. A resonance of 0.8 maps
        // to 0.9, or to 0.6 for the notch; render glides there, while the filter mode switches at
        // once.
        targetResonance = type == notch ? 1.5f - mapped : mapped;
    }
    unit.setFilterMode (type);
}

// Puts the glides on their targets but hands nothing to the unit and leaves began alone; the next
// render carries the values over.
void VoiceFilter::reset()
{
    for (auto* in : {&audioIn, &cutoffMod, &resonanceMod, &fourthMod})
        in->routes.snapAmounts();
    clearAudio();
    currentResonance = targetResonance;
    currentGain = targetGain;
    baseCutoff = frequency * cutoffScale;
}

void VoiceFilter::changeActivity (bool voiceActive)
{
    if (voiceActive && !began)
    {
        // A voice starting from rest starts its filter from rest, on its targets.
        began = true;
        for (auto* in : {&audioIn, &cutoffMod, &resonanceMod, &fourthMod})
            in->routes.snapAmounts();
        baseCutoff = frequency * cutoffScale;
        currentResonance = targetResonance;
        currentGain = targetGain;
        handToUnit (limited (baseCutoff, minCutoff, maxCutoff), limited (currentResonance, minResonance, maxResonance),
                    true);
        unit.resetFilter();
        cutoffMod.smoothed = resonanceMod.smoothed = fourthMod.smoothed = 0.0f;
    }
    else if (!voiceActive && began)
    {
        began = false;
        clearAudio();
    }
}

const OutputPort* VoiceFilter::getOutput()
{
    ++users;
    outputDirty = true;
    return &outputPort;
}

void VoiceFilter::releaseOutput()
{
    if (users > 0)
        --users;
}

ModulationInput* VoiceFilter::inputFor (int input) noexcept
{
    switch (input)
    {
        case audioInput:
            return &audioIn;
        case cutoffInput:
            return &cutoffMod;
        case resonanceInput:
            return &resonanceMod;
        case fourthInput:
            return &fourthMod;
        default:
            return nullptr;
    }
}

const RouteList* VoiceFilter::getRoutes (int input) const noexcept
{
    const auto* in = const_cast<VoiceFilter*> (this)->inputFor (input);
    return in != nullptr ? &in->routes : nullptr;
}

void VoiceFilter::connect (int input, const OutputPort* source, int32_t key, int32_t kind)
{
    if (auto* in = inputFor (input); in != nullptr && source != nullptr)
        in->routes.connect (key, source, kind);
}

void VoiceFilter::disconnect (int input, int32_t key)
{
    if (auto* in = inputFor (input))
        in->routes.disconnect (key);
}

void VoiceFilter::setConnectionAmount (float amount, int input, int32_t key)
{
    if (auto* in = inputFor (input))
        in->routes.setAmount (key, amount);
}

double VoiceFilter::readCutoff (int sample) const noexcept
{
    // While this filter follows another, cutoffs holds what was written in, not a cutoff of its
    // own, so a follower of a follower gets the fixed reading.
    if (externalCutoff)
        return externalCutoffReading;
    return cutoffs[static_cast<size_t> (std::clamp (sample, 0, maxChunkSize - 1))];
}

void VoiceFilter::writeCutoff (int sample, double hz) noexcept
{
    // Writes are dropped unless following is on, since render stores its own cutoffs in the same
    // array. A non-finite value leaves the sample's former cutoff, and an index of 50 lands on 43.
    if (externalCutoff && std::isfinite (hz))
        cutoffs[static_cast<size_t> (std::clamp (sample, 0, maxChunkSize - 1))] = hz;
}

void VoiceFilter::releaseBuffers() noexcept
{
    // The buffers are members; releasing them means leaving them silent.
    clearAudio();
}

void VoiceFilter::clearAudio() noexcept
{
    audio.fill (0.0f);
}

void VoiceFilter::handToUnit (float cutoff, float resonance, bool always) noexcept
{
    // The unit only stores targets; skip the calls when nothing moved.
    if (always || cutoff != lastCutoff)
    {
        unit.setCutoff (cutoff);
        lastCutoff = cutoff;
    }
    if (always || resonance != lastResonance)
    {
        unit.setResonance (resonance);
        lastResonance = resonance;
    }
}

//==============================================================================

void VoiceFilter::sumModulation (ModulationInput& in, bool& hasAudioRate) noexcept
{
    hasAudioRate = false;
    const int n = chunkSize;
    if (in.routes.empty())
    {
        // The buffer is zeroed once, in the first chunk after the last route went; later chunks
        // find perSample false and skip it.
        if (in.perSample)
            std::fill_n (in.buffer.begin(), n, 0.0f);
        in.perSample = false; // reads as the zero smoothed value
        in.smoothed = 0.0f;
        return;
    }

    float controlSum = 0.0f;
    bool hasControl = false;
    auto* out = in.buffer.data();
    for (const auto& slot : in.routes)
    {
        const OutputPort& src = *slot.source;
        // Audio-rate routes go into the buffer unsmoothed; the first one writes and later ones
        // add, so the buffer needs no clearing beforehand.
        if (src.rate == OutputPort::perSample)
        {
            if (!hasAudioRate)
                for (int i = 0; i < n; ++i)
                    out[i] = slot.amount * src.data[i];
            else
                for (int i = 0; i < n; ++i)
                    out[i] += slot.amount * src.data[i];
            hasAudioRate = true;
        }
        else
        {
            // Control-rate sources count with their first value alone. Their sum is kept apart so
            // that the glide below smooths it without touching the audio-rate part: routes giving
            // 0.5 and 1.5 glide toward 2 as one.
            controlSum += slot.amount * src.data[0];
            hasControl = true;
        }
    }

    if (hasControl)
    {
        float s = Smoothing::flush (in.smoothed);
        int i = 0;
        while (i < n)
        {
            const float previous = s;
            s += (controlSum - s) * perSample2ms;
            out[i] = hasAudioRate ? out[i] + s : s;
            ++i;
            // A step that left the state alone repeats for the rest of the chunk.
            if (s == previous)
                break;
        }
        for (; i < n; ++i)
            out[i] = hasAudioRate ? out[i] + s : s;
        in.smoothed = Smoothing::flush (s);
    }
    else
    {
        in.smoothed = 0.0f;
    }
    in.perSample = true; // the buffer holds the chunk
}

// Needs at least one route: the first overwrites audio and nothing here clears it, so an empty
// list would leave the last chunk in place. render returns before this call in that case.
void VoiceFilter::sumAudio() noexcept
{
    const int n = chunkSize;
    bool first = true;
    for (auto& slot : audioIn.routes)
    {
        // A route's amount moves once per chunk and is constant across it. From 0 toward 1 with a
        // step of 0.095 it goes 0.095, 0.181 and so on; within 0.0001 it takes the target exactly,
        // which ends the glide.
        if (std::abs (slot.smoothedAmount - slot.amount) > amountSnap)
            slot.smoothedAmount =
                Smoothing::flush (slot.smoothedAmount + (slot.amount - slot.smoothedAmount) * perChunk10ms);
        else
            slot.smoothedAmount = slot.amount;

        const OutputPort& src = *slot.source;
        const float a = slot.smoothedAmount;
        // Level stages switch their output to block-constant when they can.
        if (src.rate == OutputPort::perSample)
        {
            if (first)
                for (int i = 0; i < n; ++i)
                    audio[static_cast<size_t> (i)] = a * src.data[i];
            else
                for (int i = 0; i < n; ++i)
                    audio[static_cast<size_t> (i)] += a * src.data[i];
        }
        else
        {
            const float v = a * src.data[0];
            if (first)
                std::fill_n (audio.begin(), n, v);
            else
                for (int i = 0; i < n; ++i)
                    audio[static_cast<size_t> (i)] += v;
        }
        first = false;
    }
}

void VoiceFilter::render()
{
    beginRender (nullptr);
    finishRender (nullptr);
}

void VoiceFilter::clearOutput() noexcept
{
    clearAudio();
    outputDirty = false;
}

void VoiceFilter::beginFiltering (SVFilterLanes* lanes)
{
    const int n = chunkSize;
    currentResonance = Smoothing::flush (currentResonance + (targetResonance - currentResonance) * perChunk30ms);
    baseCutoff += (frequency * cutoffScale - baseCutoff) * perChunk30ms;

    bool cutoffAudioRate = false, unused = false;
    sumModulation (cutoffMod, cutoffAudioRate);
    sumModulation (resonanceMod, unused);
    sumModulation (fourthMod, unused);

    if (audioIn.routes.empty())
    {
        // Nothing to filter; keep publishing the cutoff for a follower.
        if (!externalCutoff)
        {
            // A repeated modulation value repeats its cutoff: one exp() per run
            // of equal values, and one for the chunk without a buffer.
            auto publish = [this] (float modulation)
            { return limited (std::exp (modulation * lnSemitone) * baseCutoff, minPublishedCutoff, maxCutoff); };
            if (!cutoffMod.perSample || holdsOneValue (cutoffMod.buffer.data(), n))
            {
                std::fill_n (cutoffs.begin(), n, static_cast<double> (publish (cutoffMod.valueAt (0))));
            }
            else
            {
                const float* modulation = cutoffMod.buffer.data();
                for (int i = 0; i < n;)
                {
                    const float runValue = modulation[i];
                    const double published = publish (runValue);
                    do
                        cutoffs[static_cast<size_t> (i++)] = published;
                    while (i < n && modulation[i] == runValue);
                }
            }
        }
        if (outputDirty)
            clearOutput();
        return;
    }

    outputDirty = true;
    sumAudio();

    // A held envelope gives the same modulation sample after sample: its
    // exponential is worked out once.
    float lastArgument = std::numeric_limits<float>::quiet_NaN();
    float lastExponential = 0.0f;
    auto semitoneFactor = [&] (float semitones)
    {
        const float argument = semitones * lnSemitone;
        if (!(argument == lastArgument))
        {
            lastArgument = argument;
            lastExponential = std::exp (argument);
        }
        return lastExponential;
    };

    std::array<float, maxChunkSize> cutoffTargets, resonanceTargets;
    double firstCutoff = 0.0;
    float previousCutoffMod = 0.0f, previousResonanceMod = 0.0f;
    // Sample 0, and with an audio-rate cutoff every sample that starts a run of
    // equal inputs, is worked out; the rest of its run repeats its results.
    for (int i = 0; i < n;)
    {
        const auto k = static_cast<size_t> (i);
        previousCutoffMod = cutoffMod.valueAt (i);
        previousResonanceMod = resonanceMod.valueAt (i);
        const double base = externalCutoff ? cutoffs[k] : static_cast<double> (baseCutoff);
        const float c = static_cast<float> (semitoneFactor (cutoffMod.valueAt (i)) * base);
        if (!externalCutoff)
            cutoffs[k] = c;
        firstCutoff = c;
        const float r = 2.0f * resonanceMod.valueAt (i) + currentResonance;
        const float limitedCutoff = limited (c, minCutoff, maxCutoff);
        const float limitedResonance = limited (r, minResonance, maxResonance);
        if (i == 0)
            handToUnit (limitedCutoff, limitedResonance, false);
        // Both are finite, so setting them again where they did not move
        // changes nothing: the unit takes every sample's pair.
        cutoffTargets[k] = lastCutoff = limitedCutoff;
        resonanceTargets[k] = lastResonance = limitedResonance;

        int runEnd = i + 1;
        if (!cutoffAudioRate)
            runEnd = n; // a chunk-constant cutoff: sample 0 is all
        else if (!externalCutoff)
        {
            // Same inputs as the sample before (a held envelope): same results.
            while (runEnd < n && cutoffMod.valueAt (runEnd) == previousCutoffMod &&
                   resonanceMod.valueAt (runEnd) == previousResonanceMod)
                ++runEnd;
            std::fill (cutoffs.begin() + i + 1, cutoffs.begin() + runEnd, cutoffs[k]);
            std::fill (cutoffTargets.begin() + i + 1, cutoffTargets.begin() + runEnd, cutoffTargets[k]);
            std::fill (resonanceTargets.begin() + i + 1, resonanceTargets.begin() + runEnd, resonanceTargets[k]);
        }
        i = runEnd;
    }
    for (int i = 0; i < n; ++i)
        samples[static_cast<size_t> (i)] = audio[static_cast<size_t> (i)];

    // The unit takes one cutoff for the whole chunk; publish that one for
    // every sample, so a follower never reads a stale value.
    if (!cutoffAudioRate && !externalCutoff)
        std::fill (cutoffs.begin() + 1, cutoffs.begin() + n, firstCutoff);

    // Sample 0's targets are set already; a chunk-constant cutoff needs no more.
    const float* movingCutoffs = cutoffAudioRate ? cutoffTargets.data() : nullptr;
    const float* movingResonances = cutoffAudioRate ? resonanceTargets.data() : nullptr;
    if (lanes != nullptr && unit.filterRunsInLanes())
        lane = lanes->takeLane();
    if (lane >= 0)
        unit.beginFilterLanes (*lanes, lane, samples.data(), n, movingCutoffs, movingResonances);
    else
        unit.processFilterChunk (samples.data(), n, movingCutoffs, movingResonances);
    filtering = true;
}

void VoiceFilter::finishFiltering (const SVFilterLanes* lanes)
{
    filtering = false;
    const int n = chunkSize;
    if (lane >= 0 && lanes != nullptr)
        unit.endFilterLanes (*lanes, lane, samples.data(), n);
    lane = -1;

    auto applyGain = [&] (int i)
    {
        audio[static_cast<size_t> (i)] =
            std::clamp (static_cast<float> (currentGain * samples[static_cast<size_t> (i)]), -outputLimit, outputLimit);
    };
    int i = 0;
    while (i < n)
    {
        const float previousGain = currentGain;
        currentGain += (targetGain - currentGain) * perSample10ms;
        applyGain (i++);
        // A step that left the gain alone repeats for the rest of the chunk.
        if (currentGain == previousGain)
            break;
    }
    for (; i < n; ++i)
        applyGain (i);
}
