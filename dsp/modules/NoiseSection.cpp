/*
 * Renders one block of noise per voice from a single generator that all voices share. process sums
 * the modulation inputs, draws white noise for each active voice, derives pink from that voice's
 * white, and copies Perlin or FBM from one pre-rendered segment that the voices read at staggered
 * positions. Each active voice then sends the buffer of its type through its own low-pass and
 * high-pass into its output port. prepare must run before process does anything; it resets types,
 * activity, connections and users, so those are set after it.
 */
#include "dsp/modules/NoiseSection.h"

#include "dsp/modules/ModuleSampleRate.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The generator is kept off the fixed points 0 and 1 of the logistic map.
constexpr double stateLow = 1e-16;
// The largest double below 1. A state that rounded up to 1 would map to 0 and stay there.
constexpr double stateHigh = 0.9999999999999999;

// Blocks of gradient-noise history kept in front of the segment, so that
// voice v can read the segment v blocks behind voice 0.
constexpr int historyBlocks = 17;
constexpr double generatedLevel = 1.5; // Perlin and FBM blocks are copied at this level
// Lattice cells per second set the grain: at 44.1 kHz Perlin has one cell every 44100 / 400 =
// 110.25 samples, and the first FBM octave one every 220.5.
constexpr float perlinCellsPerSecond = 400.0f;
constexpr float fbmCellsPerSecond = 200.0f;
constexpr int fbmOctaves = 5;
constexpr double fbmWeightSum = 1.9375; // 1 + 1/2 + 1/4 + 1/8 + 1/16

// High shelf at 8 kHz, about 2 dB down above it: (2 pi 8000)^2, 2 pi 80000
// and the shelf gain 10^-0.1.
constexpr double shelfW2 = 2526618726.6788754;
constexpr double shelfK = 502654.82457436685;
const double shelfGain = std::pow (10.0, -0.1);

constexpr double dcFlush = 1e-38;
constexpr double semitoneRatio = 1.059463094;
constexpr float resonancePerUnit = 10.0f;
constexpr int maxBlockSize = 65536;

// Level of each type relative to white, so that the types sound about
// equally loud.
constexpr double pinkDivisor = 1.1;
constexpr double perlinDivisor = 1.2;
constexpr double fbmDivisor = 1.15;

// Process-wide count of constructed sections; seeds each generator.
std::atomic<int32_t> sectionCount{0};

// Output level per processing rate; every rate not listed keeps 1.0.
float factorForRate (float rate) noexcept
{
    struct Entry
    {
        float rate, factor;
    };
    static constexpr Entry table[] = {{88200.0f, 1.3f},  {96000.0f, 1.4f},  {176400.0f, 1.75f},
                                      {192000.0f, 1.8f}, {352800.0f, 1.8f}, {384000.0f, 1.9f}};
    for (const auto& entry : table)
        if (rate == entry.rate)
            return entry.factor;
    return 1.0f;
}

double biquad (const NoiseSection::Biquad& k, double in, double& x1, double& x2, double& y1, double& y2) noexcept
{
    const double out = k.b0 * in + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = out;
    return out;
}
} // namespace

NoiseSection::NoiseSection()
{
    // The increment comes first, so the first section gets k = 1 and x = 0.001, not the fixed
    // point 0. The atomic gives sections built on different threads different numbers. From k =
    // 1001 on, every section starts at 0.1.
    const int32_t k = ++sectionCount;
    const float start = static_cast<float> (k) / 1000.0f;
    x = start > 1.0f ? 0.1 : static_cast<double> (start);
}

int32_t NoiseSection::sectionsConstructed() noexcept
{
    return sectionCount.load();
}

void NoiseSection::restartSectionCount() noexcept
{
    sectionCount.store (0);
}

double NoiseSection::limit (double v) noexcept
{
    if (v < stateLow)
        return stateLow;
    if (v > stateHigh)
        return stateHigh;
    return v;
}

