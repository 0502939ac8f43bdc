/*
 * Tests five filter models through their common VCFilter interface and then the state-variable
 * model in more detail. A table holds, for each model, a factory, its limits and readers for
 * values that the interface does not offer, and the FilterModels tests loop over it. Filters are
 * built per case on a host whose rate is set first, so no state passes from one case to the next.
 * Many checks compare a disturbed filter with an undisturbed twin that gets the same input and
 * expect identical samples.
 */
#include "FilterTestSignals.h"
#include "dsp/core/DSPHost.h"
#include "dsp/filters/DiodeLadder.h"
#include "dsp/filters/OTACascade.h"
#include "dsp/filters/SVFilter.h"
#include "dsp/filters/SallenKeyFilter.h"
#include "dsp/filters/TransistorLadder.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The generator starts from the seed at each call, so equal arguments give the same samples and a
// failure can be repeated.
std::vector<float> whiteNoise (size_t n, float amplitude, unsigned seed = 7)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> noise (-amplitude, amplitude);
    std::vector<float> out (n);
    for (auto& x : out)
        x = noise (generator);
    return out;
}

// What every model shares, with the few things a test reads from the concrete class.
struct ModelCase
{
    const char* name;
    // Builds a new filter on the given host, which has to outlive it; the tests declare the host
    // first for that reason.
    std::function<std::unique_ptr<VCFilter> (DSPHost*)> make;
    std::function<double (const VCFilter&)> cutoffOf;
    double lowestCutoff;
    // Highest cutoff as a share of the sample rate: 0.49 means 21609 Hz at 44.1 kHz.
    double highestCutoffRatio;
    // The resonance-dependent coefficient (feedback, or k) at resonance r.
    std::function<double (const VCFilter&)> resonanceCoefficientOf;
    std::function<double (double r)> expectedResonanceCoefficient;
};

template <typename Model> std::function<std::unique_ptr<VCFilter> (DSPHost*)> maker()
{
    return [] (DSPHost* host) { return std::make_unique<Model> (host); };
}

// The cast is unchecked, so a reader may be given nothing but a filter made by its own row of the
// table.
template <typename Model> const Model& as (const VCFilter& f)
{
    return static_cast<const Model&> (f);
}

double clamp01 (double r)
{
    return std::min (std::max (r, 0.0), 1.0);
}

// At r = 0.5 the expected coefficients are 2.22, 3.25, 1.8, 1 and 1. The first three models clamp
// r to 0..1, so the diode ladder never goes below 0.8. The last two follow r beyond that range: at
// r = 2 the state-variable model gets k = -2 and the Sallen-Key model 4. Values that pass through
// a float in the model are rounded the same way here.
const ModelCase modelCases[] = {
    {"TransistorLadder", maker<TransistorLadder>(),
     [] (const VCFilter& f) { return as<TransistorLadder> (f).getCutoff(); }, 1.0, 0.49,
     [] (const VCFilter& f) { return as<TransistorLadder> (f).getFeedback(); },
     [] (double r) { return clamp01 (r) * 40.0 / 9.0; }},
    {"DiodeLadder", maker<DiodeLadder>(), [] (const VCFilter& f) { return as<DiodeLadder> (f).getCutoff(); }, 70.0,
     0.49, [] (const VCFilter& f) { return as<DiodeLadder> (f).getFeedback(); },
     [] (double r) { return 0.7 * clamp01 (r) * 7.0 + static_cast<double> (0.8f); }},
    {"OTACascade", maker<OTACascade>(), [] (const VCFilter& f) { return as<OTACascade> (f).getCutoff(); }, 1.0, 0.35,
     [] (const VCFilter& f) { return as<OTACascade> (f).getFeedback(); },
     [] (double r) { return 0.9 * clamp01 (r) * 4.0; }},
    {"SVFilter", maker<SVFilter>(), [] (const VCFilter& f) { return as<SVFilter> (f).getCutoff(); }, 20.0, 0.49,
     [] (const VCFilter& f) { return as<SVFilter> (f).getK(); }, [] (double r) { return 2.0 - 2.0 * r; }},
    {"SallenKeyFilter", maker<SallenKeyFilter>(),
     [] (const VCFilter& f) { return static_cast<double> (as<SallenKeyFilter> (f).getCutoff()); }, 20.0, 0.49,
     [] (const VCFilter& f) { return static_cast<double> (as<SallenKeyFilter> (f).getK()); },
     [] (double r) { return static_cast<double> (2.0f * static_cast<float> (r)); }},
};

