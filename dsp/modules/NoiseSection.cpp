/*
 * Produces each active voice's block of white, pink, Perlin or FBM noise and shapes it with a
 * low-pass and a high-pass. prepare sizes the buffers and setSampleRate derives what depends on
 * the rate; process then sums the modulation inputs, draws white noise, derives the other types in
 * use and filters the voices into their output ports. One generator serves the voices and the
 * gradient segment, so the order of draws decides what each of them gets. White noise is drawn for
 * an active voice whatever its type, because pink is filtered from it and the draws move the
 * generator on.
 */
#include "dsp/modules/NoiseSection.h"

#include "dsp/modules/ModuleSampleRate.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace
{
constexpr double pi = 3.14159265358979323846;

constexpr double generatedLevel = 1.5; // Perlin and FBM blocks are copied at this level

// High shelf at 8 kHz, about 2 dB down above it: (2 pi 8000)^2, 2 pi 80000
// and the shelf gain 10^-0.1.
constexpr double shelfW2 = 2526618726.6788754;
constexpr double shelfK = 502654.82457436685;
const double shelfGain = std::pow (10.0, -0.1);

// A DC state closer to zero than this is cut to exactly zero after a block, which ends its decay
// long before it reaches double denormals.
constexpr double dcFlush = 1e-38;
// About the twelfth root of two, so a modulation sum of 12 doubles a cutoff.
constexpr double semitoneRatio = 1.059463094;
constexpr float resonancePerUnit = 10.0f;
constexpr int maxBlockSize = 65536;

// Level of each type relative to white, so that the types sound about
// equally loud.
constexpr double pinkDivisor = 1.1;
constexpr double perlinDivisor = 1.2;
constexpr double fbmDivisor = 1.15;

// Output level per processing rate; every rate not listed keeps 1.0.
float factorForRate (float rate) noexcept
{
    struct Entry
    {
        float rate, factor;
    };
    static constexpr Entry table[] = {{88200.0f, 1.3f},  {96000.0f, 1.4f},  {176400.0f, 1.75f},
                                      {192000.0f, 1.8f}, {352800.0f, 1.8f}, {384000.0f, 1.9f}};
    // Exact comparison works because a float holds these whole numbers exactly; 48000 matches no
    // entry and gets 1.0.
    for (const auto& entry : table)
        if (rate == entry.rate)
            return entry.factor;
    return 1.0f;
}

} // namespace

// Counts constructed generators. The copy made in renderSoleWhiteVoice does not raise it, as
// copying bypasses the counting constructor.
int32_t NoiseSection::sectionsConstructed() noexcept
{
    return NoiseGenerator::constructed();
}

void NoiseSection::restartSectionCount() noexcept
{
    NoiseGenerator::restartCount();
}

// ---------------------------------------------------------------------------
// Set-up

namespace
{
// About one second of samples, a whole number of blocks and never less than one.
int32_t segmentLength (float rate, int32_t blockSize) noexcept
{
    // At 44100 Hz and 512 samples a block, 86.13 is cut to 86 blocks, or 44032 samples. At 1000 Hz
    // and 4096 a block, zero blocks become one.
    return std::max (1, static_cast<int32_t> (std::trunc (rate / static_cast<float> (blockSize)))) * blockSize;
}
} // namespace

