#pragma once

#include "dsp/modules/NoiseGenerator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The Perlin and FBM noise of the noise section: about a second of gradient
// noise rendered at once into a segment, with 17 blocks of history in front
// of it so that voice v can read the segment v blocks behind voice 0. The
// gradients' signs come from the section's generator. allocate and reset run
// on the preparing thread; the rest allocates nothing.
class GradientNoiseSegment
{
public:
    enum class Kind
    {
        perlin,
        fbm
    };

    static constexpr int historyBlocks = 17;

    // Sizes the buffers for segments up to capacitySegment samples of
    // blockSize-sample blocks, zeroed.
    void allocate (int32_t blockSize, int32_t capacitySegment);
    void reset();

    // Zeroes the part of the buffers a segment of segLen samples uses.
    void clear (int32_t blockSize, int32_t segLen) noexcept;

    // Draws new signs from the generator and renders a new segment, joined
    // to the last one with a one-block crossfade. fs is the processing rate.
    void render (Kind kind, NoiseGenerator& generator, int32_t blockSize, int32_t segLen, float fs) noexcept;

    // History followed by the segment.
    const double* data() const noexcept { return gradient.data(); }
    int32_t capacity() const noexcept { return capacitySegLen; }
    std::size_t bufferCapacity() const noexcept { return gradient.size(); }

private:
    double gradientNoise (double q, int64_t size) const noexcept;
    void renderPerlin (double* out, int count, int64_t size, float fs) const noexcept;
    void renderFbm (double* out, int count, int64_t size, float fs) const noexcept;

    int32_t capacitySegLen = 0; // the longest segment the buffers hold

    // The gradients' signs, bs + segLen of them, one bit each: the random
    // values are only ever read as above or below 0.5.
    std::vector<uint64_t> randomSigns;
    std::vector<double> gradient; // 17 bs + segLen
    std::vector<double> tail;     // bs
};
