#include "dsp/modules/NoiseBiquadLanes.h"

#include "dsp/core/CpuFeatures.h"

#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

// The noise filters stepped side by side give, lane by lane, what the
// one-voice loop gives: the same samples bit for bit and the same states,
// whatever the other lanes carry, in every build of the step.
namespace
{
enum class Signal
{
    noise,   // +-1
    silence, // zeros after the first few chunks
    broken   // a NaN now and then: it must stay in its own lane
};

struct Lane
{
    double lowHz, lowQ, highHz, highQ;
    Signal signal;
    float gain, level;
};

// Seven voices: up to one full vector and one with a spare lane.
const std::array<Lane, 7> voiceCases{{
    {18000.0, 0.707, 10.0, 0.707, Signal::noise, 1.0f, 1.0f},
    {900.0, 4.0, 200.0, 2.5, Signal::noise, 0.3f, 1.7f},
    {5000.0, 0.5, 3000.0, 0.6, Signal::broken, 2.0f, 0.25f},
    {60.0, 12.0, 20.0, 0.707, Signal::silence, 1.0f, 1.0f},
    {12000.0, 1.1, 40.0, 8.0, Signal::noise, 0.001f, 3.0f},
    {300.0, 0.707, 299.0, 0.707, Signal::broken, 1.5f, 0.5f},
    {2000.0, 20.0, 1000.0, 20.0, Signal::noise, 1.0f, -1.0f},
}};

// Audio EQ cookbook low- and high-pass at 88.2 kHz: real noise filters.
void setStage (NoiseBiquadLanes::Stage& s, int lane, double hz, double q, bool high)
{
    const double w = 2.0 * M_PI * hz / 88200.0;
    const double alpha = std::sin (w) / (2.0 * q);
    const double cw = std::cos (w);
    const double a0 = 1.0 + alpha;
    const double edge = high ? (1.0 + cw) / 2.0 : (1.0 - cw) / 2.0;
    s.b0[lane] = edge / a0;
    s.b1[lane] = (high ? -2.0 : 2.0) * edge / a0;
    s.b2[lane] = edge / a0;
    s.a1[lane] = -2.0 * cw / a0;
    s.a2[lane] = (1.0 - alpha) / a0;
    s.x1[lane] = s.x2[lane] = s.y1[lane] = s.y2[lane] = 0.0;
}

double draw (Signal kind, std::mt19937& rng, int chunk, int i)
{
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    switch (kind)
    {
        case Signal::noise:
            return unit (rng);
        case Signal::silence:
            return chunk < 8 ? unit (rng) : 0.0;
        case Signal::broken:
            return chunk % 3 == 1 && i == 2 ? std::numeric_limits<double>::quiet_NaN() : unit (rng);
    }
    return 0.0;
}

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// The voices' filters and DC blocker, kept outside the lanes between chunks
// as the section keeps them; a voice takes whichever lane is free.
struct Voices
{
    NoiseBiquadLanes::Stage low{}, high{}; // lane j: voice j
    std::array<double, 7> dc{};
    std::vector<std::vector<double>> samples, source;
    std::vector<std::vector<float>> out;
    NoiseBiquadLanes filters;

    Voices()
        : samples (voiceCases.size(), std::vector<double> (64)), source (voiceCases.size(), std::vector<double> (64)),
          out (voiceCases.size(), std::vector<float> (64))
    {
        for (size_t j = 0; j < voiceCases.size(); ++j)
        {
            const Lane& l = voiceCases[j];
            setStage (low, static_cast<int> (j), l.lowHz, l.lowQ, false);
            setStage (high, static_cast<int> (j), l.highHz, l.highQ, true);
        }
    }

    static void copy (const NoiseBiquadLanes::Stage& from, int a, NoiseBiquadLanes::Stage& to, int b)
    {
        for (auto field : {&NoiseBiquadLanes::Stage::b0, &NoiseBiquadLanes::Stage::b1, &NoiseBiquadLanes::Stage::b2,
                           &NoiseBiquadLanes::Stage::a1, &NoiseBiquadLanes::Stage::a2, &NoiseBiquadLanes::Stage::x1,
                           &NoiseBiquadLanes::Stage::x2, &NoiseBiquadLanes::Stage::y1, &NoiseBiquadLanes::Stage::y2})
            (to.*field)[b] = (from.*field)[a];
    }