// Allocates the buffers for the larger of the two rates, so that a later setSampleRate up to that
// rate can change the segment length without allocating.
void NoiseSection::prepare (double sampleRate, int blockSize, double maxSampleRate)
{
    // The processing loops run exactly this many samples, and the voice buffers and read offsets
    // are built on it, so it changes only together with them.
    bs = std::clamp (blockSize, 1, maxBlockSize);
    const auto size = static_cast<size_t> (bs);
    const double largest = std::max (ModuleSampleRate::clamp (sampleRate), ModuleSampleRate::clamp (maxSampleRate));
    allocateSegmentBuffers (segmentLength (static_cast<float> (largest), bs));

    lowpassHz = 18000.0f;
    lowpassQ = 0.707f;
    highpassHz = 10.0f;
    highpassQ = 0.707f;
    sampleRateFactor = 1.0f;

    inputs.prepare (bs, OutputPort::bipolar);
    outputs.prepare (bs, OutputPort::perSample, OutputPort::bipolar);
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        voice.code = whiteCode;
        voice.active = 0;
        // The voices' cutoffs and resonances must be in place before setSampleRate below, which
        // designs each voice's filters from them.
        voice.lowpassCutoff = lowpassHz;
        voice.lowpassRes = lowpassQ;
        voice.highpassCutoff = highpassHz;
        voice.highpassRes = highpassQ;
        voice.lowpassState = voice.highpassState = voice.shelfState = FilterState{};
        voice.dc = 0.0;
        voice.pink.fill (0.0f);
        voice.sums.fill (0.0f);
        for (auto* buffer : {&voice.white, &voice.pinkBuffer, &voice.perlin, &voice.fbm, &voice.silent})
            buffer->assign (size, 0.0);
    }
    pinkInUse = perlinInUse = silentInUse = fbmInUse = 0;

    fs = 0.0f; // forces the full rate set-up
    setSampleRate (sampleRate);

    levelScale = 1.0f;
    users.clear();
    voiceCounter = 0;
    generator.setFactor (generatorBase);
    // Set last, since process returns at once while this is 0.
    prepared = 1;
}

// Grows the segment buffers for a higher rate; an unprepared section or a length that already fits
// is left alone. Growing allocates and drops the noise rendered so far, so the readers start
// again.
void NoiseSection::reserve (double largestRate)
{
    const int32_t wanted = segmentLength (static_cast<float> (ModuleSampleRate::clamp (largestRate)), bs);
    if (prepared == 0 || wanted <= segment.capacity())
        return;
    allocateSegmentBuffers (wanted);
    // Worked out again because the old capacity may have cut the segment short for the present
    // rate.
    segLen = std::min (segmentLength (fs, bs), segment.capacity());
    clearSegmentBuffers();
}

// An unchanged rate returns early and leaves the noise running. A new one restarts the segment and
// redesigns the filters, but the filter memories carry on.
void NoiseSection::setSampleRate (double sampleRate)
{
    const float rate = static_cast<float> (ModuleSampleRate::clamp (sampleRate));
    if (rate == fs)
        return;

    if (segment.capacity() == 0) // not prepared yet: nothing runs, so sizing here is safe
        allocateSegmentBuffers (segmentLength (rate, bs));
    // A rate above the prepared one gets a shorter segment instead of an allocation: at 96000 Hz
    // and 512 samples a block, 95744 would be wanted, but a capacity of 44032 gives 44032.
    segLen = std::min (segmentLength (rate, bs), segment.capacity());
    clearSegmentBuffers();

    reciprocal = 1.0f / rate;
    // Set before the voices' filters are computed below, since that step reads fs and does nothing
    // while it is 0.
    fs = rate;
    // Half the sample period, as the bilinear transform needs it, with its square alongside.
    c = 0.5 * static_cast<double> (reciprocal);
    c2 = c * c;

    sampleRateFactor = factorForRate (rate);

    const double w2 = shelfW2 * c2;
    const double k = shelfK * c;
    const double s = std::sqrt (shelfGain) * shelfK * c;
    // Bilinear transform of (G s^2 + sqrt(G) K s + W2) / (s^2 + K s + W2). At DC both sums come to
    // 4 w2 / a0, a gain of 1; at half the rate the ratio is G, about 0.794, so only the highs
    // drop.
    const double a0 = k + 1.0 + w2;
    shelf.a1 = 2.0 * (w2 - 1.0) / a0;
    shelf.a2 = (1.0 - k + w2) / a0;
    shelf.b0 = (s + shelfGain + w2) / a0;
    shelf.b1 = 2.0 * (w2 - shelfGain) / a0;
    shelf.b2 = (shelfGain - s + w2) / a0;

    for (auto& voice : voices)
        computeFilterCoefficients (voice);

    // DC blocker pole: 10^(-32 / fs), single precision as stored.
    const float a = static_cast<float> (std::pow (10.0, 2.0 * (-16.0 / static_cast<double> (rate))));
    // About 0.99833 at 44100 Hz. The complement is taken from the rounded pole, so the two add up
    // to one and the average settles on the true DC level.
    dcA = static_cast<double> (a);
    dcOneMinusA = 1.0 - dcA;
}