// ---------------------------------------------------------------------------
// Set-up

namespace
{
// About one second of samples, a whole number of blocks and never less than one.
int32_t segmentLength (float rate, int32_t blockSize) noexcept
{
    // 44100 Hz with blocks of 512 gives 86 x 512 = 44032; a block of 65536 is longer than a second
    // and gives one block. The whole number of blocks lets voice 0 land exactly on the wrap point
    // in renderGenerated.
    return std::max (1, static_cast<int32_t> (std::trunc (rate / static_cast<float> (blockSize)))) * blockSize;
}
} // namespace

void NoiseSection::prepare (double sampleRate, int blockSize, double maxSampleRate)
{
    bs = std::clamp (blockSize, 1, maxBlockSize);
    const auto size = static_cast<size_t> (bs);
    // The buffers get room for the higher of the two rates, so a later setSampleRate up to
    // maxSampleRate only changes segLen and does not resize them.
    const double largest = std::max (ModuleSampleRate::clamp (sampleRate), ModuleSampleRate::clamp (maxSampleRate));
    allocateSegmentBuffers (segmentLength (static_cast<float> (largest), bs));

    // These defaults must be in place before the loop copies them to the voices, and the voices'
    // copies before setSampleRate designs the filters from them.
    lowpassHz = 18000.0f;
    lowpassQ = 0.707f;
    highpassHz = 10.0f;
    highpassQ = 0.707f;
    sampleRateFactor = 1.0f;

    nullBuffer.assign (size, 0.0f);
    nullPort.publish (nullBuffer.data(), OutputPort::perSample, OutputPort::bipolar);
    generatorBus.clear (&nullPort);
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        voice.code = whiteCode;
        voice.active = 0;
        voice.lowpassCutoff = lowpassHz;
        voice.lowpassRes = lowpassQ;
        voice.highpassCutoff = highpassHz;
        voice.highpassRes = highpassQ;
        voice.lowpassState = voice.highpassState = voice.shelfState = FilterState{};
        voice.dc = 0.0;
        voice.pink.fill (0.0f);
        voice.sums.fill (0.0f);
        for (auto& input : voice.inputs)
            input.clear (&nullPort);
        for (auto* buffer : {&voice.white, &voice.pinkBuffer, &voice.perlin, &voice.fbm, &voice.silent})
            buffer->assign (size, 0.0);
        voice.outputBuffer.assign (size, 0.0f);
        voice.output.publish (voice.outputBuffer.data(), OutputPort::perSample, OutputPort::bipolar);
    }
    pinkInUse = perlinInUse = silentInUse = fbmInUse = 0;

    fs = 0.0f; // forces the full rate set-up
    setSampleRate (sampleRate);
    tail.assign (size, 0.0);

    levelScale = 1.0f;
    users.clear();
    voiceCounter = 0;
    r = generatorBase;
    prepared = 1;
}

void NoiseSection::reserve (double largestRate)
{
    const int32_t wanted = segmentLength (static_cast<float> (ModuleSampleRate::clamp (largestRate)), bs);
    if (prepared == 0 || wanted <= capacitySegLen)
        return;
    allocateSegmentBuffers (wanted);
    segLen = std::min (segmentLength (fs, bs), capacitySegLen);
    clearSegmentBuffers();
}

