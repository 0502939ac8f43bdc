/*
 * Drives a FilterSection sample by sample and compares the output with closed-form values, a bare
 * model or a second section with the same settings. The helpers build a section, feed it generated
 * tones and measure the result, while the getters of its filter block show the smoothed values and
 * the active model behind the sound. A section keeps its state between renders, so the order of
 * render, parameter change and reset is part of what a test checks. The last test leaves the
 * sample path and pulls the block tick by tick from an input source instead.
 */
#include "dsp/FilterSection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <typeinfo>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The tests fill this by position, so the order of the fields matters. The default resonance of
// 0.5 gives k = 2 - 2 * 0.5 = 1, which is unity gain at the cutoff.
struct SectionSettings
{
    double rate = 44100.0;
    int mode = R_527C::lowPassMode;
    float cutoff = 1000.0f;
    float resonance = 0.5f;
};

// Selects the state-variable model because stateVariableOf needs it and because the other models
// are silent in modes 1 to 3.
std::unique_ptr<FilterSection> makeSection (const SectionSettings& s)
{
    auto section = std::make_unique<FilterSection>();
    section->prepare ({s.rate, 44, 1});
    section->setFilterModel (R_527C::stateVariableModel);
    section->setFilterMode (s.mode);
    section->setCutoff (s.cutoff);
    section->setResonance (s.resonance);
    // Must follow the setters: reset puts the smoothers on the targets set so far, so no glide
    // from earlier values mixes into a measurement.
    section->reset();
    return section;
}

// processSample overwrites its argument, so the by-value copy x holds the output by the time it is
// returned.
double process (FilterSection& section, double x)
{
    section.processSample (x);
    return x;
}

// The offset is counted in samples and lets a second buffer continue the phase of the first. At 1
// kHz and a rate of 44 kHz, an offset of 11 starts a quarter cycle in, at the positive peak.
std::vector<double> sine (double frequency, double amplitude, double rate, size_t n, size_t offset = 0)
{
    std::vector<double> out (n);
    for (size_t i = 0; i < n; ++i)
        out[i] = amplitude * std::sin (2.0 * M_PI * frequency * static_cast<double> (offset + i) / rate);
    return out;
}

std::vector<double> render (FilterSection& section, const std::vector<double>& input)
{
    std::vector<double> out;
    out.reserve (input.size());
    for (double x : input)
        out.push_back (process (section, x));
    return out;
}

// Covers the half-open range from..to, which must lie inside y; an empty range gives 0. A NaN
// compares false in std::max and leaves p as it was, so finiteness needs a check of its own, as in
// NonFiniteInputRecovers.
double peak (const std::vector<double>& y, size_t from, size_t to)
{
    double p = 0.0;
    for (size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (y[i]));
    return p;
}

// The cast to a reference throws std::bad_cast when another model is active, so a wrong model
// fails the test instead of yielding a null pointer.
const SVFilter& stateVariableOf (FilterSection& section)
{
    return dynamic_cast<const SVFilter&> (section.getBlock().getActiveModel());
}
} // namespace

TEST (FilterSection, ResetStartsTheSmoothersAtTheTargets)
{
    auto section = makeSection ({44100.0, 0, 100.0f, 0.5f});
    render (*section, sine (300.0, 0.5, 44100.0, 500));
    section->setCutoff (5000.0f);
    section->setResonance (0.8f);
    section->reset();
    // One sample is enough to tell the cases apart: a smoother still gliding would be short of its
    // target, one that was reset stands exactly on it.
    process (*section, 0.25);
    EXPECT_EQ (section->getBlock().getSmoothedCutoff(), 5000.0f);
    EXPECT_EQ (section->getBlock().getSmoothedResonance(), 0.8f);
    EXPECT_DOUBLE_EQ (stateVariableOf (*section).getCutoff(), 5000.0);
    // The cast from 0.8f keeps the float's rounding error in the expected value. The double 0.8
    // differs by about 1e-8, far more than the few last-place steps EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ (stateVariableOf (*section).getK(), 2.0 - 2.0 * static_cast<double> (0.8f));
}