void NoiseSection::allocateSegmentBuffers (int32_t capacitySegment)
{
    segment.allocate (bs, capacitySegment);
}

// Zeroes the part of the segment buffers the present rate uses and rewinds
// the readers, so the next process regenerates.
void NoiseSection::clearSegmentBuffers() noexcept
{
    segment.clear (bs, segLen);
    resetReadPositions();
}

// Staggers the voices by one block each: at 512 samples a block, voice 3 starts at 1536. Voice 0
// standing at zero is also what makes renderGenerated render a new segment.
void NoiseSection::resetReadPositions() noexcept
{
    for (int v = 0; v < numVoices; ++v)
        voices[static_cast<size_t> (v)].readPosition = v * bs;
}

// Frees the buffers and stops process until the next prepare. With fs at 0, the next setSampleRate
// cannot take the unchanged-rate exit.
void NoiseSection::reset()
{
    prepared = 0;
    fs = 0.0f;
    segment.reset();
    inputs.reset();
    outputs.reset();
    for (auto& voice : voices)
    {
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        for (auto* buffer : {&voice.white, &voice.pinkBuffer, &voice.perlin, &voice.fbm, &voice.silent})
            std::vector<double>().swap (*buffer);
    }
}

// ---------------------------------------------------------------------------
// Settings

void NoiseSection::restartVoice (Voice& v) noexcept
{
    // A restarted voice begins its filters from rest; the DC blocker and the
    // shared generator carry on.
    v.lowpassState = v.highpassState = v.shelfState = FilterState{};
    v.pink.fill (0.0f);
}

// Stores the knob values and puts them into each voice without modulation; updateModulatedFilters
// applies the modulation again at the next process.
void NoiseSection::setFilters (float newLowpassHz, float newLowpassRes, float newHighpassHz,
                               float newHighpassRes) noexcept
{
    lowpassHz = newLowpassHz;
    lowpassQ = newLowpassRes;
    highpassHz = newHighpassHz;
    highpassQ = newHighpassRes;
    for (auto& voice : voices)
    {
        voice.lowpassCutoff = lowpassHz;
        voice.lowpassRes = lowpassQ;
        voice.highpassCutoff = highpassHz;
        voice.highpassRes = highpassQ;
        computeFilterCoefficients (voice);
    }
}

// A code that is not known is stored as it is: no type flag rises for it, and outputOf gives it
// the silent buffer.
void NoiseSection::setNoiseType (int32_t code, int voice) noexcept
{
    if (!validVoice (voice))
        return;
    voices[static_cast<size_t> (voice)].code = code;
    updateTypeFlags();
}

void NoiseSection::updateTypeFlags() noexcept
{
    const uint32_t perlinBefore = perlinInUse;
    // Rebuilt from every voice, active or not, so that changing one voice cannot switch off a type
    // another still has.
    pinkInUse = perlinInUse = silentInUse = fbmInUse = 0;
    for (const auto& voice : voices)
    {
        pinkInUse |= voice.code == pinkCode ? 1u : 0u;
        perlinInUse |= voice.code == perlinCode ? 1u : 0u;
        silentInUse |= voice.code == silentCode ? 1u : 0u;
        fbmInUse |= voice.code == fbmCode ? 1u : 0u;
    }
    // A segment is rendered only when voice 0 stands at position 0. Without the rewind, voices
    // switched to Perlin would first read what the segment last held.
    if (perlinInUse != perlinBefore)
        resetReadPositions();
}

// A negative n restarts the count, 1 adds a voice, and other values change nothing. renderPink
// sets its level from the result.
void NoiseSection::countActiveVoice (int n) noexcept
{
    if (n < 0)
        voiceCounter = 0;
    else if (n == 1)
        ++voiceCounter;
}

// ---------------------------------------------------------------------------
// Ports