void NoiseSection::setSampleRate (double sampleRate)
{
    const float rate = static_cast<float> (ModuleSampleRate::clamp (sampleRate));
    if (rate == fs)
        return;

    if (capacitySegLen == 0) // not prepared yet: nothing runs, so sizing here is safe
        allocateSegmentBuffers (segmentLength (rate, bs));
    // Above the reserved rate the segment is cut to the capacity. It then lasts less than a second
    // and is regenerated more often, but its indexes stay inside the buffers.
    segLen = std::min (segmentLength (rate, bs), capacitySegLen);
    clearSegmentBuffers();

    reciprocal = 1.0f / rate;
    fs = rate;
    // Half a sample period, the constant of the bilinear transform s = (1 / c)(1 - z^-1) / (1 +
    // z^-1). computeFilterCoefficients reads fs, reciprocal, c and c2, so all four are set before
    // the loop over the voices below.
    c = 0.5 * static_cast<double> (reciprocal);
    c2 = c * c;

    sampleRateFactor = factorForRate (rate);

    // Numerator and denominator share w2, so the gain at 0 Hz is 1; at Nyquist it is shelfGain,
    // about 0.794. The square root gives the middle term half the shelf's decibels.
    const double w2 = shelfW2 * c2;
    const double k = shelfK * c;
    const double s = std::sqrt (shelfGain) * shelfK * c;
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
    // At 44.1 kHz the pole is about 0.99833, a corner near 12 Hz. dcOneMinusA gives the averaging
    // filter unit gain at 0 Hz, so the whole offset is subtracted.
    dcA = static_cast<double> (a);
    dcOneMinusA = 1.0 - dcA;
}

void NoiseSection::allocateSegmentBuffers (int32_t capacitySegment)
{
    capacitySegLen = capacitySegment;
    // One sign bit per lattice point, rounded up to whole 64-bit words: 512 + 44032 = 44544 bits
    // take 696 words. The gradient buffer has to hold a segment of bs + segLen samples that begins
    // 16 blocks in, hence 17 blocks plus the capacity.
    randomSigns.assign (static_cast<size_t> (bs + capacitySegLen + 63) / 64, 0);
    gradient.assign (static_cast<size_t> (historyBlocks * bs + capacitySegLen), 0.0);
}

// Zeroes the part of the segment buffers the present rate uses and rewinds
// the readers, so the next process regenerates.
void NoiseSection::clearSegmentBuffers() noexcept
{
    std::fill_n (randomSigns.begin(), (bs + segLen + 63) / 64, 0);
    std::fill_n (gradient.begin(), historyBlocks * bs + segLen, 0.0);
    resetReadPositions();
}

void NoiseSection::resetReadPositions() noexcept
{
    // Voice v starts v blocks into the buffer, so the voices play different parts of the noise at
    // the same time. Voice 0 standing at 0 is what makes renderGenerated build a new segment.
    for (int v = 0; v < numVoices; ++v)
        voices[static_cast<size_t> (v)].readPosition = v * bs;
}

void NoiseSection::reset()
{
    // With prepared cleared, process returns at once and reserve does nothing until the next
    // prepare. Each port drops its pointer before the buffer behind it is freed. Swapping with an
    // empty vector gives the memory back, which clear would not.
    prepared = 0;
    fs = 0.0f;
    capacitySegLen = 0;
    nullPort.data = nullptr;
    std::vector<float>().swap (nullBuffer);
    std::vector<uint64_t>().swap (randomSigns);
    std::vector<double>().swap (gradient);
    std::vector<double>().swap (tail);
    for (auto& voice : voices)
    {
        voice.output.data = nullptr;
        std::vector<float>().swap (voice.outputBuffer);
        for (auto* buffer : {&voice.white, &voice.pinkBuffer, &voice.perlin, &voice.fbm, &voice.silent})
            std::vector<double>().swap (*buffer);
    }
}

// ---------------------------------------------------------------------------
// Settings

void NoiseSection::setVoiceActive (int voice, bool on) noexcept
{
    if (!validVoice (voice))
        return;
    auto& v = voices[static_cast<size_t> (voice)];
    // Only the step from off to on resets. Repeating on for a sounding voice keeps its filter
    // states, which would otherwise jump to zero and click.
    if (on && v.active == 0)
    {
        // A restarted voice begins its filters from rest; the DC blocker
        // and the shared generator carry on.
        v.lowpassState = v.highpassState = v.shelfState = FilterState{};
        v.pink.fill (0.0f);
    }
    v.active = on ? 1 : 0;
}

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
    pinkInUse = perlinInUse = silentInUse = fbmInUse = 0;
    for (const auto& voice : voices)
    {
        pinkInUse |= voice.code == pinkCode ? 1u : 0u;
        perlinInUse |= voice.code == perlinCode ? 1u : 0u;
        silentInUse |= voice.code == silentCode ? 1u : 0u;
        fbmInUse |= voice.code == fbmCode ? 1u : 0u;
    }
    // The flags are 0 or 1, so this fires when the first voice takes up Perlin or the last one
    // leaves it. The rewind makes the next renderGenerated render a new segment.
    if (perlinInUse != perlinBefore)
        resetReadPositions();
}

