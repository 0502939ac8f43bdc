/*
 * Checks the small signal classes one by one against values worked out by hand. Those that need a
 * host get a new one in each test, and it runs at 44.1 kHz until told otherwise. Sines are clients
 * of that host and follow its rate changes, so their lifetime and its client list must agree. The
 * fixed clock seed and the environment variable belong to the whole process, so the test that
 * changes them puts the environment back and clears the fixed seed at its end.
 */
#include "dsp/core/DSPHost.h"
#include "dsp/core/OnePoleHP.h"
#include "dsp/core/OnePoleLP.h"
#include "dsp/core/ParameterSmoother.h"
#include "dsp/stk/Effect.h"
#include "dsp/stk/FrameBuffer.h"
#include "dsp/stk/Noise.h"
#include "dsp/stk/SineWave.h"
#include "platform/WinRandom.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace
{
// The smallest concrete effect: it takes over the base constructors and has nothing to clear,
// which leaves the base's mix handling to test.
struct TestEffect : stk::Effect
{
    using stk::Effect::Effect;
    void clear() override {}
};
} // namespace

TEST (FrameBuffer, GrowsOnlyWhenNeededAndFills)
{
    // Size counts samples, not frames: 4 frames of 2 channels are 8.
    stk::FrameBuffer b (4, 2);
    EXPECT_EQ (b.size(), 8u);
    for (size_t i = 0; i < b.size(); ++i)
        ASSERT_EQ (b[i], 0.0);

    // Shrinking to 2 samples keeps the storage of 8.
    b.resize (2, 1);
    EXPECT_EQ (b.size(), 2u);
    EXPECT_EQ (b.capacity(), 8u);

    // 10 samples exceed the capacity of 8, so this one has to grow, and the fill must reach old
    // and new samples alike.
    b.resizeAndFill (10, 1, 0.5);
    EXPECT_EQ (b.capacity(), 10u);
    for (size_t i = 0; i < b.size(); ++i)
        ASSERT_EQ (b[i], 0.5);

    stk::FrameBuffer empty (0, 1);
    EXPECT_TRUE (empty.empty());
}

TEST (Effect, MixIsClampedWithWarnings)
{
    DSPHost host;
    TestEffect fx (&host);

    struct Case
    {
        double mix, stored;
        const char* warning;
    };
    // One effect goes through all the cases, so the last also shows that a valid mix is stored
    // silently after two clamps.
    for (const Case& c : {Case{1.5, 1.0, "Effect::setEffectMix: mix parameter is greater than 1.0 ... setting to one!"},
                          Case{-0.2, 0.0, "Effect::setEffectMix: mix parameter is less than zero ... setting to zero!"},
                          Case{0.3, 0.3, nullptr}})
    {
        testing::internal::CaptureStderr();
        fx.setEffectMix (c.mix);
        const auto printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ (fx.getEffectMix(), c.stored);
        if (c.warning)
            EXPECT_NE (printed.find (c.warning), std::string::npos);
        else
            EXPECT_EQ (printed, "");
    }
}

TEST (SineWave, SoundsAtItsFrequencyFromTheSharedTable)
{
    DSPHost host;
    stk::SineWave a (&host), b (&host);
    EXPECT_EQ (&stk::SineWave::getTable(), &stk::SineWave::getTable());
    // 2048 steps make one cycle; the extra entry repeats its start, so a read past entry 2047 has
    // a neighbour without wrapping.
    EXPECT_EQ (stk::SineWave::getTable().size(), 2049u);
    EXPECT_NEAR (stk::SineWave::getTable()[2048], 0.0, 1e-12);

    // 441 Hz moves 20.48 table entries a sample, so most reads fall between two entries; the
    // tolerance below covers the interpolation error.
    a.setFrequency (441.0); // 100 samples a period at 44.1 kHz
    for (int n = 0; n < 1000; ++n)
    {
        const double expected = std::sin (2.0 * M_PI * n / 100.0);
        ASSERT_NEAR (a.tick(), expected, 5e-6) << n;
    }
}

