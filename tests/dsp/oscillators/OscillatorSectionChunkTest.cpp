/*
 * Plays the same chunks through two OscillatorSection objects prepared alike, one a sample at a
 * time with processSample, the other with processChunk or with the split startRun, stepPhases and
 * finishRun. Both draw from one random generator, so it is seeded to the same value before either
 * of them plays a chunk. Waves and wrap marks are compared chunk by chunk, followed by the state
 * of the sections, which carries over into the next chunk. The last test calls processChunk on a
 * section that was never prepared.
 */
#include "dsp/oscillators/OscillatorSection.h"
#include "platform/WinRandom.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

// The chunk call must be the per-sample call, sample for sample and bit for
// bit, for the waves it is asked for, and must leave the section where the
// per-sample calls leave it.
namespace
{
struct ChunkCase
{
    const char* name;
    float hz;
    float width;
    uint32_t waves;
    int rate;
    std::vector<int> chunks; // lengths, played in turn
};

// What a section carries from one chunk to the next, as far as its getters show it. A difference
// here can appear before it is heard in the waves.
struct State
{
    std::array<double, OscillatorSection::numOscillators> phases{}, increments{}, offsets{};
    float jitter = 0.0f;
    bool wrapped = false;
};

State stateOf (const OscillatorSection& s)
{
    State st;
    for (int o = 0; o < OscillatorSection::numOscillators; ++o)
    {
        st.phases[(size_t)o] = s.getOscillator (o)->getPhase();
        st.increments[(size_t)o] = s.getOscillator (o)->getIncrement();
        st.offsets[(size_t)o] = s.getOscillator (o)->getSquareOffset();
    }
    st.jitter = s.getOscillator (OscillatorSection::sineOsc)->getJitterSmoother().getState();
    st.wrapped = s.isCycleWrapped();
    return st;
}

// Both sections prepared alike for a case.
void prepare (const ChunkCase& c, std::initializer_list<OscillatorSection*> sections)
{
    for (auto* s : sections)
    {
        s->prepare (c.rate);
        s->setVariant (2);
        s->setSquareWidth (c.width);
        s->setPhase (0.37f);
    }
}

using Waves = std::array<std::vector<double>, 4>;

// The four buffers stand in the order of the output arguments: sawtooth, triangle, sine, square.
// The fill value later tells which samples were written.
Waves wavesOf (int n, double fill)
{
    Waves w;
    for (auto& v : w)
        v.assign ((size_t)n, fill);
    return w;
}

void expectSameState (const OscillatorSection& expected, const OscillatorSection& got, const char* name)
{
    // Exact comparison without a tolerance: a rounding difference in a phase would otherwise grow
    // over the following chunks.
    const State a = stateOf (expected), b = stateOf (got);
    EXPECT_EQ (a.phases, b.phases) << name;
    EXPECT_EQ (a.increments, b.increments) << name;
    EXPECT_EQ (a.offsets, b.offsets) << name;
    EXPECT_EQ (a.jitter, b.jitter) << name;
    EXPECT_EQ (a.wrapped, b.wrapped) << name;
}

class OscillatorSectionChunk : public testing::TestWithParam<ChunkCase>
{
};

// Bits of the wave mask; a case joins them with |, and 0 asks for no wave at all.
constexpr uint32_t saw = OscillatorSection::sawtoothWave, sq = OscillatorSection::squareWave,
                   tri = OscillatorSection::triangleWave, sine = OscillatorSection::sineWave;
} // namespace

TEST_P (OscillatorSectionChunk, MatchesPerSampleCallsBitForBit)
{
    const auto& c = GetParam();
    OscillatorSection perSample, chunked;
    prepare (c, {&perSample, &chunked});

    int total = 0;
    for (const int n : c.chunks)
    {
        // processSample gives all four waves whatever the mask says, so expected is always
        // complete.
        auto expected = wavesOf (n, 0.0);
        auto got = wavesOf (n, -7.0); // untouched where not asked for
        std::vector<bool> expectedWrap ((size_t)n);
        // processChunk writes through a plain bool pointer, which a std::vector<bool> cannot give.
        // The array limits a case to chunks of 256 samples.
        bool gotWrap[256]{};

        // The seed moves on with the samples played, so each chunk gets its own draws: the chunks
        // 43, 43, 1, 200 use 99, 142, 185 and 186.
        platform::srand (99u + (uint32_t)total);
        for (int i = 0; i < n; ++i)
        {
            perSample.processSample (c.hz, expected[0][(size_t)i], expected[1][(size_t)i], expected[2][(size_t)i],
                                     expected[3][(size_t)i]);
            // Taken after every sample, so that each mark belongs to the sample that set it.
            expectedWrap[(size_t)i] = perSample.takeCycleWrapped();
        }
        // Without seeding again the chunk call would go on where the per-sample calls stopped, and
        // its jitter would differ.
        platform::srand (99u + (uint32_t)total);
        chunked.processChunk (c.hz, c.waves, n, got[0].data(), got[1].data(), got[2].data(), got[3].data(), gotWrap);

        // Follows the order of the output arguments, where the square comes last, so that bits[w]
        // belongs to got[w].
        const uint32_t bits[4] = {saw, tri, sine, sq};
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (gotWrap[i], expectedWrap[(size_t)i]) << c.name << " sample " << total + i;
            for (int w = 0; w < 4; ++w)
            {
                if ((c.waves & bits[w]) != 0)
                    ASSERT_EQ (got[w][(size_t)i], expected[w][(size_t)i])
                        << c.name << " wave " << w << " sample " << total + i;
                else
                    ASSERT_EQ (got[w][(size_t)i], -7.0) << c.name << " wrote wave " << w;
            }
        }
        total += n;

        // Checked after each chunk and with any mask: a section asked for no wave must still move
        // its phases and jitter on.
        expectSameState (perSample, chunked, c.name);
    }
}

