/*
 * Checks that a renderer which pulls 44-sample chunks from a source gives the same stream however
 * the caller cuts it into blocks, and that its DC blocker, gain glide, mono mix and unprepared
 * state behave as expected. Small fake sources take the engine's place and record or count the
 * chunks asked of them. Runs can be compared sample for sample because renderStream seeds the
 * random generator again and starts from a new renderer each time.
 */
#include "engine/ChunkedRenderer.h"

#include "platform/WinRandom.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int chunk = 44;
constexpr double rate = 44100.0;

// A stand-in engine: seeded noise plus a level that each event changes, and
// a record of the chunk in which each event (in stream time) was taken.
struct EventSource : ChunkedRenderer::Source
{
    std::vector<long> eventTimes; // ascending, in stream samples
    std::vector<long> takenInChunk;
    long blockStart = 0;
    long chunksRendered = 0;
    size_t next = 0;
    double level = 0.0;

    // chunkStart is relative to the current block, so blockStart has to be added to get the stream
    // position. Chunks must follow each other without gap or overlap: the third starts at sample
    // 88 whatever the block size.
    void renderEngineChunk (int32_t chunkStart, double* left, double* right) noexcept override
    {
        EXPECT_EQ (blockStart + chunkStart, chunksRendered * chunk);
        // A loop, since several events may be due at once: both events at 100 are taken by the
        // chunk that starts at 132.
        while (next < eventTimes.size() && eventTimes[next] <= blockStart + chunkStart)
        {
            takenInChunk.push_back (chunksRendered);
            level += 0.1;
            ++next;
        }
        for (int i = 0; i < chunk; ++i)
        {
            // Both channels draw from one generator in turn, so a chunk too many or too few would
            // shift all later noise. The level enters with opposite signs, which makes swapped
            // channels visible.
            left[i] = level + platform::rand() / 32767.0 - 0.5;
            right[i] = -level + platform::rand() / 32767.0 - 0.5;
        }
        ++chunksRendered;
    }
};

struct Rendered
{
    std::vector<double> left, right;
    std::vector<long> takenInChunk;
};

// Renders `total` samples cut into blocks by `nextBlock`.
template <typename NextBlock> Rendered renderStream (long total, NextBlock nextBlock, float targetGain = 1.0f)
{
    platform::srand (1234);
    ChunkedRenderer renderer;
    renderer.prepare (rate, chunk);
    EventSource source;
    source.eventTimes = {0, 10, 43, 44, 45, 100, 100, 131, 132, 133, 500, 1000, 1001, 2047};

    Rendered out;
    out.left.assign (static_cast<size_t> (total), 0.0);
    out.right.assign (static_cast<size_t> (total), 0.0);
    for (long pos = 0; pos < total;)
    {
        // The last block is cut to what is left of the stream. A size of 0 is passed on to the
        // renderer and leaves pos where it is, so nextBlock must return something above 0 sooner
        // or later.
        const int n = static_cast<int> (std::min<long> (nextBlock(), total - pos));
        source.blockStart = pos;
        renderer.render (source, out.left.data() + pos, out.right.data() + pos, n, targetGain);
        pos += n;
    }
    out.takenInChunk = source.takenInChunk;
    return out;
}

TEST (ChunkedRenderer, OutputDoesNotDependOnHowTheStreamIsCutIntoBlocks)
{
    constexpr long total = 3000;
    const auto reference = renderStream (total, [] { return 1; });

    // Every event is taken by the first chunk that starts at or after it.
    ASSERT_EQ (reference.takenInChunk.size(), 14u);
    // The chunk is the event time divided by 44, rounded up: 43 and 44 give 1, 45 gives 2, 133
    // gives 4, and 2047 / 44 = 46.5 gives 47.
    const long expectedChunks[] = {0, 1, 1, 1, 2, 3, 3, 3, 3, 4, 12, 23, 23, 47};
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ (reference.takenInChunk[i], expectedChunks[i]) << "event " << i;

    // 44 matches the chunk, 7 is shorter than it, and 441 is ten chunks plus one sample, so the
    // carry-over changes from block to block.
    for (int blockSize : {44, 64, 441, 512, 7})
    {
        const auto r = renderStream (total, [blockSize] { return blockSize; });
        EXPECT_EQ (r.left, reference.left) << "blocks of " << blockSize;
        EXPECT_EQ (r.right, reference.right) << "blocks of " << blockSize;
        EXPECT_EQ (r.takenInChunk, reference.takenInChunk);
    }

    unsigned seed = 99;
    const auto randomBlocks =
        renderStream (total,
                      [&seed]
                      {
                          // Unsigned arithmetic wraps by definition, so the block sizes, 0 to 699,
                          // are the same on every run.
                          seed = seed * 1103515245u + 12345u;
                          return static_cast<int> ((seed >> 16) % 700); // 0 included: empty blocks render nothing
                      });
    EXPECT_EQ (randomBlocks.left, reference.left);
    EXPECT_EQ (randomBlocks.right, reference.right);
}

struct ConstantSource : ChunkedRenderer::Source
{
    double left = 1.0, right = 1.0;
    int chunks = 0;
    void renderEngineChunk (int32_t, double* l, double* r) noexcept override
    {
        for (int i = 0; i < chunk; ++i)
        {
            l[i] = left;
            r[i] = right;
        }
        ++chunks;
    }
};