TEST (SineWave, WrapsBeforeReadingAndRunsBackwards)
{
    DSPHost host;
    stk::SineWave s (&host);
    // 6656 entries wrap to 512, where the sine peaks.
    s.addTime (2048.0 * 3 + 512.0); // a quarter cycle, three laps on
    EXPECT_NEAR (s.tick(), 1.0, 1e-12);

    stk::SineWave r (&host);
    // The reads go 0, then -512 wrapped to 1536, then 1024, then 512, which gives 0, -1, 0, 1. The
    // first tick reads before it moves.
    r.setRate (-512.0); // a quarter cycle backwards per sample
    EXPECT_NEAR (r.tick(), 0.0, 1e-12);
    EXPECT_NEAR (r.tick(), -1.0, 1e-12);
    EXPECT_NEAR (r.tick(), 0.0, 1e-12);
    EXPECT_NEAR (r.tick(), 1.0, 1e-12);
}

TEST (SineWave, KeepsItsFrequencyAcrossARateChangeUnlessTold)
{
    DSPHost host;
    stk::SineWave s (&host);
    s.setFrequency (1000.0);
    host.setSampleRate (88200.0);
    // The step halves from 46.44 to 23.22 entries a sample as the rate doubles, which holds the
    // pitch.
    EXPECT_DOUBLE_EQ (s.getRate(), 2048.0 * 1000.0 / 88200.0);

    // With the flag set the step stays at 23.22, so at 44.1 kHz this sine now sounds at 500 Hz.
    host.ignoreSampleRateChange = true;
    host.setSampleRate (44100.0);
    EXPECT_DOUBLE_EQ (s.getRate(), 2048.0 * 1000.0 / 88200.0);
}

TEST (SineWave, UnregistersWhenDestroyed)
{
    DSPHost host;
    {
        stk::SineWave s (&host);
        EXPECT_EQ (host.getNumClients(), 1);
    }
    EXPECT_EQ (host.getNumClients(), 0);
    host.setSampleRate (48000.0); // would touch a dead client if still listed
}

TEST (Noise, FollowsTheSeededWindowsGenerator)
{
    DSPHost host;
    stk::Noise noise (&host, 1);
    // The first five values of the Windows rand after seed 1. Each is mapped from 0..32767 to
    // -1..1; 41 becomes about -0.9975.
    for (int r : {41, 18467, 6334, 26500, 19169})
        EXPECT_DOUBLE_EQ (noise.tick(), 2.0 * r / 32768.0 - 1.0);

    double lo = 1.0, hi = -1.0, sum = 0.0;
    for (int n = 0; n < 100000; ++n)
    {
        const double x = noise.tick();
        lo = std::min (lo, x);
        hi = std::max (hi, x);
        sum += x;
    }
    EXPECT_GE (lo, -1.0);
    // Strictly below 1, since the largest draw, 32767, maps to 0.99994.
    EXPECT_LT (hi, 1.0);
    EXPECT_NEAR (sum / 100000.0, 0.0, 0.01);
}