int32_t NoiseSection::connectInput (int input, const OutputPort* source, int32_t connectionId, int voice, int32_t kind,
                                    int32_t flag) noexcept
{
    const int list = listOf (input, voice);
    // A negative list number means there is no such input or voice; the 0 returned is also what
    // connect gives for a missing source.
    return list < 0 ? 0 : inputs.connect (list, source, connectionId, kind, flag);
}

void NoiseSection::setInputAmount (int32_t connectionId, int input, float amount, int voice) noexcept
{
    // Needs no check of the list number, because ModuleInputs ignores a list it does not have.
    inputs.setAmount (listOf (input, voice), connectionId, amount);
}

void NoiseSection::disconnectInput (int input, int32_t connectionId, int voice) noexcept
{
    inputs.disconnect (listOf (input, voice), connectionId);
}

// A successful call registers a user, to be balanced by one releaseOutput; process renders only
// while there are users. A bad output or voice returns null before anything is counted.
OutputPort* NoiseSection::getOutput (int output, int voice) noexcept
{
    if (output != noiseOutput || !validVoice (voice))
        return nullptr;
    users.take (0);
    return outputs.port (voice);
}

void NoiseSection::releaseOutput (int output) noexcept
{
    // Users are counted for the section as a whole, which is why the release names no voice.
    if (output == noiseOutput)
        users.release (0);
}

// ---------------------------------------------------------------------------
// Processing

void NoiseSection::process() noexcept
{
    if (prepared == 0)
        return;
    if (!users.isInUse())
    {
        // Without users the generator and filters stand still. A pending clear empties the
        // outputs, so a port still held reads zeros, not the last block over and over.
        if (users.takeClearPending())
            outputs.clear();
        return;
    }

    // Comes first because the generator's factor and the voices' filter and level sums are read by
    // all that follows.
    sumInputs();
    // The one-voice shortcut is limited to automatic, so a path chosen by name does run the lanes.
    // The pointer difference is the voice's index, which is also its output number.
    if (Voice* alone = soleWhiteVoice(); alone != nullptr && path == NoiseBiquadLanes::Path::automatic)
        return renderSoleWhiteVoice (*alone, outputs.data (static_cast<int> (alone - voices.data())));

    // White goes first: renderPink filters these buffers, and a new gradient segment draws from
    // the generator after the voices have.
    renderWhite();
    if (pinkInUse != 0)
        renderPink();
    if (perlinInUse != 0)
        renderGenerated (GradientNoiseSegment::Kind::perlin);
    if (fbmInUse != 0)
        renderGenerated (GradientNoiseSegment::Kind::fbm);

    // Each voice's two filters, all voices side by side.
    lanes.clear();
    // Lanes are handed out in the order of the active voices: with only voices 2 and 5 active,
    // voice 5 has lane 1. The loop after the run counts the same way, so each state returns to its
    // own voice.
    for (int v = 0; v < numVoices; ++v)
        if (voices[static_cast<size_t> (v)].active != 0)
            beginOutput (voices[static_cast<size_t> (v)], outputs.data (v));
    lanes.runOutput (bs, path);
    int lane = 0;
    for (auto& voice : voices)
    {
        if (voice.active == 0)
            continue;
        for (auto [stage, state] :
             {std::pair{&lanes.first, &voice.lowpassState}, std::pair{&lanes.second, &voice.highpassState}})
        {
            state->x1 = stage->x1[lane];
            state->x2 = stage->x2[lane];
            state->y1 = stage->y1[lane];
            state->y2 = stage->y2[lane];
        }
        ++lane;
    }
}

