/*
 * Tones and white noise are rendered through freshly built filter sections, and the measured gains
 * are compared with closed-form values. The resonance gives the damping k, k gives the half-power
 * points of the analogue prototype, and toHz maps those to real frequencies at the sample rate.
 * Where the DC blocker matters, the expected gain comes from expectedGainDb, which includes it;
 * elsewhere a plain constant is close enough for the tolerance.
 */
#include "FilterTestSignals.h"
#include "dsp/filters/FilterSection.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <memory>

// Magnitude responses of the filter section in the voices' model, measured on
// rendered audio and held against the state-variable filter's analogue
// prototype mapped by the bilinear transform (its g = tan(pi fc / fs) puts the
// corner exactly at fc), times the 10 Hz DC blocker.
namespace
{
using filtertest::toDb;

constexpr double halfPowerDb = -3.0103;

// The cutoff must stay below half the rate, where the tangent used for the mapping is still finite
// and positive.
struct ResponseCase
{
    double rate;
    float cutoff;
    float resonance;
};

// 44.1 kHz and its 4x rate; resonance 0.5 (k = 1), Butterworth (k = sqrt 2), 0.9 (k = 0.2).
const ResponseCase responseCases[] = {
    {44100.0, 200.0f, 0.5f},          {44100.0, 1000.0f, 0.29289322f}, {44100.0, 5000.0f, 0.9f},
    {44100.0, 15000.0f, 0.5f},        {176400.0, 200.0f, 0.9f},        {176400.0, 1000.0f, 0.5f},
    {176400.0, 5000.0f, 0.29289322f}, {176400.0, 20000.0f, 0.9f},
};

// Resonance must stay below 1: there k is 0 and the expected corner gain of 1 / k becomes
// infinite. A resonance of 0.75 gives k = 0.5, a corner gain of 2 or about 6 dB.
double dampingOf (float resonance)
{
    return 2.0 - 2.0 * static_cast<double> (resonance);
}

std::complex<double> modelResponse (int mode, double f, double fc, double k, double fs)
{
    // Both frequencies are warped by the same tangent, so f = fc gives s = j. Then s * s + 1
    // vanishes and d = jk, which makes the low-pass, band-pass and high-pass gains all 1 / k and
    // the notch gain 0.
    const std::complex<double> s (0.0, std::tan (M_PI * f / fs) / std::tan (M_PI * fc / fs));
    const auto d = s * s + k * s + 1.0;
    switch (mode)
    {
        case R_527C::bandPassMode:
            return s / d;
        case R_527C::highPassMode:
            return s * s / d;
        case R_527C::notchMode:
            return (s * s + 1.0) / d;
        default:
            return 1.0 / d;
    }
}

double expectedGainDb (int mode, double f, double fc, double k, double fs)
{
    const double a = OnePoleLP::coefficientFor (R_527C::FilterBlock::smoothingCorner, fs);
    const auto zInverse = std::polar (1.0, -2.0 * M_PI * f / fs);
    // One minus a one-pole low-pass. At 0 Hz zInverse is 1, the fraction is 1 and the gain is 0,
    // so toDb would return minus infinity there.
    const auto dcBlocker = 1.0 - (1.0 - a) / (1.0 - a * zInverse);
    return toDb (std::abs (modelResponse (mode, f, fc, k, fs) * dcBlocker));
}

// A prototype frequency (in units of the corner) back to Hz at the rate.
double toHz (double omega, double fc, double fs)
{
    // Inverts the warping in modelResponse, and the arctangent keeps the result below fs / 2. With
    // fc = 15000 and fs = 44100, omega = 2 lands near 18.3 kHz, not at 30 kHz.
    return fs / M_PI * std::atan (omega * std::tan (M_PI * fc / fs));
}

double lowPassHalfPower (double k)
{
    // Setting the squared gain to one half gives x * x - b * x - 1 = 0 for x = omega squared, and
    // the positive root is taken. For k = sqrt 2, b is 0 and the result is 1; for k = 1 it is
    // about 1.272. The high-pass mirrors this around the corner, so its point is the reciprocal.
    const double b = 2.0 - k * k;
    return std::sqrt ((b + std::sqrt (b * b + 4.0)) / 2.0);
}

// Band-pass and notch share their half-power edges: Omega^2 +- k Omega - 1 = 0.
double lowerEdge (double k)
{
    // For k = 1 the edges are about 0.618 and 1.618: their product is 1 and their difference is k.
    return (-k + std::sqrt (k * k + 4.0)) / 2.0;
}

double upperEdge (double k)
{
    return (k + std::sqrt (k * k + 4.0)) / 2.0;
}

std::unique_ptr<FilterSection> makeSection (const ResponseCase& c, int mode)
{
    auto section = std::make_unique<FilterSection>();
    section->prepare ({c.rate, 44, 1});
    section->setFilterModel (R_527C::stateVariableModel);
    section->setFilterMode (mode);
    section->setCutoff (c.cutoff);
    section->setResonance (c.resonance);
    section->reset();
    return section;
}

double measureDb (const ResponseCase& c, int mode, double f)
{
    // A new section for each tone keeps the ringing of one measurement out of the next.
    auto section = makeSection (c, mode);
    return filtertest::sineGainDb (
        [&] (double x)
        {
            section->processSample (x);
            return x;
        },
        f, c.rate);
}

void expectGainAt (const ResponseCase& c, int mode, double f, double expectedDb, double tolerance = 0.1)
{
    SCOPED_TRACE (testing::Message() << "at " << f << " Hz");
    EXPECT_NEAR (measureDb (c, mode, f), expectedDb, tolerance);
}

class FilterSectionResponse : public testing::TestWithParam<ResponseCase>
{
};
} // namespace