// A seed of 0 draws from the clock unless the process fixed one, in code or
// as TAVRO_SEED; only numbers from 1 to 2^32 - 1 count as given.
TEST (Noise, ClockSeedIsTheTimeUnlessAFixedSeedIsGiven)
{
    struct Case
    {
        const char* environment; // null: unset
        uint32_t fixed;
        uint32_t expected; // 0: the time
    };
    // 4294967295 is the last number accepted and 4294967296 the first one too large. A sign,
    // trailing letters or an empty text fall back to the time, and a seed fixed in code wins over
    // the environment.
    const Case cases[] = {{nullptr, 0, 0}, {"4242", 0, 4242}, {"4294967295", 0, 4294967295u},
                          {"0", 0, 0},     {"-3", 0, 0},      {"4294967296", 0, 0},
                          {"12x", 0, 0},   {"", 0, 0},        {nullptr, 77, 77},
                          {"4242", 77, 77}};

    const char* saved = std::getenv ("TAVRO_SEED");
    // Copied, because later setenv calls may invalidate the pointer from getenv.
    const std::string restore = saved != nullptr ? saved : "";
    DSPHost host;
    for (const auto& c : cases)
    {
        if (c.environment != nullptr)
            setenv ("TAVRO_SEED", c.environment, 1);
        else
            unsetenv ("TAVRO_SEED");
        stk::Noise::fixClockSeed (c.fixed);

        // The clock is read on both sides, as the second may turn over during the call.
        const auto before = static_cast<uint32_t> (std::time (nullptr));
        const uint32_t seed = stk::Noise::clockSeed();
        const auto after = static_cast<uint32_t> (std::time (nullptr));
        const std::string label = c.environment != nullptr ? c.environment : "(unset)";
        if (c.expected == 0)
        {
            EXPECT_GE (seed, before) << label;
            EXPECT_LE (seed, after) << label;
            continue;
        }
        EXPECT_EQ (seed, c.expected) << label;
        // A noise built with seed 0 then draws what one seeded with it does.
        stk::Noise clocked (&host, 0);
        // Drawn before the second noise is built, so that its seeding cannot disturb this value.
        const double first = clocked.tick();
        stk::Noise seeded (&host, c.expected);
        EXPECT_EQ (seeded.tick(), first) << label;
    }

    // Zero means no fixed seed, so later tests in the process are back on the environment or the
    // clock.
    stk::Noise::fixClockSeed (0);
    if (saved != nullptr)
        setenv ("TAVRO_SEED", restore.c_str(), 1);
    else
        unsetenv ("TAVRO_SEED");
}

TEST (OnePole, LowAndHighPassSplitTheSignal)
{
    DSPHost host;
    OnePoleLP lp (&host);
    OnePoleHP hp (&host);
    EXPECT_EQ (lp.process (0.7f), 0.0f); // a = 1 until set: the state holds
    EXPECT_EQ (hp.process (0.7f), 0.7f);
    // The high-pass has already taken in 0.7; the run below should start from a cleared state.
    hp.reset();

    const double rate = 44100.0, corner = 1000.0;
    lp.setCutoff (corner, rate);
    hp.setCutoff (corner, rate);
    // About 0.867 here. It is the share of the old state kept per sample, so the distance to a
    // constant input shrinks by that factor each tick.
    EXPECT_FLOAT_EQ (lp.getCoefficient(), static_cast<float> (std::exp (-2.0 * M_PI * corner / rate)));

    // DC: the low-pass settles at the input, the high-pass at zero.
    float l = 0.0f, h = 0.0f;
    for (int n = 0; n < 20000; ++n)
    {
        l = lp.process (1.0f);
        h = hp.process (1.0f);
    }
    EXPECT_NEAR (l, 1.0f, 1e-5f);
    EXPECT_NEAR (h, 0.0f, 1e-5f);
}

TEST (ParameterSmoother, StepGrowsWithRateAndLandsOnTarget)
{
    ParameterSmoother s;
    EXPECT_EQ (s.getCoefficient(), 0.0);
    s.prepare ({88200.0, 44, 1});
    // The step is given for 44.1 kHz and scales with the rate: 0.001 becomes 0.002 at 88.2 kHz.
    EXPECT_DOUBLE_EQ (s.getCoefficient(), static_cast<double> (0.001f) * 2.0);

    s.setTime (5.0); // clamped to the largest time
    EXPECT_DOUBLE_EQ (s.getCoefficient(), static_cast<double> (0.1f) * 2.0);
    s.setTime (-1.0); // ignored
    EXPECT_DOUBLE_EQ (s.getCoefficient(), static_cast<double> (0.1f) * 2.0);

    double v = 0.0;
    int steps = 0;
    // Each step covers 0.2 of what is left, so the gap after n steps is 0.8^n, under 1e-6 after
    // 62. Without a final snap to the target, v could creep on; the limit of 1000 ends the loop
    // then.
    while (v != 1.0 && steps < 1000)
    {
        const double before = v;
        v = s.next (1.0);
        // Growing on every step, and ending at exactly 1, rules out a stall on the way.
        ASSERT_GT (v, before);
        ++steps;
    }
    EXPECT_EQ (v, 1.0);
    EXPECT_LT (steps, 100);
}