void NoiseSection::sumInputs() noexcept
{
    const auto& generatorBus = inputs[generatorList];
    if (generatorBus.empty())
    {
        generator.setFactor (generatorBase);
    }
    else
    {
        const float m = generatorBus.sumFirstValuesTimesAmount();
        const float onePlus = 1.0f + m;
        // The ceiling is the unmodulated factor, so modulation can only lower it: a sum of 0.5
        // leaves generatorBase, and a negative one goes down as far as generatorMin. A factor
        // above 1 could carry the map's state out of 0..1.
        const double r = std::clamp (generatorBase * static_cast<double> (onePlus), generatorMin, generatorBase);
        // std::clamp lets NaN through, as each of its comparisons is false; only NaN differs from
        // itself.
        generator.setFactor (r == r ? r : generatorBase);
    }

    // Unipolar sources are mapped to -1..1. Only the voices that run read
    // their sums, and a voice that starts sums its inputs before reading them.
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        if (voice.active == 0)
            continue;
        // sums[i] belongs to input levelInput + i, so the level sits at index 0 and readers of the
        // others subtract levelInput.
        for (size_t i = 0; i < numVoiceInputs; ++i)
        {
            float m = 0.0f;
            for (const auto& connection : inputs[listOf (levelInput + static_cast<int> (i), v)])
            {
                const float first = connection.source->firstValue();
                // A unipolar 0.75 counts as 2 * 0.75 - 1 = 0.5. One value stands for the whole
                // block, so modulation moves in block steps.
                const float s = connection.source->polarity == OutputPort::bipolar ? first : 2.0f * first - 1.0f;
                m += connection.amount * s;
            }
            voice.sums[i] = m;
        }
    }
}

void NoiseSection::renderWhite() noexcept
{
    // The generator is one chain through every voice, drawn in voice order
    // first; then the voices' shelves and DC blockers step side by side.
    lanes.clear();
    for (auto& voice : voices)
    {
        if (voice.active == 0)
            continue;
        double* out = voice.white.data();
        // A voice takes its whole block in one run: at 512 samples a block, the second active
        // voice gets draws 513 to 1024.
        for (int n = 0; n < bs; ++n)
            out[n] = generator.next();

        // The result is used as an index unchecked, which relies on there being no more voices
        // than maxLanes.
        const int lane = lanes.takeLane();
        auto& sh = voice.shelfState;
        auto& st = lanes.first;
        // The shelf is the same for each voice, but it is copied in again every block because the
        // output filters overwrite this stage.
        st.b0[lane] = shelf.b0;
        st.b1[lane] = shelf.b1;
        st.b2[lane] = shelf.b2;
        st.a1[lane] = shelf.a1;
        st.a2[lane] = shelf.a2;
        st.x1[lane] = sh.x1;
        st.x2[lane] = sh.x2;
        st.y1[lane] = sh.y1;
        st.y2[lane] = sh.y2;
        lanes.dc[lane] = voice.dc;
        lanes.samples[lane] = out;
    }
    lanes.runShelf (bs, dcA, dcOneMinusA, path);
    int lane = 0;
    for (auto& voice : voices)
    {
        if (voice.active == 0)
            continue;
        auto& sh = voice.shelfState;
        const auto& st = lanes.first;
        sh.x1 = st.x1[lane];
        sh.x2 = st.x2[lane];
        sh.y1 = st.y1[lane];
        sh.y2 = st.y2[lane];
        voice.dc = lanes.dc[lane];
        ++lane;
    }
    // Goes over the inactive voices as well; a dc of 1e-39 becomes 0.
    for (auto& voice : voices)
        if (voice.dc > -dcFlush && voice.dc < dcFlush)
            voice.dc = 0.0;
    // With the state at exactly 0, each further draw would be -1. This moves it off before the
    // next block.
    generator.limit();
}

// Returns null for no active voice as well as for two or more. The flags count inactive voices
// too, so an idle pink voice rules the shortcut out.
NoiseSection::Voice* NoiseSection::soleWhiteVoice() noexcept
{
    // The other types read the white buffer after every voice's draws, and
    // the gradient segment draws from the generator after them.
    if (pinkInUse != 0 || perlinInUse != 0 || fbmInUse != 0)
        return nullptr;
    Voice* alone = nullptr;
    for (auto& voice : voices)
        if (voice.active != 0)
        {
            if (alone != nullptr)
                return nullptr;
            alone = &voice;
        }
    return alone;
}