// 10 Hz smoothing: 63 % of a step after 1 / (2 pi 10) s, about 16 ms, at any rate.
TEST (FilterSection, CutoffAndResonanceStepsGlideAtTenHertz)
{
    struct Case
    {
        double rate;
        bool cutoff;
        float from, to;
    };
    // Rising and falling steps at several rates: a smoother with a fixed per-sample coefficient
    // would pass at one rate and fail at another.
    const Case cases[] = {{44100.0, true, 100.0f, 10000.0f}, {176400.0, true, 100.0f, 10000.0f},
                          {44100.0, true, 8000.0f, 200.0f},  {44100.0, false, 0.5f, 1.0f},
                          {176400.0, false, 1.0f, 0.5f},     {88200.0, true, 100.0f, 10000.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.cutoff ? "cutoff " : "resonance ") << c.from << " -> " << c.to << " at "
                                         << c.rate);
        // The parameter that is not under test stays at 1000 Hz or 0.5, and the reset inside
        // makeSection starts the other one exactly at c.from.
        auto section = makeSection ({c.rate, 0, c.cutoff ? c.from : 1000.0f, c.cutoff ? 0.5f : c.from});
        auto& block = section->getBlock();
        // Normalises the glide to 0 at the start and 1 at the target, whichever way it runs. For
        // 8000 -> 200, a smoothed value of 3070 gives -4930 / -7800 = 0.632.
        auto fraction = [&]
        {
            const float now = c.cutoff ? block.getSmoothedCutoff() : block.getSmoothedResonance();
            return (now - c.from) / (c.to - c.from);
        };
        if (c.cutoff)
            section->setCutoff (c.to);
        else
            section->setResonance (c.to);

        // The number of samples in one time constant: 44100 / 62.83 = 701.9, rounded to 702, and
        // 2807 at 176400 Hz.
        const auto timeConstant = static_cast<int> (std::lround (c.rate / (2.0 * M_PI * 10.0)));
        EXPECT_NEAR (timeConstant / c.rate, 0.0159, 0.0001);
        double previous = 0.0;
        for (int n = 1; n <= timeConstant; ++n)
        {
            process (*section, 0.0);
            const double now = fraction();
            ASSERT_GT (now, previous) << "sample " << n;
            // Exactly the one-pole glide, 1 - a^n: the first sample moves by 1 - a only.
            const double a = std::exp (-2.0 * M_PI * 10.0 / c.rate);
            // At 44.1 kHz 1 - a is about 0.00142, and at 176.4 kHz about 0.00036. Both exceed the
            // tolerance, so a glide that starts one sample early or late fails on its first
            // samples.
            ASSERT_NEAR (now, 1.0 - std::pow (a, n), 2.0e-4) << "sample " << n;
            previous = now;
        }
        EXPECT_NEAR (previous, 1.0 - std::exp (-1.0), 0.002);
    }
}