TEST_P (FilterSectionResponse, LowPassHalfPowerPointAndCornerGain)
{
    const auto c = GetParam();
    const double k = dampingOf (c.resonance);
    const double f3 = toHz (lowPassHalfPower (k), c.cutoff, c.rate);
    expectGainAt (c, R_527C::lowPassMode, f3, halfPowerDb);
    // At the corner the prototype's gain is 1 / k.
    expectGainAt (c, R_527C::lowPassMode, c.cutoff, -toDb (k));
    // With the 200 Hz cutoff this tone is at 50 Hz, where the DC blocker takes about 0.17 dB. That
    // exceeds the 0.1 dB tolerance, so the blocker has to be in the expected value.
    expectGainAt (c, R_527C::lowPassMode, c.cutoff * 0.25, expectedGainDb (0, c.cutoff * 0.25, c.cutoff, k, c.rate));
}

TEST_P (FilterSectionResponse, HighPassHalfPowerPointAndCornerGain)
{
    const auto c = GetParam();
    const double k = dampingOf (c.resonance);
    const double f3 = toHz (1.0 / lowPassHalfPower (k), c.cutoff, c.rate);
    expectGainAt (c, R_527C::highPassMode, f3, expectedGainDb (2, f3, c.cutoff, k, c.rate));
    // Bounds what the DC blocker adds at the half-power point. The lowest such point, about 130 Hz
    // for the 200 Hz cutoff with k = 0.2, loses about 0.026 dB.
    EXPECT_NEAR (expectedGainDb (2, f3, c.cutoff, k, c.rate), halfPowerDb, 0.03);
    expectGainAt (c, R_527C::highPassMode, c.cutoff, -toDb (k));
}

TEST_P (FilterSectionResponse, BandPassPeaksAtTheCutoffWithHalfPowerEdges)
{
    const auto c = GetParam();
    const double k = dampingOf (c.resonance);
    const double peakDb = -toDb (k);
    const double peak = measureDb (c, R_527C::bandPassMode, c.cutoff);
    EXPECT_NEAR (peak, peakDb, 0.1);
    // Compared with the measured peak and not with peakDb: for k = 1 a 5% offset can cost only
    // about 0.04 dB, less than the tolerance above.
    EXPECT_LT (measureDb (c, R_527C::bandPassMode, c.cutoff * 1.05), peak);
    EXPECT_LT (measureDb (c, R_527C::bandPassMode, c.cutoff / 1.05), peak);
    // The edges lie 3 dB below the peak, not below 0 dB. For k = 0.2 the peak is about 14 dB and
    // the edges are near 11 dB.
    expectGainAt (c, R_527C::bandPassMode, toHz (lowerEdge (k), c.cutoff, c.rate), peakDb + halfPowerDb, 0.15);
    expectGainAt (c, R_527C::bandPassMode, toHz (upperEdge (k), c.cutoff, c.rate), peakDb + halfPowerDb, 0.15);
}

TEST_P (FilterSectionResponse, NotchIsDeepAtTheCutoffWithHalfPowerEdges)
{
    const auto c = GetParam();
    const double k = dampingOf (c.resonance);
    EXPECT_LT (measureDb (c, R_527C::notchMode, c.cutoff), -60.0);
    expectGainAt (c, R_527C::notchMode, toHz (lowerEdge (k), c.cutoff, c.rate), halfPowerDb, 0.15);
    expectGainAt (c, R_527C::notchMode, toHz (upperEdge (k), c.cutoff, c.rate), halfPowerDb, 0.15);
}

INSTANTIATE_TEST_SUITE_P (RatesCutoffsResonances, FilterSectionResponse, testing::ValuesIn (responseCases));

// The whole spectrum from white noise, per mode: every bin from 100 Hz to
// 0.45 fs above -30 dB (the null itself is measured with tones).
TEST (FilterSectionNoiseResponse, EveryModeFollowsItsPrototypeAcrossTheSpectrum)
{
    const ResponseCase cases[] = {{44100.0, 1000.0f, 0.5f}, {176400.0, 5000.0f, 0.75f}};
    // The inner loop steps through the modes as integers, so a mode added between low-pass and
    // notch is tested too and needs its own branch in modelResponse.
    for (const auto& c : cases)
        for (int mode = R_527C::lowPassMode; mode <= R_527C::notchMode; ++mode)
        {
            SCOPED_TRACE (testing::Message() << "rate " << c.rate << " mode " << mode);
            auto section = makeSection (c, mode);
            const auto response = filtertest::noiseResponse (
                [&] (double x)
                {
                    section->processSample (x);
                    return x;
                },
                c.rate, c.rate > 100000.0 ? 14 : 12); // about 10 Hz bins at either rate
            const double k = dampingOf (c.resonance);
            int compared = 0;
            // Bin 0 is left out because the expected gain at DC is minus infinity.
            for (size_t bin = 1; bin < response.db.size(); ++bin)
            {
                const double f = static_cast<double> (bin) * response.binWidth;
                const double expected = expectedGainDb (mode, f, c.cutoff, k, c.rate);
                if (f < 100.0 || f > 0.45 * c.rate || expected < -30.0)
                    continue;
                ++compared;
                ASSERT_NEAR (response.db[bin], expected, 0.5) << "at " << f << " Hz";
            }
            // Keeps the test from passing with nearly every bin skipped. The 1 kHz low-pass falls
            // to -30 dB near 5.4 kHz, which leaves roughly 490 bins.
            EXPECT_GT (compared, 100);
        }
}
