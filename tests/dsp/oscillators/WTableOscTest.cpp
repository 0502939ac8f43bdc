/*
 * Checks how a wavetable oscillator picks a band-limited sub-table and reads it, for the waves
 * held in the shared bank. A test binds a table, sets the increment, band-limit factor, phase or
 * square offset, then compares the oscillator's choice or output with values taken straight from
 * the same table. The increment is in cycles per sample, so 0.5 is Nyquist, and a higher sub-table
 * index goes with a higher top frequency and fewer harmonics. The later tests cover the limits put
 * on settings, the unbound oscillator, and what a reset clears.
 */
#include "dsp/oscillators/WTableOsc.h"

#include "dsp/core/DSPHost.h"
#include "dsp/oscillators/WavetableBank.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
const std::string_view allWaves[] = {WavetableBank::sawtoothName, WavetableBank::squareName,
                                     WavetableBank::triangleName, WavetableBank::sineName};

// Each test gets a fresh fixture, so an oscillator starts with no wavetable until bind is called.
// The host is declared before the oscillator that takes its address, and so outlives it.
class WTableOscTest : public testing::Test
{
protected:
    // Keeps the pointer handed to the oscillator, so that expected values come from the very table
    // being played.
    void bind (std::string_view name)
    {
        table = WavetableBank::getShared().find (name);
        osc.setWavetable (table);
    }

    DSPHost host;
    WTableOsc osc{&host};
    const Wavetable* table = nullptr;
};
} // namespace

TEST_F (WTableOscTest, SubTableChoiceAtTheIncrementLimits)
{
    struct Case
    {
        double increment;
        bool last; // false: the first sub-table
    };
    // At 0.5 and above not even the fundamental lies below Nyquist, yet the choice must stay on a
    // valid index, the last one.
    const Case cases[] = {{0.0, false}, {1.0e-9, false}, {0.5, true}, {0.75, true}, {1.0, true}};

    for (const auto name : allWaves)
    {
        bind (name);
        for (const auto& c : cases)
        {
            osc.setIncrement (c.increment);
            EXPECT_EQ (osc.selectSubTable(), c.last ? table->getNumSubTables() - 1 : 0)
                << name << " at increment " << c.increment;
        }
    }
}

