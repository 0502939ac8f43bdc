/*
 * Two identically configured filter sections get the same random signal, one through a call for
 * each sample and the other through a call for each chunk. Their outputs and smoother readings are
 * then compared with exact equality. Neither section is reset between chunks, so a state that
 * drifts in one chunk can also show up in a later one. Each parameter case picks a model, a mode
 * and the kind of targets fed in.
 */
#include "dsp/filters/FilterSection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <vector>

// The chunk call is the per-sample call with the targets set before each
// sample: same outputs bit for bit, same smoother states after.
namespace
{
struct FilterChunkCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the list and hold
    // only letters, digits and underscores.
    const char* name;
    int model;
    int mode;
    bool movingTargets;
    // Takes effect only together with movingTargets, since a steady case passes no target arrays
    // at all.
    bool badTargets; // NaN and infinite targets, which the setters ignore
};

class FilterSectionChunk : public testing::TestWithParam<FilterChunkCase>
{
};
} // namespace

TEST_P (FilterSectionChunk, MatchesPerSampleCallsBitForBit)
{
    const auto& c = GetParam();
    FilterSection perSample, chunked;
    // Both sections get the same calls in the same order, so a later difference can only come from
    // how they are driven.
    for (auto* s : {&perSample, &chunked})
    {
        s->prepare ({88200.0, 44, 1});
        s->setFilterModel (c.model);
        s->setFilterMode (c.mode);
        s->setCutoff (800.0f);
        s->setResonance (0.8f);
        s->reset();
    }

    std::mt19937 rng (7);
    std::uniform_real_distribution<double> signal (-3.0, 3.0);
    std::uniform_real_distribution<float> cutoff (20.0f, 20000.0f), resonance (0.5f, 1.0f);
    for (int chunk = 0; chunk < 20; ++chunk)
    {
        // Chunks 4, 9, 14 and 19 are 7 samples long and the rest 44, which also checks that state
        // carries over when the length changes.
        const int n = chunk % 5 == 4 ? 7 : 44;
        std::vector<double> expected ((size_t)n), got ((size_t)n);
        std::vector<float> cutoffs ((size_t)n), resonances ((size_t)n);
        for (int i = 0; i < n; ++i)
        {
            // Processing is in place, so both buffers start as copies of the same input.
            expected[(size_t)i] = got[(size_t)i] = signal (rng);
            cutoffs[(size_t)i] = cutoff (rng);
            resonances[(size_t)i] = resonance (rng);
            // Overwrites indices 1, 4, 7 and so on after the draws, so the random sequence is the
            // same with or without bad targets.
            if (c.badTargets && i % 3 == 1)
            {
                cutoffs[(size_t)i] = std::numeric_limits<float>::quiet_NaN();
                resonances[(size_t)i] = std::numeric_limits<float>::infinity();
            }
        }
        for (int i = 0; i < n; ++i)
        {
            if (c.movingTargets)
            {
                perSample.setCutoff (cutoffs[(size_t)i]);
                perSample.setResonance (resonances[(size_t)i]);
            }
            perSample.processSample (expected[(size_t)i]);
        }
        chunked.processChunk (got.data(), n, c.movingTargets ? cutoffs.data() : nullptr,
                              c.movingTargets ? resonances.data() : nullptr);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (got[(size_t)i], expected[(size_t)i]) << c.name << " chunk " << chunk << " sample " << i;

        const auto& a = perSample.getBlock();
        const auto& b = chunked.getBlock();
        // Exact comparison also catches a NaN that reached both sections alike, because NaN never
        // equals itself.
        EXPECT_EQ (a.getSmoothedCutoff(), b.getSmoothedCutoff()) << c.name;
        EXPECT_EQ (a.getSmoothedResonance(), b.getSmoothedResonance()) << c.name;
        EXPECT_EQ (a.getCutoffTarget(), b.getCutoffTarget()) << c.name;
        EXPECT_EQ (a.getResonanceTarget(), b.getResonanceTarget()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (
    ModelsAndModes, FilterSectionChunk,
    testing::Values (FilterChunkCase{"svLowpassSteady", R_527C::stateVariableModel, R_527C::lowPassMode, false, false},
                     FilterChunkCase{"svLowpassMoving", R_527C::stateVariableModel, R_527C::lowPassMode, true, false},
                     FilterChunkCase{"svNotchBadTargets", R_527C::stateVariableModel, R_527C::notchMode, true, true},
                     FilterChunkCase{"svHighpass", R_527C::stateVariableModel, R_527C::highPassMode, true, false},
                     FilterChunkCase{"ladderBandpass", R_527C::transistorLadderModel, R_527C::bandPassMode, true,
                                     false},
                     FilterChunkCase{"sallenKey", R_527C::sallenKeyModel, R_527C::lowPassMode, true, false}),
    [] (const testing::TestParamInfo<FilterChunkCase>& info) { return std::string (info.param.name); });
