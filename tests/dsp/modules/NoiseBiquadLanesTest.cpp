#include "dsp/modules/NoiseBiquadLanes.h"

#include "dsp/filters/SVFilterLanes.h"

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
    silence, // zeros after the first chunk
    broken   // a NaN now and then: it must stay in its own lane
};

struct Lane
{
    double lowHz, lowQ, highHz, highQ;
    Signal signal;
    float gain, level;
};

// Seven lanes: one full vector and one with a spare lane.
const std::array<Lane, 7> lanes{{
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
            return chunk == 0 ? unit (rng) : 0.0;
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

struct LaneSet
{
    NoiseBiquadLanes lanes;
    std::vector<std::vector<double>> samples, source;
    std::vector<std::vector<float>> out;

    LaneSet()
        : samples (::lanes.size(), std::vector<double> (64)), source (::lanes.size(), std::vector<double> (64)),
          out (::lanes.size(), std::vector<float> (64))
    {
        for (size_t j = 0; j < ::lanes.size(); ++j)
        {
            const int lane = lanes.takeLane();
            const Lane& l = ::lanes[j];
            setStage (lanes.first, lane, l.lowHz, l.lowQ, false);
            setStage (lanes.second, lane, l.highHz, l.highQ, true);
            lanes.gain[lane] = l.gain;
            lanes.level[lane] = l.level;
            lanes.dc[lane] = 0.0;
            lanes.samples[lane] = samples[j].data();
            lanes.source[lane] = source[j].data();
            lanes.out[lane] = out[j].data();
        }
    }
};

class NoiseBiquadLanesPath : public testing::TestWithParam<NoiseBiquadLanes::Path>
{
};

// Chunks of the engine's length and odd ones, so every run starts mid-state.
constexpr std::array<int, 6> chunkLengths{44, 44, 1, 7, 44, 63};

TEST_P (NoiseBiquadLanesPath, EachLaneIsTheOneVoiceLoopBitForBit)
{
    if (GetParam() == NoiseBiquadLanes::Path::avx2 && !SVFilterLanes::hasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";

    LaneSet alone, side;
    std::mt19937 rng (20);
    constexpr double dcA = 0.9995, dcOneMinusA = 1.0 - dcA;
    for (int chunk = 0; chunk < 40; ++chunk)
    {
        const int n = chunkLengths[static_cast<size_t> (chunk) % chunkLengths.size()];
        for (size_t j = 0; j < lanes.size(); ++j)
            for (int i = 0; i < n; ++i)
            {
                alone.samples[j][(size_t)i] = side.samples[j][(size_t)i] = draw (lanes[j].signal, rng, chunk, i);
                alone.source[j][(size_t)i] = side.source[j][(size_t)i] = draw (lanes[j].signal, rng, chunk, i);
            }

        // The shelf stage uses the first biquad; run it on its own lanes.
        if (chunk % 2 == 0)
        {
            alone.lanes.runShelf (n, dcA, dcOneMinusA, NoiseBiquadLanes::Path::scalar);
            side.lanes.runShelf (n, dcA, dcOneMinusA, GetParam());
        }
        else
        {
            alone.lanes.runOutput (n, NoiseBiquadLanes::Path::scalar);
            side.lanes.runOutput (n, GetParam());
        }

        for (size_t j = 0; j < lanes.size(); ++j)
        {
            SCOPED_TRACE (testing::Message() << "lane " << j << " chunk " << chunk);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (alone.samples[j][(size_t)i], side.samples[j][(size_t)i])) << "sample " << i;
                ASSERT_TRUE (sameBits (alone.out[j][(size_t)i], side.out[j][(size_t)i])) << "sample " << i;
            }
            for (auto stage : {&NoiseBiquadLanes::first, &NoiseBiquadLanes::second})
            {
                const auto& a = alone.lanes.*stage;
                const auto& b = side.lanes.*stage;
                ASSERT_TRUE (sameBits (a.x1[j], b.x1[j]) && sameBits (a.x2[j], b.x2[j]) &&
                             sameBits (a.y1[j], b.y1[j]) && sameBits (a.y2[j], b.y2[j]));
            }
            ASSERT_TRUE (sameBits (alone.lanes.dc[j], side.lanes.dc[j]));
        }
    }

    // The broken lanes went NaN; the clean lanes beside them did not.
    for (size_t j = 0; j < lanes.size(); ++j)
        EXPECT_EQ (std::isnan (side.lanes.second.y1[j]), lanes[j].signal == Signal::broken) << "lane " << j;
}

INSTANTIATE_TEST_SUITE_P (Builds, NoiseBiquadLanesPath,
                          testing::Values (NoiseBiquadLanes::Path::baseline, NoiseBiquadLanes::Path::avx2),
                          [] (const testing::TestParamInfo<NoiseBiquadLanes::Path>& info)
                          { return info.param == NoiseBiquadLanes::Path::avx2 ? "avx2" : "baseline"; });
} // namespace