// A cutoff change from 200 Hz to 10 kHz under a 1 kHz tone: through the
// section the output bends no more sharply than the tone it ends up as. The
// same change made at once on a bare model (states kept) kicks the output, so
// the measure can see a step.
TEST (FilterSection, CutoffChangeMakesNoStepInTheOutput)
{
    const double rate = 44100.0, amplitude = 0.5;
    const auto before = sine (1000.0, amplitude, rate, 4410);
    const auto after = sine (1000.0, amplitude, rate, 8820, before.size());
    // A step shows in the second difference; the final tone's own is A w^2.
    const double w = 2.0 * M_PI * 1000.0 / rate;
    // With w = 0.1425 this is 0.5 * 0.0203 = 0.0102, so the smoothed output must stay below 0.0203
    // and the abrupt one must exceed 0.0406.
    const double toneCurvature = amplitude * w * w;
    auto largestStep = [] (const std::vector<double>& y)
    {
        double largest = 0.0;
        for (size_t i = 2; i < 441; ++i) // the first 10 ms
            largest = std::max (largest, std::abs (y[i] - 2.0 * y[i - 1] + y[i - 2]));
        return largest;
    };

    auto section = makeSection ({rate, 0, 200.0f, 0.5f});
    render (*section, before);
    section->setCutoff (10000.0f);
    const auto smoothed = render (*section, after);
    // After 4410 samples, about 6.3 time constants, only 0.2 % of the glide is left, and 1 kHz
    // lies far below the 10 kHz cutoff, so the tone passes at its own level.
    EXPECT_NEAR (peak (smoothed, 4410, smoothed.size()), amplitude, 0.02 * amplitude);
    EXPECT_LT (largestStep (smoothed), 2.0 * toneCurvature) << largestStep (smoothed) / toneCurvature;

    DSPHost host;
    SVFilter bare (&host);
    bare.reset();
    bare.setParameters (200.0, 0.5);
    // The bare model gets the input gain that the block would apply, so its saturating states work
    // at the same level. Dividing the output by the gain brings it back to the scale of
    // toneCurvature.
    const float gain = R_527C::FilterBlock::inputGain;
    for (double x : before)
        bare.process (static_cast<float> (x * gain));
    bare.setParameters (10000.0, 0.5);
    std::vector<double> jumped;
    for (double x : after)
        jumped.push_back (bare.process (static_cast<float> (x * gain)) / gain);
    EXPECT_GT (largestStep (jumped), 4.0 * toneCurvature) << largestStep (jumped) / toneCurvature;
}

TEST (FilterSection, ResonanceChangeMakesNoStepInTheOutput)
{
    // Quiet, so the saturating states do not damp the peak.
    const double rate = 44100.0, amplitude = 0.02;
    // A tone at the cutoff, where the resonance acts most.
    const auto before = sine (1000.0, amplitude, rate, 4410);
    const auto after = sine (1000.0, amplitude, rate, 22050, before.size());
    auto section = makeSection ({rate, 0, 1000.0f, 0.5f});
    render (*section, before);
    // k falls from 1 to 2 - 2 * 0.9 = 0.2. In the first millisecond the smoother covers about 6 %
    // of that, so k drops to about 0.95 and the level rises by roughly 5 % per cycle, within the 8
    // % allowed below.
    section->setResonance (0.9f);
    const auto y = render (*section, after);
    // The level at the cutoff grows from 1 (k = 1) towards 5 (k = 0.2) cycle by cycle.
    const size_t cycle = 44;
    double previousPeak = peak (y, 0, cycle);
    EXPECT_NEAR (previousPeak, amplitude, 0.05 * amplitude);
    for (size_t start = cycle; start + cycle <= 4410; start += cycle)
    {
        const double p = peak (y, start, start + cycle);
        ASSERT_LT (p, previousPeak * 1.08) << "cycle at " << start;
        previousPeak = p;
    }
    // Half a second leaves time for both the glide and the slow build-up at high resonance. The
    // expected level is 5 * 0.02 = 0.1, give or take 0.002.
    EXPECT_NEAR (peak (y, y.size() - 4410, y.size()), 5.0 * amplitude, 0.1 * amplitude);
}

TEST (FilterSection, ConstantInputIsRemovedByTheDCBlocker)
{
    for (double rate : {44100.0, 176400.0})
        for (int mode = R_527C::lowPassMode; mode <= R_527C::notchMode; ++mode)
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << " at " << rate);
            auto section = makeSection ({rate, mode, 500.0f, 0.7f});
            // As many samples as the rate gives one second of constant input, so the blocker has
            // the same time to settle at both rates.
            const auto y = render (*section, std::vector<double> (static_cast<size_t> (rate), 1.0));
            if (mode != R_527C::bandPassMode)
            {
                // Low-pass, high-pass and notch all pass the start of the step.
                EXPECT_GT (peak (y, 0, 100), 0.1);
            }
            // The blocker's single-precision state stops within a few hundred
            // steps of its last bit short of the input: about -80 dB is left.
            EXPECT_LT (std::abs (y.back()), 1.0e-3);
        }
}