void NoiseSection::countActiveVoice (int n) noexcept
{
    // Callers count in passes: a negative n starts a new count, each call with 1 adds a voice, and
    // other values change nothing. renderPink divides its level by the result.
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
    if (source == nullptr)
        return 0;
    // The generator bus belongs to the whole section, so voice is not checked for it. The other
    // inputs are per voice, with levelInput at index 0; an unknown input or voice connects nothing
    // and returns 0.
    if (input == generatorInput)
        return generatorBus.add (connectionId, source, kind, flag);
    if (input < levelInput || input > highpassResInput || !validVoice (voice))
        return 0;
    return voices[static_cast<size_t> (voice)].inputs[static_cast<size_t> (input - levelInput)].add (
        connectionId, source, kind, flag);
}

void NoiseSection::setInputAmount (int32_t connectionId, int input, float amount, int voice) noexcept
{
    if (input == generatorInput)
        generatorBus.setAmount (connectionId, amount);
    else if (input >= levelInput && input <= highpassResInput && validVoice (voice))
        voices[static_cast<size_t> (voice)].inputs[static_cast<size_t> (input - levelInput)].setAmount (connectionId,
                                                                                                        amount);
}

void NoiseSection::disconnectInput (int input, int32_t connectionId, int voice) noexcept
{
    if (input == generatorInput)
        generatorBus.remove (connectionId);
    else if (input >= levelInput && input <= highpassResInput && validVoice (voice))
        voices[static_cast<size_t> (voice)].inputs[static_cast<size_t> (input - levelInput)].remove (connectionId);
}

OutputPort* NoiseSection::getOutput (int output, int voice) noexcept
{
    if (output != noiseOutput || !validVoice (voice))
        return nullptr;
    // One slot serves all voices, so taking any voice's output marks the whole section as used. A
    // refused request returns before this and needs no releaseOutput.
    users.take (0);
    return &voices[static_cast<size_t> (voice)].output;
}

void NoiseSection::releaseOutput (int output) noexcept
{
    if (output == noiseOutput)
        users.release (0);
}

// ---------------------------------------------------------------------------
// Processing

void NoiseSection::process() noexcept
{
    if (prepared == 0)
        return;
    // Without users nothing is rendered, and the generator, filters and readers stand still. The
    // pending clear zeroes the buffers, so a port read later gives silence instead of the last
    // block rendered.
    if (!users.isInUse())
    {
        if (users.takeClearPending())
            clearOutputs();
        return;
    }

    // The order matters: sumInputs sets r before the block's samples are drawn, renderPink filters
    // what renderWhite has just written, and renderOutput reads the finished buffers. White runs
    // for active voices of every type, which also keeps the DC blocker going.
    sumInputs();
    renderWhite();
    if (pinkInUse != 0)
        renderPink();
    if (perlinInUse != 0)
        renderGenerated (Generated::perlin);
    if (fbmInUse != 0)
        renderGenerated (Generated::fbm);
    for (auto& voice : voices)
        if (voice.active != 0)
            renderOutput (voice);
}

void NoiseSection::clearOutputs() noexcept
{
    for (auto& voice : voices)
        std::fill (voice.outputBuffer.begin(), voice.outputBuffer.end(), 0.0f);
}