void NoiseSection::renderSoleWhiteVoice (Voice& voice, float* out) noexcept
{
    // One pass doing for one voice what renderWhite and the output lanes do
    // one after the other: each sample's draw, shelf, DC blocker and output
    // filters in the same operations and order, so the result is the same to
    // the bit; the three recurrences overlap instead of running in turn.
    updateModulatedFilters (voice);
    const Output o = outputOf (voice);
    const float gain = o.gain;
    const float level = 1.0f + voice.sums[0];
    // False for a silent or unknown type: the white noise is still drawn and stored, so the
    // generator and shelf move on, while the low-pass reads the silent buffer.
    const bool heardWhite = o.source == voice.white.data();

    NoiseGenerator g = generator; // a copy of the state, so no store to the buffers can alias it
    FilterBiquad shelfStep (shelf, voice.shelfState);
    FilterBiquad low (voice.lowpass, voice.lowpassState);
    FilterBiquad high (voice.highpass, voice.highpassState);
    double dc = voice.dc;
    double* white = voice.white.data();
    const double a = dcA;
    const double oneMinusA = dcOneMinusA;
    for (int n = 0; n < bs; ++n)
    {
        const double y = shelfStep.step (g.next());
        dc = a * dc + oneMinusA * y;
        const double w = y - dc;
        white[n] = w;
        const double in = heardWhite ? w : o.source[n];
        out[n] = static_cast<float> (high.step (low.step (in))) * gain * level;
    }
    // All that ran in locals goes back here; without this line the next block would repeat the
    // same draws.
    generator = g;
    voice.shelfState = shelfStep.state;
    voice.lowpassState = low.state;
    voice.highpassState = high.state;
    voice.dc = dc > -dcFlush && dc < dcFlush ? 0.0 : dc;
    generator.limit();
}

void NoiseSection::renderPink() noexcept
{
    // Paul Kellet's refined pink filter, states in single precision.
    const float p = voiceCounter >= 2 ? 0.25f / static_cast<float> (voiceCounter) : 0.25f;
    for (auto& voice : voices)
    {
        if (voice.active == 0)
            continue;
        auto& b = voice.pink;
        const double* in = voice.white.data();
        double* out = voice.pinkBuffer.data();
        for (int n = 0; n < bs; ++n)
        {
            const double w = in[n];
            b[0] = static_cast<float> (0.99886 * b[0] + 0.00555179 * w);
            b[1] = static_cast<float> (0.99332 * b[1] + 0.0750759 * w);
            b[2] = static_cast<float> (0.969 * b[2] + 0.153852 * w);
            b[3] = static_cast<float> (0.8665 * b[3] + 0.3104856 * w);
            b[4] = static_cast<float> (0.55 * b[4] + 0.5329522 * w);
            b[5] = static_cast<float> (-0.7616 * b[5] - 0.016898 * w);
            const float sum = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6];
            const float pink = static_cast<float> (static_cast<double> (sum) + 0.5362 * w);
            out[n] = static_cast<double> (pink * p);
            // Set after the sum on purpose: the sum uses the term left by the previous sample.
            b[6] = static_cast<float> (0.115926 * w);
        }
    }
}

void NoiseSection::renderGenerated (GradientNoiseSegment::Kind kind) noexcept
{
    // Voice 0 is back at zero after segLen samples. With one gradient type in use, a segment of
    // 44032 at 512 a block is therefore replaced every 86 blocks.
    if (voices[0].readPosition == 0)
        segment.render (kind, generator, bs, segLen, fs);

    const double* g = segment.data();
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        if (voice.active != 0)
        {
            double* out = kind == GradientNoiseSegment::Kind::perlin ? voice.perlin.data() : voice.fbm.data();
            const double* in = g + voice.readPosition;
            for (int i = 0; i < bs; ++i)
                out[i] = in[i] * generatedLevel;
        }
        // Inactive voices advance too, so the one-block stagger still holds when one of them
        // starts.
        voice.readPosition += bs;
        // Voice v stays from v * bs up to v * bs + segLen: with 512 and 44032, voice 1 reads its
        // last block at 44032, reaches 44544 and returns to 512. Reads therefore run past segLen,
        // and the segment's buffer has to be longer than that.
        if (voice.readPosition >= v * bs + segLen)
            voice.readPosition -= segLen;
    }
}