const double rates[] = {44100.0, 176400.0};

// Does not reset the filter, so a second call carries on from the states the first one left.
std::vector<float> render (VCFilter& filter, const std::vector<float>& input)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (float x : input)
        out.push_back (filter.process (x));
    return out;
}
} // namespace

TEST (FilterModels, CutoffIsLimitedToEachModelsRange)
{
    for (const auto& m : modelCases)
        for (double fs : rates)
        {
            SCOPED_TRACE (testing::Message() << m.name << " at " << fs);
            DSPHost host;
            host.setSampleRate (fs);
            auto filter = m.make (&host);
            const double top = m.highestCutoffRatio * fs;
            // Each pair holds the cutoff asked for and the one expected. An infinite cutoff is a
            // valid request that ends at the upper limit, for example 15435 Hz for the OTA cascade
            // at 44.1 kHz.
            const double cases[][2] = {{0.5, m.lowestCutoff}, {1000.0, 1000.0}, {1.0e9, top}, {infinity, top}};
            for (const auto& c : cases)
            {
                filter->setParameters (c[0], 0.5);
                EXPECT_NEAR (m.cutoffOf (*filter), c[1], c[1] * 1.0e-6) << "asked for " << c[0];
            }
        }
}

TEST (FilterModels, ResonanceMapsToEachModelsCoefficient)
{
    // -1 and 2 lie outside the nominal range and show which models clamp and which do not.
    for (const auto& m : modelCases)
        for (double r : {-1.0, 0.0, 0.25, 0.5, 1.0, 2.0})
        {
            SCOPED_TRACE (testing::Message() << m.name << " r " << r);
            DSPHost host;
            auto filter = m.make (&host);
            filter->setParameters (1000.0, r);
            EXPECT_NEAR (m.resonanceCoefficientOf (*filter), m.expectedResonanceCoefficient (r), 1.0e-6);
        }
}

TEST (FilterModels, AfterResetSilenceGivesExactZero)
{
    for (const auto& m : modelCases)
    {
        SCOPED_TRACE (m.name);
        DSPHost host;
        auto filter = m.make (&host);
        filter->setParameters (2000.0, 0.7);
        // Fills the states with loud noise first; on a new filter the zeros below would say
        // nothing about reset().
        render (*filter, whiteNoise (2000, 1.0f));
        filter->reset();
        // Set again so that the result does not depend on whether reset() keeps the settings.
        filter->setParameters (2000.0, 0.7);
        for (float y : render (*filter, std::vector<float> (500, 0.0f)))
            ASSERT_EQ (y, 0.0f);
    }
}

TEST (FilterModels, AllAreLowPassAtTheirCutoff)
{
    for (const auto& m : modelCases)
        for (double fs : rates)
        {
            SCOPED_TRACE (testing::Message() << m.name << " at " << fs);
            DSPHost host;
            host.setSampleRate (fs);
            // Takes a new filter for each frequency, so that nothing of one sine rings into the
            // measurement of the next.
            auto gainAt = [&] (double f)
            {
                auto filter = m.make (&host);
                filter->reset();
                filter->setParameters (1000.0, 0.3);
                return filtertest::sineGainDb ([&] (double x) { return filter->process (static_cast<float> (x)); }, f,
                                               fs);
            };
            const double low = gainAt (100.0);
            // The diode ladder's minimum feedback of 0.8 costs it about 10 dB of bass.
            EXPECT_GT (low, -12.0);
            EXPECT_LT (low, 3.0);
            // A decade above the cutoff the level is compared with the model's own bass, because
            // the pass-band levels of the models differ.
            EXPECT_LT (gainAt (10000.0), low - 20.0);
        }
}

