/*
 * Renders a long run of gradient noise in one go, scales it to a peak of 1 and blends its start
 * into the run before it. render draws the random signs first, because gradientNoise reads them as
 * its lattice, then moves old samples into the history and writes new ones behind them. The
 * buffers must have been allocated for at least the segment length passed in, as nothing here
 * checks it.
 */
#include "dsp/modules/GradientNoiseSegment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float perlinCellsPerSecond = 400.0f;
constexpr float fbmCellsPerSecond = 200.0f;
constexpr int fbmOctaves = 5;
constexpr double fbmWeightSum = 1.9375; // 1 + 1/2 + 1/4 + 1/8 + 1/16
} // namespace

void GradientNoiseSegment::allocate (int32_t bs, int32_t capacitySegment)
{
    capacitySegLen = capacitySegment;
    // Rounds up to whole 64-bit words: 65 signs need two.
    randomSigns.assign (static_cast<size_t> (bs + capacitySegLen + 63) / 64, 0);
    gradient.assign (static_cast<size_t> (historyBlocks * bs + capacitySegLen), 0.0);
    tail.assign (static_cast<size_t> (bs), 0.0);
}

void GradientNoiseSegment::reset()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    capacitySegLen = 0;
    std::vector<uint64_t>().swap (randomSigns);
    std::vector<double>().swap (gradient);
    std::vector<double>().swap (tail);
}

// tail keeps its contents, since render refills it before reading it.
void GradientNoiseSegment::clear (int32_t bs, int32_t segLen) noexcept
{
    std::fill_n (randomSigns.begin(), (bs + segLen + 63) / 64, 0);
    std::fill_n (gradient.begin(), historyBlocks * bs + segLen, 0.0);
}

double GradientNoiseSegment::gradientNoise (double q, int64_t size) const noexcept
{
    const auto i0 = static_cast<int64_t> (q);
    const int64_t i1 = i0 + 1;
    const double f = q - static_cast<double> (i0);
    // Fade curve with zero slope at both ends, so neighbouring cells join smoothly: 0 at f = 0,
    // 0.5 at f = 0.5, 1 at f = 1.
    const double s = ((6.0 * f - 15.0) * f + 10.0) * f * f * f;
    const auto g = [this, size] (int64_t i)
    {
        // The modulo keeps i1 and the higher octaves within the signs drawn for this segment.
        const auto k = static_cast<uint64_t> (i % size);
        return ((randomSigns[k / 64] >> (k % 64)) & 1u) != 0 ? 1.0 : -1.0;
    };
    // Zero at each lattice point. Halfway between a + and a - sign it gives 0.5 * 0.5 + 0.5 * 0.5
    // = 0.5; between equal signs the halves cancel.
    return g (i1) * s * (q - static_cast<double> (i1)) + (1.0 - s) * g (i0) * f;
}

void GradientNoiseSegment::renderPerlin (double* out, int count, int64_t size, float fs) const noexcept
{
    // Samples per lattice cell: 120 at 48 kHz.
    const double spacing = static_cast<double> (fs / perlinCellsPerSecond);
    for (int j = 0; j < count; ++j)
        out[j] = gradientNoise (static_cast<double> (j) / spacing, size);
}

void GradientNoiseSegment::renderFbm (double* out, int count, int64_t size, float fs) const noexcept
{
    const double spacing = static_cast<double> (fs / fbmCellsPerSecond);
    for (int j = 0; j < count; ++j)
    {
        const double q = static_cast<double> (j) / spacing;
        double sum = 0.0, weight = 1.0, scale = 1.0;
        for (int k = 0; k < fbmOctaves; ++k)
        {
            sum += weight * gradientNoise (q * scale, size);
            weight *= 0.5;
            scale *= 2.0;
        }
        out[j] = sum / fbmWeightSum;
    }
}

void GradientNoiseSegment::render (Kind kind, NoiseGenerator& generator, int32_t bs, int32_t segLen, float fs) noexcept
{
    const int n = bs + segLen;
    const auto size = static_cast<int64_t> (bs + segLen);
    double* g = gradient.data();

    for (int i = 0; i < n; i += 64)
    {
        uint64_t signs = 0;
        for (int b = 0; b < 64 && i + b < n; ++b)
            signs |= (generator.next() > 0.5 ? uint64_t{1} : uint64_t{0}) << b;
        randomSigns[static_cast<size_t> (i / 64)] = signs;
    }
    generator.limit();

    // Keep 17 blocks of history, shifted by one sample less than a segment,
    // so each voice repeats the last sample it played.
    std::memmove (g, g + segLen - 1, sizeof (double) * static_cast<size_t> (historyBlocks * bs));
    // Saved now because the new segment is rendered over these samples. They are the extra block
    // that the previous render produced beyond segLen.
    std::copy (g + (historyBlocks - 1) * bs, g + historyBlocks * bs, tail.begin());

    double* segment = g + (historyBlocks - 1) * bs;
    if (kind == Kind::perlin)
        renderPerlin (segment, n, size, fs);
    else
        renderFbm (segment, n, size, fs);
    double peak = 0.0;
    for (int j = 0; j < n; ++j)
        peak = std::max (peak, std::abs (segment[j]));
    // Scaled before the crossfade, as the tail already has its final level. An all-zero segment is
    // left alone to avoid dividing by zero.
    if (peak > 0.0)
        for (int j = 0; j < n; ++j)
            segment[j] /= peak;

    for (int j = 0; j < bs; ++j)
    {
        // Starts at 0, so the first sample is purely the old tail; with bs = 4 the weights are 0,
        // 0.25, 0.5 and 0.75.
        const double t = static_cast<double> (j) / static_cast<double> (bs);
        segment[j] = (1.0 - t) * tail[static_cast<size_t> (j)] + t * segment[j];
    }
}