void NoiseSection::computeFilterCoefficients (Voice& voice) noexcept
{
    // The cutoff maps through W = 2 pi fs tan(f / fs) and the bilinear
    // transform is not prewarped: that is the voicing of these filters. The
    // tangent's argument is kept short of pi / 2 so a very low processing
    // rate cannot turn a filter unstable.
    const auto design = [this] (float cutoff, float q, bool highpass)
    {
        // Pi cancels apart from rounding, leaving cutoff / fs: 18000 Hz at 44100 gives 0.408,
        // whose tangent 0.432 puts W at about 2 pi times 19070 Hz.
        double arg = static_cast<double> (cutoff) * pi * static_cast<double> (reciprocal) * (1.0 / pi);
        // 18000 Hz at a rate of 1000 would give 18 and is cut to 1.5. The lower bound keeps W
        // above zero for the divisions that follow.
        arg = std::clamp (arg, 1e-9, 1.5);
        const double w = 2.0 * pi * static_cast<double> (fs) * std::tan (arg);
        const double b = 1.0 / (w * w);
        const double a = 1.0 / (w * std::max (1e-3, static_cast<double> (q)));
        Biquad k;
        // Both types share the denominator b s^2 + a s + 1. A numerator of b s^2 makes the
        // high-pass, with gain 1 at half the rate, and a numerator of 1 makes the low-pass, with
        // gain 1 at DC.
        if (highpass)
        {
            k.b0 = b;
            k.b1 = -2.0 * b;
            k.b2 = b;
        }
        else
        {
            k.b0 = c2;
            k.b1 = 2.0 * c2;
            k.b2 = c2;
        }
        const double a0 = b + a * c + c2;
        k.a1 = 2.0 * (c2 - b) / a0;
        k.a2 = (b - a * c + c2) / a0;
        k.b0 /= a0;
        k.b1 /= a0;
        k.b2 /= a0;
        return k;
    };
    // No rate is set yet, so the coefficients stay as they are; setSampleRate computes them for
    // every voice once there is one.
    if (fs <= 0.0f)
        return;
    voice.lowpass = design (voice.lowpassCutoff, voice.lowpassRes, false);
    voice.highpass = design (voice.highpassCutoff, voice.highpassRes, true);
}

void NoiseSection::updateModulatedFilters (Voice& voice) noexcept
{
    // A sum of 0 (route gone or amount 0) brings the knob's value back.
    const float m3 = voice.sums[lowpassInput - levelInput];
    const float m4 = voice.sums[highpassInput - levelInput];
    const float m5 = voice.sums[lowpassResInput - levelInput];
    const float m6 = voice.sums[highpassResInput - levelInput];

    // The sum counts in semitones: 12 takes 1000 Hz to about 2000 and -12 to about 500, before the
    // clamp. A result that is not a number falls back to the knob's value.
    const auto cutoff = [] (float shared, float m)
    {
        if (m == 0.0f)
            return shared;
        const float f = static_cast<float> (std::pow (semitoneRatio, static_cast<double> (m)) * shared);
        return f == f ? std::clamp (f, minCutoff, maxCutoff) : shared;
    };
    // Added, not multiplied: 0.707 with a sum of 0.05 becomes 1.207 before the clamp.
    const auto resonance = [] (float shared, float m)
    {
        if (m == 0.0f)
            return shared;
        const float q = shared + resonancePerUnit * m;
        return q == q ? std::clamp (q, minResonance, maxResonance) : shared;
    };

    const float lp = cutoff (lowpassHz, m3);
    const float hp = cutoff (highpassHz, m4);
    const float lpq = resonance (lowpassQ, m5);
    const float hpq = resonance (highpassQ, m6);
    const bool modulated = m3 != 0.0f || m4 != 0.0f || m5 != 0.0f || m6 != 0.0f;
    // Catches the block in which modulation ends: the sums are 0 again, but the coefficients still
    // belong to the last modulated values. With neither condition true, the tangents are not
    // computed again.
    const bool changed =
        lp != voice.lowpassCutoff || hp != voice.highpassCutoff || lpq != voice.lowpassRes || hpq != voice.highpassRes;
    voice.lowpassCutoff = lp;
    voice.highpassCutoff = hp;
    voice.lowpassRes = lpq;
    voice.highpassRes = hpq;
    if (modulated || changed)
        computeFilterCoefficients (voice);
}