    // One chunk of the voices marked active, through the shelf or the output.
    void run (const std::vector<int>& active, int n, bool shelf, NoiseBiquadLanes::Path path)
    {
        constexpr double dcA = 0.9995, dcOneMinusA = 1.0 - dcA;
        filters.clear();
        for (const int v : active)
        {
            const int lane = filters.takeLane();
            copy (low, v, filters.first, lane);
            copy (high, v, filters.second, lane);
            filters.dc[lane] = dc[static_cast<size_t> (v)];
            filters.gain[lane] = voiceCases[static_cast<size_t> (v)].gain;
            filters.level[lane] = voiceCases[static_cast<size_t> (v)].level;
            filters.samples[lane] = samples[static_cast<size_t> (v)].data();
            filters.source[lane] = source[static_cast<size_t> (v)].data();
            filters.out[lane] = out[static_cast<size_t> (v)].data();
        }
        if (shelf)
            filters.runShelf (n, dcA, dcOneMinusA, path);
        else
            filters.runOutput (n, path);
        int lane = 0;
        for (const int v : active)
        {
            copy (filters.first, lane, low, v);
            copy (filters.second, lane, high, v);
            dc[static_cast<size_t> (v)] = filters.dc[lane];
            ++lane;
        }
    }
};

class NoiseBiquadLanesPath : public testing::TestWithParam<NoiseBiquadLanes::Path>
{
};

// Chunks of the engine's length and odd ones, so every run starts mid-state.
constexpr std::array<int, 6> chunkLengths{44, 44, 1, 7, 44, 63};

// Which voices sound in a chunk: all, none, one, and changing sets of every
// count, so that voices start and stop and move between lanes and vectors.
std::vector<int> activeIn (int chunk)
{
    const int count = chunk % 8; // 0 to 7 voices
    std::vector<int> active;
    for (int j = 0; j < static_cast<int> (voiceCases.size()); ++j)
        if ((j * 3 + chunk) % 7 < count)
            active.push_back (j);
    return active;
}

TEST_P (NoiseBiquadLanesPath, EachLaneIsTheOneVoiceLoopBitForBit)
{
    if (GetParam() == NoiseBiquadLanes::Path::avx2 && !CpuFeatures::hasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";

    Voices alone, side;
    std::mt19937 rng (20);
    for (int chunk = 0; chunk < 96; ++chunk)
    {
        const int n = chunkLengths[static_cast<size_t> (chunk) % chunkLengths.size()];
        const auto active = activeIn (chunk);
        for (size_t j = 0; j < voiceCases.size(); ++j)
            for (int i = 0; i < n; ++i)
            {
                alone.samples[j][(size_t)i] = side.samples[j][(size_t)i] = draw (voiceCases[j].signal, rng, chunk, i);
                alone.source[j][(size_t)i] = side.source[j][(size_t)i] = draw (voiceCases[j].signal, rng, chunk, i);
            }

        // The shelf stage uses the first biquad; the output both.
        const bool shelf = chunk % 3 == 0;
        alone.run (active, n, shelf, NoiseBiquadLanes::Path::scalar);
        side.run (active, n, shelf, GetParam());

        for (size_t j = 0; j < voiceCases.size(); ++j)
        {
            SCOPED_TRACE (testing::Message() << "voice " << j << " chunk " << chunk << " of " << active.size());
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (alone.samples[j][(size_t)i], side.samples[j][(size_t)i])) << "sample " << i;
                ASSERT_TRUE (sameBits (alone.out[j][(size_t)i], side.out[j][(size_t)i])) << "sample " << i;
            }
            for (auto stage : {&Voices::low, &Voices::high})
            {
                const auto& a = alone.*stage;
                const auto& b = side.*stage;
                ASSERT_TRUE (sameBits (a.x1[j], b.x1[j]) && sameBits (a.x2[j], b.x2[j]) &&
                             sameBits (a.y1[j], b.y1[j]) && sameBits (a.y2[j], b.y2[j]));
            }
            ASSERT_TRUE (sameBits (alone.dc[j], side.dc[j]));
        }
    }

    // Every voice ran; the broken ones went NaN, the clean ones beside them did not.
    for (size_t j = 0; j < voiceCases.size(); ++j)
    {
        EXPECT_NE (side.high.y1[j], 0.0) << "voice " << j;
        EXPECT_EQ (std::isnan (side.high.y1[j]), voiceCases[j].signal == Signal::broken) << "voice " << j;
    }
}

// The automatic path also takes a lane that runs alone (one voice) through its own loop.
INSTANTIATE_TEST_SUITE_P (Builds, NoiseBiquadLanesPath,
                          testing::Values (NoiseBiquadLanes::Path::baseline, NoiseBiquadLanes::Path::avx2,
                                           NoiseBiquadLanes::Path::automatic),
                          [] (const testing::TestParamInfo<NoiseBiquadLanes::Path>& info)
                          {
                              switch (info.param)
                              {
                                  case NoiseBiquadLanes::Path::avx2:
                                      return "avx2";
                                  case NoiseBiquadLanes::Path::automatic:
                                      return "automatic";
                                  default:
                                      return "baseline";
                              }
                          });
} // namespace
