/*
 * Compares OscillatorPhaseLanes, which steps several phase runs together, with
 * OscillatorSection::stepPhases, which steps one run at a time. lanesOf builds the same lanes
 * whenever it gets the same case and seed, so one copy can go through the scalar step and a second
 * through add and step from an equal start. bind must come between building and stepping, since
 * each Run reads its draws and writes its phases through pointers into its own Lane. expectSame
 * then compares the phases and the state left for the next run. The AVX2 path joins in only where
 * the processor has it.
 */
#include "dsp/oscillators/OscillatorPhaseLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "platform/WinRandom.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

// Runs stepped side by side end, phase for phase, exactly where the scalar
// step leaves them: every lane count, runs of different lengths, increments
// large enough to wrap twice over, pending wrap marks, and every value the
// generator can draw.
namespace
{
using Path = OscillatorPhaseLanes::Path;
using Run = OscillatorSection::PhaseRun;
constexpr int maxRun = OscillatorSection::maxRun;

struct LanesCase
{
    const char* name;
    int runs;
    bool mixedLengths;
    double largestIncrement;
    float coefficient; // 0: one drawn per run
};

// run.draws and run.phases point nowhere useful until bind aims them at the two vectors here. The
// lane must then outlive its stepping, and neither vector may be resized in between.
struct Lane
{
    Run run;
    std::vector<int> draws;
    // Room for the longest run, filled with -1.0 so that a sample only one of the two steps wrote
    // shows as a difference.
    std::vector<double> phases = std::vector<double> (maxRun, -1.0);
};

std::vector<Lane> lanesOf (const LanesCase& c, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<Lane> lanes (static_cast<size_t> (c.runs));
    int next = 0; // draws count up through every value the generator gives
    for (size_t j = 0; j < lanes.size(); ++j)
    {
        auto& l = lanes[j];
        // Mixed lengths lie in 1..maxRun, so no run is empty and none overruns phases: lane 0 gets
        // 1 + 7 = 8 samples, lane 1 gets 1 + 36 = 37.
        l.run.n = c.mixedLengths ? 1 + static_cast<int> ((j * 29 + 7) % maxRun) : 43;
        // Lane 0 starts on phase 0 exactly, a value the random draw would hardly ever give.
        l.run.phase = j == 0 ? 0.0 : unit (rng);
        l.run.increment = static_cast<float> (unit (rng) * c.largestIncrement);
        l.run.coefficient = c.coefficient != 0.0f ? c.coefficient : static_cast<float> (0.9 + 0.1 * unit (rng));
        l.run.state = static_cast<float> ((unit (rng) - 0.5) * 0.01);
        // Marks lanes 1, 4, 7 and so on, so that marked and unmarked runs are stepped side by
        // side.
        l.run.wrapPending = j % 3 == 1;
        for (int i = 0; i < l.run.n; ++i)
        {
            l.draws.push_back (next);
            next = (next + 1) % (platform::randMax + 1);
        }
    }
    return lanes;
}

void bind (std::vector<Lane>& lanes)
{
    for (auto& l : lanes)
    {
        l.run.draws = l.draws.data();
        l.run.phases = l.phases.data();
    }
}

bool sameBits (double a, double b)
{
    // Comparing the bytes tells 0.0 from -0.0, which == would take as equal.
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// A differing sample ends this function only, so the caller still goes on to its next path or
// seed. Samples past a run's n are not compared.
void expectSame (const std::vector<Lane>& heard, const std::vector<Lane>& expected, const std::string& what)
{
    for (size_t j = 0; j < heard.size(); ++j)
    {
        const Run& h = heard[j].run;
        const Run& e = expected[j].run;
        for (int i = 0; i < e.n; ++i)
            ASSERT_TRUE (
                sameBits (heard[j].phases[static_cast<size_t> (i)], expected[j].phases[static_cast<size_t> (i)]))
                << what << ", run " << j << ", sample " << i;
        EXPECT_TRUE (sameBits (h.phase, e.phase)) << what << ", run " << j;
        EXPECT_EQ (h.state, e.state) << what << ", run " << j;
        EXPECT_EQ (h.wrapPending, e.wrapPending) << what << ", run " << j;
        EXPECT_EQ (h.wraps, e.wraps) << what << ", run " << j;
    }
}

class PhaseLanes : public ::testing::TestWithParam<LanesCase>
{
};

TEST_P (PhaseLanes, StepLikeTheScalarStep)
{
    const auto& c = GetParam();
    std::vector<Path> paths{Path::baseline};
    if (CpuFeatures::hasAvx2())
        paths.push_back (Path::avx2);
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        auto expected = lanesOf (c, seed);
        bind (expected);
        for (auto& l : expected)
            OscillatorSection::stepPhases (l.run);

        for (const Path path : paths)
        {
            // Built anew for each path, because stepping changes the runs; expected is stepped
            // once per seed and serves both paths.
            auto heard = lanesOf (c, seed);
            bind (heard);
            OscillatorPhaseLanes lanes;
            // add takes the path as well because it may step by itself: of 23 runs, 16 are stepped
            // while adding and the other 7 wait for the step call below.
            for (auto& l : heard)
                lanes.add (&l.run, path);
            lanes.step (path);
            EXPECT_EQ (lanes.getWaiting(), 0);
            expectSame (heard, expected,
                        std::string (c.name) + (path == Path::avx2 ? " avx2" : " baseline") + ", seed " +
                            std::to_string (seed));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    OscillatorPhaseLanes, PhaseLanes,
    ::testing::Values (LanesCase{"OneRun", 1, false, 0.05, 0.0f}, LanesCase{"TwoRuns", 2, false, 0.05, 0.0f},
                       LanesCase{"OddCount", 7, false, 0.2, 0.0f}, LanesCase{"FullLanes", 16, false, 0.05, 0.0f},
                       LanesCase{"MixedLengths", 13, true, 0.3, 0.0f},
                       // More than the lanes: the first sixteen step when the seventeenth comes.
                       LanesCase{"MoreThanTheLanes", 23, true, 0.1, 0.0f},
                       // Up to a whole cycle per sample: phases reach 2 and take the floor.
                       LanesCase{"WrapTwiceOver", 16, true, 1.0, 0.0f},
                       // A smoother that passes the jitter straight through.
                       LanesCase{"UnsmoothedJitter", 5, false, 0.9, 1.0e-30f},
                       // Every draw 0..randMax once across the lanes' runs.
                       LanesCase{"EveryDraw", 16, false, 0.02, 0.0f}),
    [] (const ::testing::TestParamInfo<LanesCase>& info) { return std::string (info.param.name); });

// The draws of EveryDraw above cover only 16 x 43 values; these cover all.
TEST (OscillatorPhaseLanes, JitterOfEveryDrawIsTheScalarJitter)
{
    constexpr int lanesPerStep = OscillatorPhaseLanes::maxLanes;
    std::vector<Path> paths{Path::baseline};
    if (CpuFeatures::hasAvx2())
        paths.push_back (Path::avx2);
    for (const Path path : paths)
        for (int first = 0; first <= platform::randMax; first += lanesPerStep * maxRun)
        {
            LanesCase c{"all", lanesPerStep, false, 0.5, 0.0f};
            // The seed stays the same from round to round, so the rounds differ only in their
            // draws.
            auto expected = lanesOf (c, 3);
            auto heard = lanesOf (c, 3);
            for (size_t j = 0; j < expected.size(); ++j)
            {
                expected[j].run.n = heard[j].run.n = maxRun;
                expected[j].draws.resize (maxRun);
                // Lane 0 takes the values from first on, lane 1 carries on at first + maxRun, and
                // so forth, so one round covers lanesPerStep x maxRun values in a row. Where the
                // last round runs past randMax, the remainder brings it back to 0.
                for (int i = 0; i < maxRun; ++i)
                    expected[j].draws[static_cast<size_t> (i)] =
                        (first + static_cast<int> (j) * maxRun + i) % (platform::randMax + 1);
                heard[j].draws = expected[j].draws;
            }
            // Binding has to wait until here, since the resize above may have moved the draws to
            // another buffer.
            bind (expected);
            bind (heard);
            for (auto& l : expected)
                OscillatorSection::stepPhases (l.run);
            OscillatorPhaseLanes lanes;
            for (auto& l : heard)
                lanes.add (&l.run, path);
            lanes.step (path);
            expectSame (heard, expected, "draws from " + std::to_string (first));
        }
}
} // namespace