void NoiseSection::sumInputs() noexcept
{
    if (generatorBus.empty())
    {
        r = generatorBase;
    }
    else
    {
        const float m = generatorBus.sumFirstValuesTimesAmount();
        const float onePlus = 1.0f + m;
        // The upper bound is the base itself, so modulation can only lower r: m = 0.2 leaves it at
        // generatorBase, m = -0.1 gives 0.9 of it unless generatorMin is higher.
        r = std::clamp (generatorBase * static_cast<double> (onePlus), generatorMin, generatorBase);
        // std::clamp passes a NaN through, so the test has to come after it.
        if (!(r == r))
            r = generatorBase;
    }

    // Unipolar sources are mapped to -1..1.
    for (auto& voice : voices)
        for (size_t i = 0; i < voice.inputs.size(); ++i)
        {
            float m = 0.0f;
            for (const auto& connection : voice.inputs[i])
            {
                const float first = connection.source->firstValue();
                const float s = connection.source->polarity == OutputPort::bipolar ? first : 2.0f * first - 1.0f;
                m += connection.amount * s;
            }
            voice.sums[i] = m;
        }
}

void NoiseSection::renderWhite() noexcept
{
    for (auto& voice : voices)
    {
        if (voice.active == 0)
            continue;
        auto& sh = voice.shelfState;
        double* out = voice.white.data();
        // Each voice draws its own run of bs samples from the one generator, so the voices get
        // different noise. What a voice receives therefore depends on which voices before it are
        // active.
        for (int n = 0; n < bs; ++n)
        {
            const double y = biquad (shelf, nextSample(), sh.x1, sh.x2, sh.y1, sh.y2);
            voice.dc = dcA * voice.dc + dcOneMinusA * y;
            out[n] = y - voice.dc;
        }
    }
    for (auto& voice : voices)
        if (voice.dc > -dcFlush && voice.dc < dcFlush)
            voice.dc = 0.0;
    x = limit (x);
}

void NoiseSection::renderPink() noexcept
{
    // Paul Kellet's refined pink filter, states in single precision.
    const float p = voiceCounter >= 2 ? 0.25f / static_cast<float> (voiceCounter) : 0.25f;
    // The level p falls with the number of counted voices: 0.25 for none or one, 0.25 / 4 = 0.0625
    // for four.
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
            // b[6] still holds the previous sample's share of white here and is renewed only after
            // the sum. That one-sample delay is part of the filter, so the update must stay last.
            const float sum = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6];
            const float pink = static_cast<float> (static_cast<double> (sum) + 0.5362 * w);
            out[n] = static_cast<double> (pink * p);
            b[6] = static_cast<float> (0.115926 * w);
        }
    }
}

double NoiseSection::gradientNoise (double q) const noexcept
{
    // Needs q >= 0, since the cast truncates and the index becomes unsigned. The lattice repeats
    // after bs + segLen points, the number of sign bits drawn, so the higher FBM octaves stay
    // inside randomSigns.
    const auto size = static_cast<int64_t> (bs + segLen);
    const auto i0 = static_cast<int64_t> (q);
    const int64_t i1 = i0 + 1;
    const double f = q - static_cast<double> (i0);
    const double s = ((6.0 * f - 15.0) * f + 10.0) * f * f * f;
    const auto g = [this, size] (int64_t i)
    {
        const auto k = static_cast<uint64_t> (i % size);
        return ((randomSigns[k / 64] >> (k % 64)) & 1u) != 0 ? 1.0 : -1.0;
    };
    // Each lattice point adds a ramp of slope 1 or -1 that is zero at the point, and s fades from
    // one ramp to the next. Halfway, with f = 0.5 and s = 0.5, signs + and - give 0.25 + 0.25 =
    // 0.5, while equal signs cancel to 0.
    return g (i1) * s * (q - static_cast<double> (i1)) + (1.0 - s) * g (i0) * f;
}