TEST (FilterSection, ModeOutsideZeroToThreeIsStoredAsLowPass)
{
    const auto input = sine (700.0, 0.5, 44100.0, 2000);
    auto lowPass = makeSection ({44100.0, R_527C::lowPassMode, 1000.0f, 0.6f});
    const auto expected = render (*lowPass, input);
    // Covers the first value past the range, larger ones and a negative one. Both sections start
    // from the same state, so the outputs must agree to the last bit.
    for (int mode : {4, 5, 100, -1})
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        auto section = makeSection ({44100.0, mode, 1000.0f, 0.6f});
        EXPECT_EQ (section->getBlock().getMode(), R_527C::lowPassMode);
        EXPECT_EQ (render (*section, input), expected);
    }
    // The counter-check: valid modes are stored as given and sound different, so the equality
    // above is not just a section that ignores its mode.
    for (int mode : {1, 2, 3})
    {
        auto section = makeSection ({44100.0, mode, 1000.0f, 0.6f});
        EXPECT_EQ (section->getBlock().getMode(), mode);
        EXPECT_NE (render (*section, input), expected);
    }
}

TEST (FilterSection, ModelSelection)
{
    struct Case
    {
        int requested;
        // A reference, because std::type_info cannot be copied; the objects that typeid refers to
        // live until the program ends.
        const std::type_info& type;
    };
    const Case cases[] = {{0, typeid (TransistorLadder)}, {1, typeid (DiodeLadder)},     {2, typeid (OTACascade)},
                          {3, typeid (SVFilter)},         {4, typeid (SallenKeyFilter)}, {7, typeid (TransistorLadder)},
                          {-1, typeid (TransistorLadder)}};
    // Through a reference: typeid then names the dynamic type without a call inside it.
    FilterSection fresh;
    const VCFilter& first = fresh.getBlock().getActiveModel();
    EXPECT_EQ (typeid (first), typeid (TransistorLadder));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.requested);
        FilterSection section;
        // Moves away from the default first. A fresh section already runs the transistor ladder,
        // so without this step requests 7 and -1 would pass even if they were ignored instead of
        // falling back to it.
        section.setFilterModel (3);
        section.setFilterModel (c.requested);
        const VCFilter& model = section.getBlock().getActiveModel();
        EXPECT_EQ (typeid (model), c.type);
    }
}

TEST (FilterSection, SwitchingModelsDoesNotResetTheNewModel)
{
    auto section = makeSection ({44100.0, 0, 1000.0f, 0.5f});
    render (*section, sine (300.0, 0.5, 44100.0, 1000));
    const double state = stateVariableOf (*section).getIntegratorState1();
    // With a state of zero, the final comparison could not tell a kept state from a reset one.
    ASSERT_NE (state, 0.0);
    section->setFilterModel (R_527C::transistorLadderModel);
    render (*section, sine (300.0, 0.5, 44100.0, 100));
    section->setFilterModel (R_527C::stateVariableModel);
    // No sample runs after the switch back, so the state has to be exactly what it was before the
    // ladder played.
    EXPECT_EQ (stateVariableOf (*section).getIntegratorState1(), state);
}

TEST (FilterSection, OtherModelsGiveSilenceInTheStateVariableOnlyModes)
{
    for (int model : {0, 1, 2, 4})
        for (int mode : {1, 2, 3})
        {
            SCOPED_TRACE (testing::Message() << "model " << model << " mode " << mode);
            // Built by hand because makeSection would select the state-variable model, the one
            // left out of this list.
            FilterSection section;
            section.prepare ({44100.0, 44, 1});
            section.setFilterModel (model);
            section.setFilterMode (mode);
            section.setCutoff (2000.0f);
            section.setResonance (0.5f);
            section.reset();
            const auto y = render (section, sine (500.0, 0.5, 44100.0, 1000));
            EXPECT_EQ (peak (y, 0, y.size()), 0.0);
        }
}