NoiseSection::Output NoiseSection::outputOf (Voice& voice) const noexcept
{
    const double* source = voice.silent.data();
    double divisor = 1.0;
    switch (voice.code)
    {
        case whiteCode:
            source = voice.white.data();
            break;
        case pinkCode:
            source = voice.pinkBuffer.data();
            divisor = pinkDivisor;
            break;
        case perlinCode:
            source = voice.perlin.data();
            divisor = perlinDivisor;
            break;
        case fbmCode:
            source = voice.fbm.data();
            divisor = fbmDivisor;
            break;
        default: // code 10 and anything unknown: no generator
            break;
    }
    // A pink voice at 96000 Hz with a levelScale of 1 gets 1 / 1.1 * 1.4, about 1.27. The division
    // is done in double and then narrowed.
    return {source, static_cast<float> (static_cast<double> (levelScale) / divisor) * sampleRateFactor};
}

void NoiseSection::beginOutput (Voice& voice, float* out) noexcept
{
    // Has to run before the coefficients are copied into the lane below, or the block would use
    // the previous block's filters.
    updateModulatedFilters (voice);
    const Output o = outputOf (voice);
    const int lane = lanes.takeLane();
    lanes.gain[lane] = o.gain;
    // No modulation gives a level of 1, a sum of -1 mutes the voice, and anything below that
    // inverts it.
    lanes.level[lane] = 1.0f + voice.sums[0];
    lanes.source[lane] = o.source;
    lanes.out[lane] = out;
    // The low-pass goes into the first stage and the high-pass into the second, the order in which
    // runOutput chains them.
    for (auto [stage, k, state] : {std::tuple{&lanes.first, &voice.lowpass, &voice.lowpassState},
                                   std::tuple{&lanes.second, &voice.highpass, &voice.highpassState}})
    {
        stage->b0[lane] = k->b0;
        stage->b1[lane] = k->b1;
        stage->b2[lane] = k->b2;
        stage->a1[lane] = k->a1;
        stage->a2[lane] = k->a2;
        stage->x1[lane] = state->x1;
        stage->x2[lane] = state->x2;
        stage->y1[lane] = state->y1;
        stage->y2[lane] = state->y2;
    }
}

// ---------------------------------------------------------------------------
// Read-outs

const OutputPort* NoiseSection::outputPort (int voice) const noexcept
{
    return validVoice (voice) ? outputs.port (voice) : nullptr;
}

int32_t NoiseSection::getNoiseType (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].code : 0;
}

// The cutoff in effect, with the modulation of the voice's last rendered block, so it can differ
// from the knob; 0 for a voice that does not exist.
float NoiseSection::getLowpassCutoff (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].lowpassCutoff : 0.0f;
}

float NoiseSection::getHighpassCutoff (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].highpassCutoff : 0.0f;
}

float NoiseSection::getLowpassResonance (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].lowpassRes : 0.0f;
}

float NoiseSection::getHighpassResonance (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].highpassRes : 0.0f;
}

int32_t NoiseSection::getReadPosition (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].readPosition : 0;
}

NoiseSection::Biquad NoiseSection::getLowpassCoefficients (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].lowpass : Biquad{};
}

NoiseSection::Biquad NoiseSection::getHighpassCoefficients (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].highpass : Biquad{};
}

NoiseSection::Memory NoiseSection::getMemory (int voice) const noexcept
{
    Memory m;
    if (!validVoice (voice))
        return m;
    const auto& v = voices[static_cast<size_t> (voice)];
    size_t i = 0;
    for (const FilterState* state : {&v.shelfState, &v.lowpassState, &v.highpassState})
        for (double x : {state->x1, state->x2, state->y1, state->y2})
            m.filters[i++] = x;
    // i is 12 by now, after three filters of four values each in the order shelf, low-pass,
    // high-pass, so the DC state is the thirteenth value.
    m.filters[i] = v.dc;
    m.pink = v.pink;
    return m;
}