void NoiseSection::renderBufferedNoise (double* out, int count) const noexcept
{
    const double spacing = static_cast<double> (fs / perlinCellsPerSecond);
    for (int j = 0; j < count; ++j)
        out[j] = gradientNoise (static_cast<double> (j) / spacing);
}

void NoiseSection::renderGradientNoise (double* out, int count) const noexcept
{
    const double spacing = static_cast<double> (fs / fbmCellsPerSecond);
    for (int j = 0; j < count; ++j)
    {
        const double q = static_cast<double> (j) / spacing;
        double sum = 0.0, weight = 1.0, scale = 1.0;
        for (int k = 0; k < fbmOctaves; ++k)
        {
            // Each octave doubles the frequency and halves the weight, all from the same sign
            // bits. At 44.1 kHz the cells shrink from 220.5 samples to about 13.8 in the fifth.
            sum += weight * gradientNoise (q * scale);
            weight *= 0.5;
            scale *= 2.0;
        }
        out[j] = sum / fbmWeightSum;
    }
}

void NoiseSection::renderGenerated (Generated type) noexcept
{
    // One block more than segLen is rendered; the extra block is the continuation from which the
    // next segment fades in.
    const int n = bs + segLen;
    double* g = gradient.data();
    const auto& v0 = voices[0];

    if (v0.readPosition == 0)
    {
        for (int i = 0; i < n; i += 64)
        {
            uint64_t signs = 0;
            for (int b = 0; b < 64 && i + b < n; ++b)
                signs |= (nextSample() > 0.5 ? uint64_t{1} : uint64_t{0}) << b;
            randomSigns[static_cast<size_t> (i / 64)] = signs;
        }
        x = limit (x);

        // Keep 17 blocks of history, shifted by one sample less than a
        // segment, so each voice repeats the last sample it played.
        std::memmove (g, g + segLen - 1, sizeof (double) * static_cast<size_t> (historyBlocks * bs));
        // Taken before the new segment overwrites this place: it is how the old noise would have
        // gone on.
        std::copy (g + (historyBlocks - 1) * bs, g + historyBlocks * bs, tail.begin());

        // The new segment starts behind 16 blocks of history. After a clear that history is zeros,
        // so voice 0 reads 16 silent blocks before it reaches new noise, and voice v reads 16 - v.
        double* segment = g + (historyBlocks - 1) * bs;
        if (type == Generated::perlin)
            renderBufferedNoise (segment, n);
        else
            renderGradientNoise (segment, n);
        double peak = 0.0;
        for (int j = 0; j < n; ++j)
            peak = std::max (peak, std::abs (segment[j]));
        // Scales the segment to a peak of 1. An all-zero segment is left alone, since dividing by
        // 0 would fill it with NaN.
        if (peak > 0.0)
            for (int j = 0; j < n; ++j)
                segment[j] /= peak;

        for (int j = 0; j < bs; ++j)
        {
            // t runs from 0 to 1 - 1 / bs: the first sample is all old noise and joins the history
            // before it, and the sample after this block is all new.
            const double t = static_cast<double> (j) / static_cast<double> (bs);
            segment[j] = (1.0 - t) * tail[static_cast<size_t> (j)] + t * segment[j];
        }
    }

    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        if (voice.active != 0)
        {
            double* out = type == Generated::perlin ? voice.perlin.data() : voice.fbm.data();
            const double* in = g + voice.readPosition;
            for (int i = 0; i < bs; ++i)
                out[i] = in[i] * generatedLevel;
        }
        // Readers of inactive voices move on too, which keeps voice v exactly v blocks from voice
        // 0. Each wraps back to v * bs after segLen samples; as segLen is a whole number of
        // blocks, voice 0 returns to exactly 0 and triggers the next segment.
        voice.readPosition += bs;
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
        // pi cancels out and leaves cutoff / fs. At 44.1 kHz a cutoff of 18000 Hz gives 0.408,
        // whose tangent of about 0.4325 puts the analogue corner near 19070 Hz; low cutoffs stay
        // almost where they are.
        double arg = static_cast<double> (cutoff) * pi * static_cast<double> (reciprocal) * (1.0 / pi);
        arg = std::clamp (arg, 1e-9, 1.5);
        const double w = 2.0 * pi * static_cast<double> (fs) * std::tan (arg);
        const double b = 1.0 / (w * w);
        const double a = 1.0 / (w * std::max (1e-3, static_cast<double> (q)));
        Biquad k;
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
        // The prototype is 1 / (b s^2 + a s + 1), with b s^2 on top for the high-pass, multiplied
        // through by c2 (1 + z^-1)^2. The low-pass has gain 1 at 0 Hz and the high-pass gain 1 at
        // Nyquist.
        const double a0 = b + a * c + c2;
        k.a1 = 2.0 * (c2 - b) / a0;
        k.a2 = (b - a * c + c2) / a0;
        k.b0 /= a0;
        k.b1 /= a0;
        k.b2 /= a0;
        return k;
    };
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

    const auto cutoff = [] (float shared, float m)
    {
        if (m == 0.0f)
            return shared;
        // Starts from the shared knob value, not from the voice's last cutoff, so modulation does
        // not pile up from block to block. A sum of 12 turns 1000 Hz into about 2000 Hz before the
        // clamp.
        const float f = static_cast<float> (std::pow (semitoneRatio, static_cast<double> (m)) * shared);
        return f == f ? std::clamp (f, minCutoff, maxCutoff) : shared;
    };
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
    // While a sum is nonzero the coefficients are computed every block. When modulation ends,
    // changed catches the step back to the knob's value; with neither, the coefficients already
    // stored stay valid.
    const bool modulated = m3 != 0.0f || m4 != 0.0f || m5 != 0.0f || m6 != 0.0f;
    const bool changed =
        lp != voice.lowpassCutoff || hp != voice.highpassCutoff || lpq != voice.lowpassRes || hpq != voice.highpassRes;
    voice.lowpassCutoff = lp;
    voice.highpassCutoff = hp;
    voice.lowpassRes = lpq;
    voice.highpassRes = hpq;
    if (modulated || changed)
        computeFilterCoefficients (voice);
}