// Unity gain in the pass band; the model's limit of 8 is 8 / 10^-0.6 = 31.85 outside.
TEST (FilterSection, PassBandGainIsOneAndTheLimitIsAboutThirtyTwo)
{
    // This resonance is 1 - 1 / sqrt (2), so k = 2 - 2 * 0.2929 = 1.414, the Butterworth value:
    // the pass band is flat, without a peak near the cutoff.
    auto quiet = makeSection ({44100.0, 0, 10000.0f, 0.29289322f});
    const auto y = render (*quiet, sine (200.0, 0.5, 44100.0, 8820));
    EXPECT_NEAR (peak (y, 4410, y.size()), 0.5, 0.005);

    auto loud = makeSection ({44100.0, 0, 10000.0f, 0.29289322f});
    // An amplitude of 1000 reaches the model as about 251, far beyond its limit of 8. The first
    // check below holds from the first sample on, the second shows that the limit is really
    // reached.
    const auto z = render (*loud, sine (200.0, 1000.0, 44100.0, 8820));
    const double limit = 8.0 / static_cast<double> (R_527C::FilterBlock::inputGain);
    EXPECT_NEAR (limit, 31.85, 0.01);
    EXPECT_LE (peak (z, 0, z.size()), limit * 1.0001);
    EXPECT_GT (peak (z, 4410, z.size()), 0.95 * limit);
}

// A bad target from a damaged preset is ignored: the filter plays on as if
// it had never been sent, and the next finite target works.
TEST (FilterSection, NonFiniteTargetsAreIgnored)
{
    struct Case
    {
        bool cutoff;
        float value;
    };
    const Case cases[] = {{true, notANumber},  {true, infinity},  {true, -infinity},
                          {false, notANumber}, {false, infinity}, {false, -infinity}};
    const auto input = sine (440.0, 0.5, 44100.0, 4410);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.cutoff ? "cutoff " : "resonance ") << c.value);
        auto section = makeSection ({44100.0, 2, 1000.0f, 0.6f});
        // The twin never receives the bad target. Comparing the vectors exactly also catches a NaN
        // in the output, since NaN is not equal to itself.
        auto clean = makeSection ({44100.0, 2, 1000.0f, 0.6f});
        if (c.cutoff)
            section->setCutoff (c.value);
        else
            section->setResonance (c.value);
        EXPECT_EQ (render (*section, input), render (*clean, input));
        section->setCutoff (3000.0f);
        section->setResonance (0.7f);
        EXPECT_EQ (section->getBlock().getCutoffTarget(), 3000.0f);
        EXPECT_EQ (section->getBlock().getResonanceTarget(), 0.7f);
    }
}

// A bad sample costs one silent sample, not the voice: the filter plays on
// and after a reset matches a fresh one exactly.
TEST (FilterSection, NonFiniteInputRecovers)
{
    const auto input = sine (440.0, 0.5, 44100.0, 8820);
    // 1e300 is finite as a double but far above the largest float, about 3.4e38, so it tests the
    // narrowing to single precision and not just a check for finite input.
    for (double bad :
         {static_cast<double> (notANumber), static_cast<double> (infinity), -static_cast<double> (infinity), 1.0e300})
        for (int mode = 0; mode <= 3; ++mode)
        {
            SCOPED_TRACE (testing::Message() << "input " << bad << " mode " << mode);
            auto section = makeSection ({44100.0, mode, 1000.0f, 0.6f});
            auto clean = makeSection ({44100.0, mode, 1000.0f, 0.6f});
            render (*section, input);
            process (*section, bad);
            // The 8820 samples hold 88 whole cycles of 440 Hz, so this run has the same phase as
            // the reference and their last quarters can be compared.
            const auto y = render (*section, input);
            for (double v : y)
                ASSERT_TRUE (std::isfinite (v));
            const auto reference = render (*clean, input);
            // The DC blocker's restart has died away by the end of the tone.
            EXPECT_NEAR (peak (y, 6615, y.size()), peak (reference, 6615, reference.size()), 0.01);

            section->reset();
            // The twin has played too, so it needs the same reset before an exact comparison.
            clean->reset();
            EXPECT_EQ (render (*section, input), render (*clean, input));
        }
}