// The same chunk split around its phase step (startRun, stepPhases,
// finishRun), and the last sample's four waves held for later: what the
// per-sample call made there, all four, whichever were asked for.
TEST_P (OscillatorSectionChunk, SplitRunMatchesPerSampleCallsAndHoldsTheLastSample)
{
    const auto& c = GetParam();
    OscillatorSection perSample, split;
    prepare (c, {&perSample, &split});

    int total = 0;
    for (const int n : c.chunks)
    {
        auto expected = wavesOf (n, 0.0);
        auto got = wavesOf (n, -7.0);
        uint64_t expectedWraps = 0;
        platform::srand (99u + (uint32_t)total);
        for (int i = 0; i < n; ++i)
        {
            perSample.processSample (c.hz, expected[0][(size_t)i], expected[1][(size_t)i], expected[2][(size_t)i],
                                     expected[3][(size_t)i]);
            // The mark has to be taken first in this condition, so that it is taken for samples
            // past 63 too. The limit keeps the shift within the 64 bits of the mask, where bit i
            // stands for sample i.
            if (perSample.takeCycleWrapped() && i < 64)
                expectedWraps |= 1ull << i;
        }

        platform::srand (99u + (uint32_t)total);
        // Comes after the seeding, and the generator is not seeded again for the chunk call below,
        // so a refused run must not have used up any draws.
        auto* run = split.startRun (c.hz, n);
        if (n > OscillatorSection::maxRun)
        {
            // Too long to split: nothing was done, the caller takes the chunk call.
            EXPECT_EQ (run, nullptr);
            bool wrapped[256]{};
            // Brings split forward by the same n samples, so that a further chunk would start
            // level with perSample.
            split.processChunk (c.hz, c.waves, n, got[0].data(), got[1].data(), got[2].data(), got[3].data(), wrapped);
            total += n;
            continue;
        }
        // Has to stop the test here, since the next line dereferences run.
        ASSERT_NE (run, nullptr);
        // The order is fixed: startRun sets up the run, stepPhases fills in its phases, and
        // finishRun reads the waves at them.
        OscillatorSection::stepPhases (*run);
        const uint64_t wraps = split.finishRun (c.waves, got[0].data(), got[1].data(), got[2].data(), got[3].data());
        EXPECT_EQ (wraps, expectedWraps) << c.name;

        const uint32_t bits[4] = {saw, tri, sine, sq};
        for (int i = 0; i < n; ++i)
            for (int w = 0; w < 4; ++w)
                ASSERT_EQ (got[w][(size_t)i], (c.waves & bits[w]) != 0 ? expected[w][(size_t)i] : -7.0)
                    << c.name << " wave " << w << " sample " << total + i;

        // Held waves ignore the mask: for triangleSine the sawtooth and square of the last sample
        // must be right too, though finishRun left their buffers alone. In its chunk of 10 that is
        // sample 9.
        double held[4]{};
        OscillatorSection::readHeld (split.holdRunEnd(), held[0], held[1], held[2], held[3]);
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ (held[w], expected[w][(size_t)(n - 1)]) << c.name << " held wave " << w;
        total += n;

        // Placed after holdRunEnd, so it also shows that holding the last sample leaves the
        // section where it was.
        expectSameState (perSample, split, c.name);
    }
}

// Some cases leave the usual range on purpose: widths of -0.3 and 1.4, 0 Hz, and 30000 Hz at a
// rate of 44100, whose half is 22050. Both ways of playing must treat them alike. The names become
// test names, so they hold only letters and digits.
INSTANTIATE_TEST_SUITE_P (
    MasksRatesAndLengths, OscillatorSectionChunk,
    testing::Values (ChunkCase{"all", 440.0f, 0.3f, OscillatorSection::allWaves, 44100, {43, 43, 1, 200}},
                     ChunkCase{"sawOnly", 2000.0f, 0.1f, saw, 88200, {43, 64, 65}},
                     ChunkCase{"squareOnly", 1234.5f, 0.7f, sq, 88200, {43, 43}},
                     ChunkCase{"triangleSine", 97.0f, 0.5f, tri | sine, 176400, {43, 10, 43}},
                     ChunkCase{"none", 16000.0f, 0.2f, 0u, 44100, {43, 43, 43}},
                     ChunkCase{"aboveTheTop", 30000.0f, 1.4f, saw | sq, 44100, {43}},
                     ChunkCase{"belowTheFloor", 0.0f, -0.3f, sine | sq, 44100, {43, 43}},
                     // The voice oscillator's per-sample path: one sample at a time.
                     ChunkCase{
                         "singleSamples", 523.0f, 0.4f, saw | sine, 88200, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 43}}),
    [] (const testing::TestParamInfo<ChunkCase>& info) { return std::string (info.param.name); });

TEST (OscillatorSectionChunkUnprepared, RepeatsTheStoredOutputsLikeTheSampleCall)
{
    OscillatorSection section;
    double out[4][8];
    // Filled with 5.0 so that a call returning without writing would be noticed; the stored
    // outputs of a new section are 0.0.
    for (auto& row : out)
        for (auto& v : row)
            v = 5.0;
    bool wrapped[8]{};
    section.processChunk (440.0f, OscillatorSection::allWaves, 8, out[0], out[1], out[2], out[3], wrapped);
    for (auto& row : out)
        for (double v : row)
            EXPECT_EQ (v, 0.0);
    for (bool w : wrapped)
        EXPECT_FALSE (w);
}