void NoiseSection::renderOutput (Voice& voice) noexcept
{
    updateModulatedFilters (voice);

    // Types without a generator run the filters on this zero-filled buffer, so the filter states
    // ring out instead of stopping dead.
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
    // With levelScale 1, pink at 96 kHz gets 1 / 1.1 x 1.4, about 1.27.
    const float gain = static_cast<float> (static_cast<double> (levelScale) / divisor) * sampleRateFactor;
    // A level sum of -1 mutes the voice, 0 leaves it as it is and 1 doubles it. The factor is
    // applied after the filters, so it does not disturb their states.
    const float level = 1.0f + voice.sums[0];

    auto& lp = voice.lowpassState;
    auto& hp = voice.highpassState;
    float* out = voice.outputBuffer.data();
    for (int n = 0; n < bs; ++n)
    {
        const double low = biquad (voice.lowpass, source[n], lp.x1, lp.x2, lp.y1, lp.y2);
        const double high = biquad (voice.highpass, low, hp.x1, hp.x2, hp.y1, hp.y2);
        out[n] = static_cast<float> (high) * gain * level;
    }
}

// ---------------------------------------------------------------------------
// Read-outs

const OutputPort* NoiseSection::outputPort (int voice) const noexcept
{
    // Unlike getOutput this takes no user, so looking at a port does not make process render.
    return validVoice (voice) ? &voices[static_cast<size_t> (voice)].output : nullptr;
}

int32_t NoiseSection::getNoiseType (int voice) const noexcept
{
    return validVoice (voice) ? voices[static_cast<size_t> (voice)].code : 0;
}

float NoiseSection::getLowpassCutoff (int voice) const noexcept
{
    // The cutoff in use, with modulation as of the voice's last rendered block, which can differ
    // from the knob's value.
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