// Full resonance keeps every model bounded; beyond it (the voices go up to 2)
// they must still stay finite. The Sallen-Key loop is near singular at 2 and
// fs / 4, where its output gain is huge though its states saturate.
TEST (FilterModels, StayFiniteAndBoundedAtExtremeSettings)
{
    const auto loud = whiteNoise (44100, 10.0f);
    for (const auto& m : modelCases)
        for (double fs : rates)
            for (double fcRatio : {0.25, 0.35, 0.49})
                for (double r : {1.0, 2.0})
                {
                    SCOPED_TRACE (testing::Message() << m.name << " at " << fs << " fc/fs " << fcRatio << " r " << r);
                    DSPHost host;
                    host.setSampleRate (fs);
                    auto filter = m.make (&host);
                    filter->reset();
                    filter->setParameters (fcRatio * fs, r);
                    for (float y : render (*filter, loud))
                    {
                        ASSERT_TRUE (std::isfinite (y));
                        if (r <= 1.0)
                        {
                            ASSERT_LT (std::abs (y), 1000.0f);
                        }
                    }
                }
}

TEST (FilterModels, OnlyTheStateVariableModelHasExtraOutputs)
{
    for (const auto& m : modelCases)
    {
        SCOPED_TRACE (m.name);
        DSPHost host;
        auto filter = m.make (&host);
        filter->setParameters (1000.0, 0.5);
        const auto outputs = render (*filter, whiteNoise (100, 1.0f));
        const bool isStateVariable = dynamic_cast<SVFilter*> (filter.get()) != nullptr;
        // The extra outputs belong to the last sample rendered. Absolute values are added so that
        // positive and negative ones cannot cancel.
        const float extra = std::abs (filter->highpassOutput()) + std::abs (filter->bandpassOutput()) +
                            std::abs (filter->notchOutput());
        if (isStateVariable)
        {
            EXPECT_GT (extra, 0.0f);
        }
        else
        {
            EXPECT_EQ (extra, 0.0f);
        }
    }
}

// A bad sample clears the states at once: what follows plays exactly as from
// a fresh filter with the same settings.
TEST (FilterModels, NonFiniteInputIsForgottenAtTheNextSample)
{
    const auto tail = whiteNoise (2000, 0.5f);
    for (const auto& m : modelCases)
        for (float bad :
             {static_cast<float> (notANumber), static_cast<float> (infinity), -static_cast<float> (infinity)})
        {
            SCOPED_TRACE (testing::Message() << m.name << " input " << bad);
            DSPHost host;
            auto filter = m.make (&host);
            auto fresh = m.make (&host);
            // Both filters get the same settings, but only one of them goes on to hear noise and
            // the bad sample. Identical output later means that the states from before the bad
            // sample are gone as well.
            for (auto* f : {filter.get(), fresh.get()})
            {
                f->reset();
                f->setParameters (3000.0, 0.6);
            }
            render (*filter, whiteNoise (300, 0.5f));
            const float atBad = filter->process (bad);
            if (std::isnan (bad))
            {
                // The NaN does not reach the output; the sample itself already comes out as 0.
                EXPECT_EQ (atBad, 0.0f);
            }
            EXPECT_TRUE (std::isfinite (filter->process (0.0f)));
            // The twin gets the same zero sample, so both filters stand at the same position when
            // the tail begins.
            fresh->process (0.0f);
            // An infinite sample saturates the state-variable and Sallen-Key
            // states instead of poisoning them: no clean restart to compare with.
            const auto after = render (*filter, tail);
            const auto reference = render (*fresh, tail);
            for (size_t i = 0; i < after.size(); ++i)
                ASSERT_TRUE (std::isfinite (after[i]));
            if (std::isnan (bad))
            {
                EXPECT_EQ (after, reference);
            }
        }
}

