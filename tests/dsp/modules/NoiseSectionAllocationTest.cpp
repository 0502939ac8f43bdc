#include "dsp/modules/NoiseSection.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int blockLength = 44;

int32_t segmentAt (double rate)
{
    return static_cast<int32_t> (std::trunc (static_cast<float> (rate) / blockLength)) * blockLength;
}

// An oversampling change makes the engine set a new rate on the audio
// thread; the noise section must then only re-initialise.
TEST (NoiseSectionAllocation, RateChangesUpToTheLargestRateAllocateNothing)
{
    NoiseSection noise;
    noise.prepare (44100.0, blockLength);
    auto* out = noise.getOutput (NoiseSection::noiseOutput, 0);
    for (int v = 0; v < NoiseSection::numVoices; ++v)
    {
        noise.setNoiseType (v % 2 == 0 ? NoiseSection::perlinCode : NoiseSection::fbmCode, v);
        noise.setVoiceActive (v, true);
    }
    noise.setNoiseType (NoiseSection::pinkCode, 3);

    const double rates[] = {88200.0, 176400.0, 384000.0 * 4.0, 48000.0, 96000.0 * 4.0, 44100.0};
    constexpr int numRates = 6;
    int32_t segments[numRates] = {};
    size_t gradientSizes[numRates] = {};
    bool finite[numRates] = {};
    long allocations = 0;
    {
        // Nothing inside this scope may allocate but the code under test.
        AllocationCounter counter;
        for (int i = 0; i < numRates; ++i)
        {
            noise.setSampleRate (rates[i]);
            segments[i] = noise.getSegmentLength();
            gradientSizes[i] = noise.getGradientBufferSize();
            for (int b = 0; b < 4; ++b)
                noise.process();
            finite[i] = std::isfinite (out->data[blockLength - 1]);
        }
        allocations = counter.getCount();
    }
    EXPECT_EQ (allocations, 0);
    for (int i = 0; i < numRates; ++i)
    {
        SCOPED_TRACE (rates[i]);
        EXPECT_EQ (segments[i], segmentAt (rates[i]));
        EXPECT_EQ (gradientSizes[i], static_cast<size_t> (17 * blockLength + segmentAt (rates[i])));
        EXPECT_TRUE (finite[i]);
    }
}

TEST (NoiseSectionAllocation, PrepareSizesForTheLargestRate)
{
    NoiseSection noise;
    noise.prepare (48000.0, blockLength);
    EXPECT_EQ (noise.getSegmentLength(), segmentAt (48000.0));
    EXPECT_GE (noise.getGradientBufferCapacity(), static_cast<size_t> (17 * blockLength + segmentAt (1536000.0)));
}

TEST (NoiseSectionAllocation, ARateBeyondThePreparedOneShortensTheSegmentInstead)
{
    NoiseSection noise;
    noise.prepare (44100.0, blockLength, 96000.0);
    auto* out = noise.getOutput (NoiseSection::noiseOutput, 5);
    noise.setNoiseType (NoiseSection::perlinCode, 5);
    noise.setVoiceActive (5, true);

    AllocationCounter counter;
    noise.setSampleRate (192000.0);
    const int32_t segment = noise.getSegmentLength();
    const float rate = noise.getSampleRate();
    double peak = 0.0;
    // Beyond one (shortened) segment, so the readers wrap at least once.
    for (int b = 0; b < 2 * segmentAt (96000.0) / blockLength; ++b)
    {
        noise.process();
        for (int n = 0; n < blockLength; ++n)
        {
            ASSERT_TRUE (std::isfinite (out->data[n]));
            peak = std::max (peak, std::abs (static_cast<double> (out->data[n])));
        }
        const int32_t pos = noise.getReadPosition (15);
        ASSERT_LE (static_cast<size_t> (pos + blockLength), noise.getGradientBufferSize());
    }
    const long allocations = counter.getCount();
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (peak, 0.1); // still renders noise
    EXPECT_EQ (segment, segmentAt (96000.0));
    EXPECT_EQ (rate, 192000.0f);
}

// The engine prepares for four times its rate and the processor reserves
// four times the host's: a later, higher host rate grows the buffers once,
// off the audio thread, and every rate up to it then allocates nothing and
// keeps its full segment.
TEST (NoiseSectionAllocation, ReservingGrowsTheBuffersOnceAndRatesWithinItAllocateNothing)
{
    NoiseSection noise;
    noise.prepare (44100.0, blockLength, 4.0 * 44100.0);
    EXPECT_EQ (noise.getGradientBufferCapacity(), static_cast<size_t> (17 * blockLength + segmentAt (176400.0)));
    auto* out = noise.getOutput (NoiseSection::noiseOutput, 2);
    noise.setNoiseType (NoiseSection::fbmCode, 2);
    noise.setVoiceActive (2, true);

    noise.reserve (4.0 * 96000.0);
    const size_t grown = noise.getGradientBufferCapacity();
    EXPECT_EQ (grown, static_cast<size_t> (17 * blockLength + segmentAt (384000.0)));
    EXPECT_EQ (noise.getSegmentLength(), segmentAt (44100.0));

    const double rates[] = {384000.0, 96000.0, 192000.0, 48000.0};
    int32_t segments[4] = {};
    bool finite = true;
    long allocations = 0;
    {
        AllocationCounter counter;
        noise.reserve (176400.0); // already held: nothing happens
        for (int i = 0; i < 4; ++i)
        {
            noise.setSampleRate (rates[i]);
            segments[i] = noise.getSegmentLength();
            for (int b = 0; b < 4; ++b)
                noise.process();
            finite = finite && std::isfinite (out->data[blockLength - 1]);
        }
        allocations = counter.getCount();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (noise.getGradientBufferCapacity(), grown);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (segments[i], segmentAt (rates[i])) << rates[i];
    EXPECT_TRUE (finite);
}
} // namespace
