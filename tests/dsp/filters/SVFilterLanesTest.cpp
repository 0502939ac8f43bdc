#include "dsp/filters/SVFilterLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/filters/FilterSection.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <vector>

// Filters stepped side by side give, lane by lane, what each filter's own
// chunk call gives: the same samples bit for bit and the same state after,
// whatever the other lanes play, in every build of the step.
namespace
{
enum class Signal
{
    moderate, // +-3, the saturators inside the approximant's range
    loud,     // +-2000, well past it: the library tanh in some lanes
    silence,  // decays to the stored zeros
    broken    // NaN and infinite samples now and then: the states clear
};

enum class Targets
{
    fixed,  // none given: the coefficients settle and stand still
    moving, // a new cutoff and resonance every sample
    held    // given every sample, but the set ones (a held envelope), NaN now and then
};

struct Lane
{
    const char* name;
    int mode;
    Signal signal;
    Targets targets;
    float resonance; // model units; above 1 the loop has negative damping
};

// Seven lanes: a vector of settled and moving lanes together, and one of
// settled lanes with a spare lane.
const std::array<Lane, 7> lanes{{
    {"lowpassModerate", R_527C::lowPassMode, Signal::moderate, Targets::fixed, 0.8f},
    {"bandpassLoudMoving", R_527C::bandPassMode, Signal::loud, Targets::moving, 0.9f},
    {"highpassMoving", R_527C::highPassMode, Signal::moderate, Targets::moving, 0.6f},
    {"notchBroken", R_527C::notchMode, Signal::broken, Targets::moving, 0.7f},
    {"lowpassSilence", R_527C::lowPassMode, Signal::silence, Targets::fixed, 0.5f},
    {"lowpassSelfOscillating", R_527C::lowPassMode, Signal::loud, Targets::fixed, 1.6f},
    {"highpassBrokenHeld", R_527C::highPassMode, Signal::broken, Targets::held, 0.95f},
}};

float cutoffOf (int lane)
{
    return 1200.0f + 700.0f * (float)lane;
}

double draw (Signal kind, std::mt19937& rng, int chunk, int i)
{
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    switch (kind)
    {
        case Signal::moderate:
            return 3.0 * unit (rng);
        case Signal::loud:
            return 2000.0 * unit (rng);
        case Signal::silence:
            return chunk < 2 ? unit (rng) : 0.0;
        case Signal::broken:
            if (chunk % 4 == 1 && i == 5)
                return std::numeric_limits<double>::quiet_NaN();
            if (chunk % 4 == 3 && i == 9)
                return std::numeric_limits<double>::infinity();
            return 3.0 * unit (rng);
    }
    return 0.0;
}

class SVFilterLanesPath : public testing::TestWithParam<SVFilterLanes::Path>
{
};
} // namespace

TEST_P (SVFilterLanesPath, EachLaneIsItsFilterBitForBit)
{
    if (GetParam() == SVFilterLanes::Path::avx2 && !CpuFeatures::hasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";

    constexpr int numLanes = static_cast<int> (lanes.size());
    std::vector<std::unique_ptr<FilterSection>> alone, inLanes;
    for (int j = 0; j < numLanes; ++j)
        for (auto* list : {&alone, &inLanes})
        {
            auto s = std::make_unique<FilterSection>();
            s->prepare ({88200.0, 44, 1});
            s->setFilterModel (R_527C::stateVariableModel);
            s->setFilterMode (lanes[(size_t)j].mode);
            s->setCutoff (cutoffOf (j));
            s->setResonance (lanes[(size_t)j].resonance);
            s->reset();
            list->push_back (std::move (s));
        }

    auto batch = std::make_unique<SVFilterLanes>();
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> cutoff (20.0f, 30000.0f), resonance (0.5f, 1.2f);
    for (int chunk = 0; chunk < 24; ++chunk)
    {
        const int n = chunk % 5 == 4 ? 13 : SVFilterLanes::maxSamples;
        std::vector<std::vector<double>> expected ((size_t)numLanes), got ((size_t)numLanes);
        std::vector<std::vector<float>> cutoffs ((size_t)numLanes), resonances ((size_t)numLanes);
        batch->clear();
        for (int j = 0; j < numLanes; ++j)
        {
            const auto& lane = lanes[(size_t)j];
            const auto u = (size_t)j;
            for (int i = 0; i < n; ++i)
            {
                const double x = draw (lane.signal, rng, chunk, i);
                expected[u].push_back (x);
                const bool held = lane.targets == Targets::held;
                const bool gap = held && i % 7 == 3;
                cutoffs[u].push_back (gap    ? std::numeric_limits<float>::quiet_NaN()
                                      : held ? cutoffOf (j)
                                             : cutoff (rng));
                resonances[u].push_back (held ? lane.resonance : resonance (rng));
            }
            got[u] = expected[u];
            const bool given = lane.targets != Targets::fixed;
            const float* c = given ? cutoffs[u].data() : nullptr;
            const float* r = given ? resonances[u].data() : nullptr;
            alone[u]->processChunk (expected[u].data(), n, c, r);
            ASSERT_EQ (batch->takeLane(), j);
            inLanes[u]->getBlock().beginLanes (*batch, j, got[u].data(), n, c, r);
        }
        batch->run (n, GetParam());
        for (int j = 0; j < numLanes; ++j)
        {
            const auto u = (size_t)j;
            inLanes[u]->getBlock().endLanes (*batch, j, got[u].data(), n);
            for (int i = 0; i < n; ++i)
            {
                const double e = expected[u][(size_t)i], g = got[u][(size_t)i];
                // NaN never leaves the filter, so equal values (and equal zeros' signs) are the whole check.
                ASSERT_FALSE (std::isnan (g)) << lanes[u].name << " chunk " << chunk << " sample " << i;
                ASSERT_EQ (e, g) << lanes[u].name << " chunk " << chunk << " sample " << i;
                ASSERT_EQ (std::signbit (e), std::signbit (g)) << lanes[u].name << " chunk " << chunk;
            }
            const auto& a = alone[u]->getBlock();
            const auto& b = inLanes[u]->getBlock();
            const auto& sa = static_cast<const SVFilter&> (a.getActiveModel());
            const auto& sb = static_cast<const SVFilter&> (b.getActiveModel());
            EXPECT_EQ (sa.getIntegratorState1(), sb.getIntegratorState1()) << lanes[u].name;
            EXPECT_EQ (sa.getIntegratorState2(), sb.getIntegratorState2()) << lanes[u].name;
            EXPECT_EQ (sa.highpassOutput(), sb.highpassOutput()) << lanes[u].name;
            EXPECT_EQ (sa.getCutoff(), sb.getCutoff()) << lanes[u].name;
            EXPECT_EQ (a.getSmoothedCutoff(), b.getSmoothedCutoff()) << lanes[u].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Builds, SVFilterLanesPath,
                          testing::Values (SVFilterLanes::Path::baseline, SVFilterLanes::Path::avx2),
                          [] (const testing::TestParamInfo<SVFilterLanes::Path>& info)
                          { return info.param == SVFilterLanes::Path::avx2 ? "avx2" : "baseline"; });

TEST (SVFilterLanes, HandsOutEachLaneOnce)
{
    auto batch = std::make_unique<SVFilterLanes>();
    for (int j = 0; j < SVFilterLanes::maxLanes; ++j)
        ASSERT_EQ (batch->takeLane(), j);
    EXPECT_EQ (batch->takeLane(), -1);
    batch->clear();
    EXPECT_EQ (batch->takeLane(), 0);
}