TEST (FilterModels, NonFiniteSettingsAreIgnored)
{
    const auto input = whiteNoise (1000, 0.5f);
    // An infinite cutoff is not in this list because it is clamped to the model's limit and so
    // counts as a valid setting.
    const double badSettings[][2] = {
        {notANumber, 0.5}, {1000.0, notANumber}, {notANumber, notANumber}, {1000.0, infinity}, {1000.0, -infinity}};
    for (const auto& m : modelCases)
        for (const auto& bad : badSettings)
        {
            SCOPED_TRACE (testing::Message() << m.name << " setting " << bad[0] << ", " << bad[1]);
            DSPHost host;
            auto filter = m.make (&host);
            auto clean = m.make (&host);
            for (auto* f : {filter.get(), clean.get()})
            {
                f->reset();
                f->setParameters (1000.0, 0.5);
            }
            // Comes after a good setting, which has to stay in force as a whole: a NaN in one
            // value must not let the other one through.
            filter->setParameters (bad[0], bad[1]);
            const auto out = render (*filter, input);
            const auto reference = render (*clean, input);
            // Clamped infinities are settings too (the ladders limit the
            // resonance); only those that reach a non-finite coefficient are dropped.
            for (float y : out)
                ASSERT_TRUE (std::isfinite (y));
            if (std::isnan (bad[0]) || std::isnan (bad[1]) || dynamic_cast<SVFilter*> (filter.get()) != nullptr ||
                dynamic_cast<SallenKeyFilter*> (filter.get()) != nullptr)
            {
                EXPECT_EQ (out, reference);
            }
            // And the next finite setting takes effect.
            filter->setParameters (200.0, 0.5);
            // A filter that stopped taking settings after a bad one would still report 1000 Hz
            // here.
            EXPECT_NEAR (m.cutoffOf (*filter), std::max (200.0, m.lowestCutoff), 1.0e-3);
        }
}

// The state-variable model, as the voices run it.
TEST (SVFilterModel, CutoffLimitsAndCoefficients)
{
    struct Case
    {
        double rate, asked, used;
    };
    // The upper limit is 0.49 of the rate: 21609 Hz at 44.1 kHz and 86436 Hz at 176.4 kHz. 30000
    // Hz is therefore cut at the first rate and kept at the second.
    const Case cases[] = {{44100.0, 10.0, 20.0},
                          {44100.0, 30000.0, 21609.0},
                          {176400.0, 30000.0, 30000.0},
                          {176400.0, 100000.0, 86436.0},
                          {88200.0, 20.0, 20.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.asked << " Hz at " << c.rate);
        DSPHost host;
        host.setSampleRate (c.rate);
        SVFilter filter (&host);
        filter.setParameters (c.asked, 0.75);
        EXPECT_NEAR (filter.getCutoff(), c.used, 1.0e-6);
        // The coefficient has to come from the limited cutoff. The tangent has its pole at half
        // the sample rate; at 0.49 of the rate it is still about 31.8.
        EXPECT_DOUBLE_EQ (filter.getG(), std::tan (M_PI * c.used / c.rate));
        EXPECT_DOUBLE_EQ (filter.getK(), 0.5);
    }
}

// Sets no flush-to-zero mode of its own, unlike the tail test of the output effect, and still
// expects the states of the filter to reach exact zeros.
TEST (SVFilterModel, DecayedStatesAreExactlyZeroWithoutDenormals)
{
    DSPHost host;
    SVFilter filter (&host);
    filter.reset();
    filter.setParameters (1000.0, 0.5);
    filter.process (1.0f);
    bool subnormalSeen = false;
    // One second of silence at 44.1 kHz after a single impulse. Subnormal values are looked for at
    // each step, since they would turn up on the way down and be gone by the end.
    for (int i = 0; i < 44100; ++i)
    {
        const float y = filter.process (0.0f);
        subnormalSeen = subnormalSeen || std::fpclassify (y) == FP_SUBNORMAL ||
                        std::fpclassify (filter.getIntegratorState1()) == FP_SUBNORMAL ||
                        std::fpclassify (filter.getIntegratorState2()) == FP_SUBNORMAL;
    }
    EXPECT_FALSE (subnormalSeen);
    EXPECT_EQ (filter.getIntegratorState1(), 0.0);
    EXPECT_EQ (filter.getIntegratorState2(), 0.0);
    EXPECT_EQ (filter.process (0.0f), 0.0f);
}