// A guess at the sub-table (the one chosen before, in the oscillator) never
// changes the choice: right, wrong, out of range, at every boundary and
// beside it, for NaN and for increments past the last top.
TEST_F (WTableOscTest, SearchFromAGuessFindsWhatTheFullSearchFinds)
{
    for (const auto name : allWaves)
    {
        bind (name);
        const int n = table->getNumSubTables();
        std::vector<double> increments{0.0, -0.25, 2.0, std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
        for (int s = 0; s < n; ++s)
        {
            const double top = table->getSubTable (s).topFrequency;
            // The neighbouring doubles on either side of a top frequency show which sub-table owns
            // the boundary itself.
            increments.insert (increments.end(),
                               {top, std::nextafter (top, 0.0), std::nextafter (top, 1.0), 0.5 * top});
        }
        for (const double increment : increments)
        {
            const int expected = table->findSubTable (increment);
            // Valid indices are 0 to n - 1, so this tries two guesses below the range and two
            // above it.
            for (int guess = -2; guess <= n + 1; ++guess)
                ASSERT_EQ (table->findSubTable (increment, guess), expected)
                    << name << " at increment " << increment << " from " << guess;
        }
    }
}

// With a band-limit factor F the harmonics stay below Nyquist / F: an
// oversampled oscillator keeps to the host's band.
TEST_F (WTableOscTest, ChosenSubTableIsTheRichestThatStaysBelowTheBandLimit)
{
    for (const double factor : {1.0, 2.0, 4.0, 1.6})
    {
        osc.setBandLimitFactor (factor);
        for (const auto name : allWaves)
        {
            bind (name);
            // 400 increments log-spaced from 1e-5 (0.44 Hz at 44.1 kHz) to 0.49 / F
            for (int i = 0; i < 400; ++i)
            {
                // The exponent runs from 0 to 1. With a factor of 2 the last increment is 0.245,
                // which the factor brings back to 0.49, still under Nyquist.
                const double increment = 1.0e-5 * std::pow (0.49 / factor / 1.0e-5, i / 399.0);
                osc.setIncrement (increment);
                const int index = osc.selectSubTable();
                const SubTable& chosen = table->getSubTable (index);
                EXPECT_GT (chosen.topFrequency, increment * factor) << name << " at " << factor;
                EXPECT_LT (chosen.harmonicCount * increment * factor, 0.5) << name << " at " << factor;
                // The sub-table before the chosen one must already be too rich for this pitch;
                // index 0 has none before it.
                if (index > 0)
                {
                    EXPECT_LE (table->getSubTable (index - 1).topFrequency, increment * factor)
                        << name << " at " << factor;
                }
            }
        }
    }
}

TEST_F (WTableOscTest, BandLimitFactorChangesTheChoiceAtOnceAndResetClearsIt)
{
    bind (WavetableBank::sawtoothName);
    // 7.5 kHz at 88.2 kHz: 5 harmonics fit under 44.1 kHz, 2 under 22.05 kHz.
    osc.setIncrement (7500.0 / 88200.0);
    const int unlimited = osc.selectSubTable();
    // Only the factor changes between the two choices, so a choice remembered from the first call
    // must not survive it.
    osc.setBandLimitFactor (2.0);
    const int limited = osc.selectSubTable();
    EXPECT_GT (limited, unlimited);
    // Two harmonics reach 15 kHz and pass; a third would reach 22.5 kHz. The unlimited choice must
    // exceed the band, or the factor would have had nothing to do.
    EXPECT_LE (table->getSubTable (limited).harmonicCount * 7500.0, 22050.0);
    EXPECT_GT (table->getSubTable (unlimited).harmonicCount * 7500.0, 22050.0);

    const struct
    {
        // Values below 1 and non-finite ones read back as 1. The valid 3.0 comes last so that the
        // reset below has something to clear.
        double set, read;
    } limits[] = {{0.5, 1.0}, {-2.0, 1.0}, {std::nan (""), 1.0}, {INFINITY, 1.0}, {3.0, 3.0}};
    for (const auto& l : limits)
    {
        osc.setBandLimitFactor (l.set);
        EXPECT_EQ (osc.getBandLimitFactor(), l.read) << l.set;
    }
    osc.reset();
    EXPECT_EQ (osc.getBandLimitFactor(), 1.0);
}

TEST_F (WTableOscTest, PhaseReadsAsItsPartAboveFloor)
{
    bind (WavetableBank::sawtoothName);
    struct Case
    {
        double phase;
        double equivalent;
    };
    // The equivalent is phase - floor(phase): -2.6 - (-3) = 0.4. That subtraction rounds in double
    // precision, hence the comparison with a float tolerance.
    const Case cases[] = {
        {1.25, 0.25}, {-0.25, 0.75},   {3.0, 0.0},
        {-2.6, 0.4},  {-1.0e-20, 0.0}, // rounds to a fraction of exactly 1: must not read past the table
    };
    for (const auto& c : cases)
    {
        osc.setPhase (c.phase);
        const float a = osc.tick();
        osc.setPhase (c.equivalent);
        EXPECT_FLOAT_EQ (a, osc.tick()) << "phase " << c.phase;
    }
}

TEST_F (WTableOscTest, LastSampleInterpolatesTowardSampleZero)
{
    bind (WavetableBank::triangleName);
    const SubTable& s = table->getSubTable (0);
    const float last = s.samples[static_cast<size_t> (s.length - 1)];
    const float first = s.samples[0];
    // A quarter of a sample past the last one: for a length of 2048, 2047.25 / 2048. No increment
    // is set, so the oscillator has to be on sub-table 0 from its starting state.
    osc.setPhase ((s.length - 1 + 0.25) / s.length);
    EXPECT_NEAR (osc.tick(), last + 0.25f * (first - last), 1.0e-6f);
}

TEST_F (WTableOscTest, WithoutAWavetableEverythingReadsZero)
{
    // A nonzero offset matters here, since an offset of 0 gives a zero square even with a table
    // bound.
    osc.setPhase (0.3);
    osc.setSquareOffset (0.5);
    EXPECT_EQ (osc.tick(), 0.0f);
    EXPECT_EQ (osc.tickSquare(), 0.0f);
    EXPECT_EQ (osc.selectSubTable(), -1);
}

TEST_F (WTableOscTest, IncrementAndOffsetAreLimitedToPlusMinusOne)
{
    const std::pair<double, double> cases[] = {{2.0, 1.0}, {-3.0, -1.0}, {0.3, 0.3}, {-0.7, -0.7}};
    for (const auto& [in, out] : cases)
    {
        osc.setIncrement (in);
        osc.setSquareOffset (in);
        EXPECT_EQ (osc.getIncrement(), out);
        EXPECT_EQ (osc.getSquareOffset(), out);
    }
}

TEST_F (WTableOscTest, SquareIsTheDifferenceOfTwoReadsOneOffsetApart)
{
    bind (WavetableBank::sawtoothName);
    osc.setIncrement (0.01);
    osc.setPhase (0.6);
    osc.setSquareOffset (0.3);
    // Taken after the increment is set, so that the direct reads use the sub-table the oscillator
    // plays.
    const int index = osc.selectSubTable();
    EXPECT_FLOAT_EQ (osc.tickSquare(), -(table->read (index, 0.6) - table->read (index, 0.9)));
    // The second read wraps past the cycle end.
    osc.setSquareOffset (0.7);
    // 0.6 + 0.7 = 1.3, which reads at 0.3. The phase is not set again, so this also requires
    // tickSquare to leave it at 0.6.
    EXPECT_FLOAT_EQ (osc.tickSquare(), -(table->read (index, 0.6) - table->read (index, 0.3)));
    osc.setSquareOffset (0.0);
    EXPECT_EQ (osc.tickSquare(), 0.0f);
}

TEST_F (WTableOscTest, JitterSmootherHasATenthOfAHertzCornerAtTheHostRate)
{
    // The one-pole coefficient exp(-2 pi fc / fs), about 0.9999858 here and 0.9999935 at 96 kHz.
    EXPECT_FLOAT_EQ (osc.getJitterSmoother().getCoefficient(),
                     static_cast<float> (std::exp (-2.0 * M_PI * 0.1 / 44100.0)));

    // Moves the smoother's state, the phase and the wavetable off their starting values, so that
    // the checks after the reset can fail.
    osc.getJitterSmoother().process (1.0f);
    osc.setPhase (0.5);
    bind (WavetableBank::sineName);
    host.setSampleRate (96000.0);
    osc.reset();
    EXPECT_FLOAT_EQ (osc.getJitterSmoother().getCoefficient(),
                     static_cast<float> (std::exp (-2.0 * M_PI * 0.1 / 96000.0)));
    EXPECT_EQ (osc.getJitterSmoother().getState(), 0.0f);
    EXPECT_EQ (osc.getPhase(), 0.0);
    // A reset drops the wavetable too, so one must be bound again before the oscillator sounds.
    EXPECT_EQ (osc.getWavetable(), nullptr);
}