TEST (ChunkedRenderer, ShortBlocksTakeTheCarryOverFirst)
{
    ChunkedRenderer renderer;
    renderer.prepare (rate, chunk);
    ConstantSource source;
    std::vector<double> l (100), r (100);
    renderer.render (source, l.data(), r.data(), 10);
    // One chunk of 44 covers the 10 samples asked for and leaves 34 waiting.
    EXPECT_EQ (source.chunks, 1);
    EXPECT_EQ (renderer.getAvailable(), 34);
    renderer.render (source, l.data(), r.data(), 100);
    EXPECT_EQ (source.chunks, 3); // 34 waiting + 88 new, of which 22 wait
    EXPECT_EQ (renderer.getAvailable(), 22);
    renderer.render (source, l.data(), r.data(), 0);
    EXPECT_EQ (renderer.getAvailable(), 22);
}

TEST (ChunkedRenderer, DcDecaysWithTheBlockersTimeConstant)
{
    for (double fs : {44100.0, 88200.0, 176400.0})
    {
        ChunkedRenderer renderer;
        renderer.prepare (fs, chunk);
        ConstantSource source;
        const int n = static_cast<int> (fs * 0.1);
        std::vector<double> l (static_cast<size_t> (n)), r (static_cast<size_t> (n));
        renderer.render (source, l.data(), r.data(), n);
        // A step through a one-pole high-pass: exp(-t / tau), tau = fs / (32 ln 10) samples, 13.57 ms.
        const double tau = 1.0 / (32.0 * std::log (10.0));
        int crossing = 0;
        // Finds the first sample at or below 1/e of the unit step. The buffer holds 0.1 s, more
        // than seven time constants, so the crossing lies well inside it; at 44.1 kHz it is
        // expected near sample 598.
        while (crossing < n && l[static_cast<size_t> (crossing)] > std::exp (-1.0))
            ++crossing;
        EXPECT_NEAR (crossing / fs, tau, 2.0 / fs) << fs;
        EXPECT_NEAR (tau * 1000.0, 13.6, 0.05);
        // Corner: pole p = exp(-2 pi fc / fs) gives fc = 32 ln 10 / (2 pi), about 11.7 Hz.
        EXPECT_NEAR (-std::log (renderer.getDcPole()) * fs / (2.0 * M_PI), 11.73, 0.01);
    }
}

TEST (ChunkedRenderer, GainGlidesWithA70msTimeConstant)
{
    ChunkedRenderer renderer;
    renderer.prepare (rate, chunk);
    struct Silence : ChunkedRenderer::Source
    {
        void renderEngineChunk (int32_t, double* l, double* r) noexcept override
        {
            for (int i = 0; i < chunk; ++i)
                l[i] = r[i] = 0.0;
        }
    } silence;
    const int n = static_cast<int> (0.07 * rate); // one time constant
    std::vector<double> l (static_cast<size_t> (n)), r (static_cast<size_t> (n));
    // The glide must not depend on block boundaries, so it runs in blocks of 100 with a shorter
    // last one. From 1.0 towards 0.5 the gain should then stand at about 0.684.
    for (int done = 0; done < n; done += 100)
        renderer.render (silence, l.data(), r.data(), std::min (100, n - done), 0.5f);
    EXPECT_NEAR (renderer.getGain(), 0.5 + 0.5 * std::exp (-1.0), 1e-4);
}

TEST (ChunkedRenderer, GainScalesBothChannelsAlike)
{
    ChunkedRenderer renderer;
    renderer.prepare (rate, chunk);
    ConstantSource source;
    source.left = 0.0;
    source.right = 0.0;
    std::vector<double> l (441), r (441);
    // Silence moves the gain while the DC blocker stays at rest. 441 samples take 11 chunks, or
    // 484 samples, so 43 silent ones are still waiting and come out first in the next render.
    renderer.render (source, l.data(), r.data(), 441, 0.25f); // glide part-way with silence
    source.left = 1.0;
    source.right = -1.0;
    renderer.render (source, l.data(), r.data(), 441, 0.25f);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_EQ (l[i], -r[i]) << i;
}

TEST (ChunkedRenderer, MonoIsTheAverageOfBothSides)
{
    ChunkedRenderer stereo, mono;
    stereo.prepare (rate, chunk);
    mono.prepare (rate, chunk);
    ConstantSource source;
    source.left = 0.0;
    source.right = 0.8; // a hard-right sound must not vanish from a mono bus
    std::vector<double> l (300), r (300), m (300);
    stereo.render (source, l.data(), r.data(), 300);
    // A null right pointer selects the mono mix. Each renderer has its own filter and gain state,
    // so the two runs do not disturb each other.
    mono.render (source, m.data(), nullptr, 300);
    for (size_t i = 0; i < m.size(); ++i)
        ASSERT_NEAR (m[i], 0.5 * (l[i] + r[i]), 1e-12) << i;
    EXPECT_GT (m[0], 0.3);
}

TEST (ChunkedRenderer, RenderingAndRateChangesDoNotAllocate)
{
    ChunkedRenderer renderer;
    renderer.prepare (rate, chunk);
    ConstantSource source;
    std::vector<double> l (512), r (512);
    // Opened after the vectors are made, since their allocations would be counted too.
    AllocationCounter counter;
    renderer.render (source, l.data(), r.data(), 512);
    renderer.setSampleRate (88200.0);
    renderer.render (source, l.data(), nullptr, 77);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (ChunkedRenderer, UnpreparedOrFreedRendersSilence)
{
    ChunkedRenderer renderer;
    ConstantSource source;
    // Filled with 9.0 so that the check for 0.0 shows the renderer wrote silence and did not just
    // leave the buffers alone.
    std::vector<double> l (50, 9.0), r (50, 9.0);
    renderer.render (source, l.data(), r.data(), 50);
    EXPECT_EQ (source.chunks, 0);
    EXPECT_EQ (l[49], 0.0);
    renderer.prepare (rate, chunk);
    renderer.freeBuffers();
    renderer.render (source, l.data(), r.data(), 50);
    EXPECT_EQ (source.chunks, 0);
}
} // namespace