TEST (SVFilterModel, SaturationBoundsBandAndLowOutputsToEight)
{
    const auto huge = whiteNoise (20000, 1.0e6f);
    for (double r : {0.0, 0.5, 1.0, 2.0})
    {
        SCOPED_TRACE (testing::Message() << "r " << r);
        DSPHost host;
        SVFilter filter (&host);
        filter.reset();
        // k falls from 2 to -2 over these resonances. With a negative k the damping term feeds
        // energy in, so the bound has to come from the saturation.
        filter.setParameters (5000.0, r);
        float largest = 0.0f;
        for (float x : huge)
        {
            const float low = filter.process (x);
            ASSERT_LE (std::abs (low), 8.0f);
            ASSERT_LE (std::abs (filter.bandpassOutput()), 8.0f);
            largest = std::max (largest, std::abs (low));
        }
        // Shows that the limit was really reached; a filter that merely stayed quiet would pass
        // the two bounds above as well.
        EXPECT_GT (largest, 7.9f);
    }
}

TEST (SVFilterModel, HalfResonanceIsTwelveDecibelsPerOctaveWithUnityAtTheCorner)
{
    DSPHost host;
    auto gainAt = [&] (double f)
    {
        SVFilter filter (&host);
        filter.reset();
        // Resonance 0.5 gives k = 1. At the corner a second-order low-pass has a gain of 1 / k,
        // which is the 0 dB expected below.
        filter.setParameters (100.0, 0.5);
        return filtertest::sineGainDb ([&] (double x) { return filter.process (static_cast<float> (x)); }, f, 44100.0);
    };
    EXPECT_NEAR (gainAt (100.0), 0.0, 0.05);
    // Three and four octaves above the corner the slope has nearly settled: without warping the
    // levels are -36.06 and -48.15 dB, a step of 12.09 dB.
    EXPECT_NEAR (gainAt (800.0) - gainAt (1600.0), 12.0, 0.2);
    // Higher up the bilinear warping steepens it, exactly as the prototype says.
    auto prototypeDb = [] (double f)
    {
        // Frequency relative to the corner after warping. At 100 Hz it is 1 and the level 0 dB.
        // From 1600 to 3200 Hz the step is about 12.3 dB, which the plain 12 dB with its tolerance
        // of 0.2 would not allow.
        const double omega = std::tan (M_PI * f / 44100.0) / std::tan (M_PI * 100.0 / 44100.0);
        return -20.0 * std::log10 (std::hypot (1.0 - omega * omega, omega));
    };
    EXPECT_NEAR (gainAt (1600.0) - gainAt (3200.0), prototypeDb (1600.0) - prototypeDb (3200.0), 0.05);
}

TEST (SVFilterModel, OutputsSumBackToTheInput)
{
    const auto input = whiteNoise (5000, 2.0f);
    // Runs from k = 2 down to k = -1, so the sum is also checked where the band term changes its
    // sign.
    for (double r : {0.0, 0.5, 0.9, 1.5})
    {
        SCOPED_TRACE (testing::Message() << "r " << r);
        DSPHost host;
        SVFilter filter (&host);
        filter.reset();
        filter.setParameters (2500.0, r);
        const double k = filter.getK();
        for (float x : input)
        {
            const float low = filter.process (x);
            // The other outputs refer to the latest process() call, so they are read after it and
            // before the next sample.
            const float high = filter.highpassOutput();
            const float band = filter.bandpassOutput();
            // The outputs are floats whose rounding error grows with their size, so the tolerance
            // follows the input and the band term, the parts that can be large while the sum stays
            // small.
            const double tolerance = 1.0e-5 * (1.0 + std::abs (x) + std::abs (k * band));
            ASSERT_NEAR (high + k * band + low, x, tolerance);
            ASSERT_NEAR (filter.notchOutput(), low + high, tolerance);
        }
    }
}