// Resonance 2 at a quarter of the rate sits on the loop's singular point:
// loud input there must not leave anything non-finite behind.
TEST (FilterSection, ExtremeResonanceAtAQuarterOfTheRateStaysFinite)
{
    // The fixed seed repeats the same noise on every run with a given standard library. Scaled by
    // the input gain of about 0.25, peaks of 40 reach the model as about 10, above its limit of 8.
    std::mt19937 generator (3);
    std::uniform_real_distribution<double> noise (-40.0, 40.0);
    for (double rate : {44100.0, 176400.0})
    {
        SCOPED_TRACE (rate);
        // Here g = tan (pi / 4) = 1 and k = 2 - 2 * 2 = -2, so the loop's denominator 1 + k g +
        // g^2 comes to 0.
        auto section = makeSection ({rate, 2, static_cast<float> (rate / 4.0), 2.0f});
        for (int i = 0; i < 44100; ++i)
            ASSERT_TRUE (std::isfinite (process (*section, noise (generator))));
        // No reset in between: anything non-finite left in the states would show up under these
        // ordinary settings.
        section->setCutoff (1000.0f);
        section->setResonance (0.5f);
        for (int i = 0; i < 44100; ++i)
            ASSERT_TRUE (std::isfinite (process (*section, noise (generator))));
    }
}

TEST (FilterSection, PrepareUsesTheIntegerRateAndNotifiesOnlyOnChange)
{
    FilterSection section;
    // The fraction is cut off, not rounded: 44100.7 becomes 44100, not 44101.
    section.prepare ({44100.7, 44, 1});
    EXPECT_EQ (section.getHost().getSampleRate(), 44100.0);
    section.prepare ({176400.0, 44, 1});
    EXPECT_EQ (section.getHost().getSampleRate(), 176400.0);
    EXPECT_EQ (section.getHost().getRateDivisor(), 1u);
    EXPECT_EQ (section.getHost().getNumClients(), 1);
}

namespace
{
// Counts how often it is pulled: the filter block must pull once per tick.
class CountingSource : public IBlock
{
public:
    explicit CountingSource (DSPHost* host) : IBlock (host) {}
    double process (const TickContext&) override
    {
        ++pulls;
        // The value changes with each pull, so an extra pull would alter the signal as well as the
        // count.
        last = 0.1 * pulls;
        return last;
    }
    double lastOutput() const override { return last; }
    int pulls = 0;
    double last = 0.0;
};
} // namespace

TEST (FilterSection, PullStyleBlockComputesOncePerTickAndViewsReadTheModel)
{
    auto section = makeSection ({44100.0, 0, 2000.0f, 0.6f});
    CountingSource source (&section->getHost());
    auto& block = section->getBlock();
    // The block gets a plain pointer, so the source has to stay alive for as long as the block is
    // pulled.
    block.setInput (&source);

    for (int32_t tick = 0; tick < 50; ++tick)
    {
        const IBlock::TickContext context{tick};
        // The first call in a tick makes the block compute; the other three must reuse that
        // result. If each call computed, the source would be pulled four times per tick.
        const double high = section->getHighpassView().process (context);
        const double band = section->getBandpassView().process (context);
        const double notch = section->getNotchView().process (context);
        const double low = block.process (context);
        ASSERT_EQ (source.pulls, tick + 1);
        const auto& model = block.getActiveModel();
        ASSERT_EQ (high, model.highpassOutput());
        ASSERT_EQ (band, model.bandpassOutput());
        ASSERT_EQ (notch, model.notchOutput());
        ASSERT_EQ (low, block.lastOutput());
    }
    EXPECT_NE (block.lastOutput(), 0.0);
    EXPECT_EQ (block.auxiliaryOutput(), 0.0);
    block.reset();
    EXPECT_EQ (block.lastOutput(), 0.0);
    // Tick 49 was the loop's last. Had the block still remembered it, this call would reuse the
    // old result and the count would stay at 50.
    block.process ({49});
    EXPECT_EQ (source.pulls, 51); // reset forgot the last tick
}
