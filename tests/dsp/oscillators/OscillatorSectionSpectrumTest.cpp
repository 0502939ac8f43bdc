#include "WaveSeries.h"
#include "dsp/oscillators/OscillatorSection.h"
#include "platform/WinRandom.h"
#include "support/SpectrumAnalyser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// One second of each wave, measured by FFT: partials above Nyquist must not
// fold back, and the fundamental must have the wave's level.
namespace
{
using WaveSeries::Wave;

struct BandCase
{
    int rate;
    float hz;
};

// Frequencies that do not divide the rate, so that anything folded back lands
// between the harmonics instead of on them.
const BandCase bandCases[] = {
    {44100, 103.0f},  {44100, 1009.0f},  {44100, 5003.0f},  {44100, 12007.0f},
    {176400, 103.0f}, {176400, 1009.0f}, {176400, 5003.0f}, {176400, 12007.0f},
};

struct Rendered
{
    std::vector<float> sawtooth, triangle, sine, square;
};

Rendered renderSecond (const BandCase& c)
{
    platform::srand (1);
    OscillatorSection section; // default width 0.1
    section.prepare (c.rate);
    Rendered r;
    double saw, tri, sine, square;
    for (int i = 0; i < c.rate; ++i)
    {
        section.processSample (c.hz, saw, tri, sine, square);
        r.sawtooth.push_back (static_cast<float> (saw));
        r.triangle.push_back (static_cast<float> (tri));
        r.sine.push_back (static_cast<float> (sine));
        r.square.push_back (static_cast<float> (square));
    }
    return r;
}

// Half-width in Hz of the band kept around an expected line: the window's main
// lobe, the skirt of the phase jitter (about -55 dB 10 to 30 Hz out, wider for
// higher pitches) and the jitter's slow pitch wander, a few hundredths of a
// percent of the line's own frequency.
double lineHalfWidth (const SpectrumAnalyser& s, double fundamentalHz, double lineHz)
{
    return 10.0 * s.getResolutionHz() + 0.35 * std::sqrt (fundamentalHz) + 2.5e-3 * lineHz;
}

struct Measure
{
    double fundamental; // amplitude
    double worstFoldDb; // strongest bin away from every expected line, relative to the fundamental's peak bin
};

// lines: the expected partials in Hz below Nyquist (the harmonics, plus any the
// wave is meant to fold back).
Measure measure (const std::vector<float>& signal, double rate, double hz, const std::vector<double>& lines)
{
    const SpectrumAnalyser s (signal, rate);
    const double w = lineHalfWidth (s, hz, hz);
    const double fundamental = s.amplitudeIn (hz - w, hz + w);
    const float fundamentalPeak = s.peakIn (hz - w, hz + w);

    std::vector<bool> expected (static_cast<size_t> (s.getNumBins()), false);
    for (const double line : lines)
    {
        const double lw = lineHalfWidth (s, hz, line);
        for (int b = s.binOf (line - lw); b <= s.binOf (line + lw); ++b)
            expected[static_cast<size_t> (b)] = true;
    }
    float worst = 0.0f;
    for (int b = 0; b < s.getNumBins(); ++b)
        if (!expected[static_cast<size_t> (b)])
            worst = std::max (worst, s.getMagnitude (b));
    return {fundamental, 20.0 * std::log10 (worst / fundamentalPeak)};
}

std::vector<double> harmonicsBelowNyquist (double rate, double hz)
{
    std::vector<double> lines;
    for (int k = 1; k * hz < rate / 2.0; ++k)
        lines.push_back (k * hz);
    return lines;
}

// The sine's tanh is applied per sample, after the table: its odd overtones
// above Nyquist fold back by design (the third is about -22 dB). They count as
// expected lines, so that the check still sees anything the table read folds.
std::vector<double> sineLines (double rate, double hz)
{
    auto lines = harmonicsBelowNyquist (rate, hz);
    for (int k = 3; k <= 15; k += 2)
    {
        double f = std::fmod (k * hz, rate);
        lines.push_back (f > rate / 2.0 ? rate - f : f);
    }
    return lines;
}

class OscillatorSectionSpectrum : public testing::TestWithParam<BandCase>
{
};
} // namespace

TEST_P (OscillatorSectionSpectrum, NothingFoldsBackAndTheFundamentalHasTheWaveLevel)
{
    const auto c = GetParam();
    const Rendered r = renderSecond (c);

    const double sawtooth = WaveSeries::fundamentalAmplitude (Wave::sawtooth, 1023, 2048);
    struct Expect
    {
        const char* name;
        const std::vector<float>* signal;
        double amplitude;
        std::vector<double> lines;
    };
    const auto harmonics = harmonicsBelowNyquist (c.rate, c.hz);
    const Expect waves[] = {
        {"sawtooth", &r.sawtooth, sawtooth, harmonics},
        {"triangle", &r.triangle, WaveSeries::fundamentalAmplitude (Wave::triangle, 999, 2048), harmonics},
        // the table's 0.999 sine driven by 1.2 into tanh, times the default variant's 1.001
        {"sine", &r.sine, WaveSeries::tanhSineFundamental (1.2 * 0.999) * 1.001, sineLines (c.rate, c.hz)},
        // two sawtooth reads 0.1 cycle apart: |e^(i 2 pi 0.1) - 1| = 2 sin(0.1 pi)
        {"square", &r.square, sawtooth * 2.0 * std::sin (M_PI * 0.1f), harmonics},
    };
    for (const auto& w : waves)
    {
        const Measure m = measure (*w.signal, c.rate, c.hz, w.lines);
        EXPECT_LT (m.worstFoldDb, -60.0) << w.name;
        EXPECT_NEAR (20.0 * std::log10 (m.fundamental / w.amplitude), 0.0, 0.2) << w.name;
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndPitches, OscillatorSectionSpectrum, testing::ValuesIn (bandCases),
                          [] (const auto& info) {
                              return "at" + std::to_string (info.param.rate) + "Hz_" +
                                     std::to_string (static_cast<int> (info.param.hz)) + "Hz";
                          });
