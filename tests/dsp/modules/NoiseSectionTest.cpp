/*
 * Renders noise in blocks and measures it as averaged spectra, peaks and RMS levels, or reads
 * coefficients, cutoffs, generator state and read positions straight from the section. The
 * rendering follows one order: prepare the section, fetch an output port, choose a type, activate
 * the voice, then call process() once per block and copy the port before the next call replaces
 * its contents. Expected filter corners come from a formula worked out here rather than from the
 * section itself. The last part runs two sections through identical chunks on different processing
 * paths and compares their outputs and internal state bit for bit. The count of constructed
 * sections is shared by the whole class and sets where a generator starts, so those rigs restart
 * it first.
 */
#include "dsp/modules/NoiseSection.h"

#include "ModuleTestSource.h"
#include "dsp/modules/ModuleSampleRate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Samples that one process() call yields per voice; the segment lengths and read positions
// expected below are multiples of it.
constexpr int blockLength = 44;
constexpr double pi = 3.14159265358979323846;

// Prepared as the engine does, with voice 0 active and read.
struct NoiseRig
{
    // White noise at 44100 Hz unless told otherwise. The filters are left as prepare() sets them,
    // so a test that depends on a cutoff must call setFilters itself.
    explicit NoiseRig (double rate = 44100.0, int32_t code = NoiseSection::whiteCode)
    {
        noise.prepare (rate, blockLength);
        noise.setLevelScale (1.5f);
        out = noise.getOutput (NoiseSection::noiseOutput, 0);
        noise.setNoiseType (code, 0);
        noise.setVoiceActive (0, true);
    }

    // Calls process() until enough whole blocks are collected, then trims the tail. For 176400
    // samples that is 4010 blocks, or 176440 samples, with the last 40 dropped. The section has
    // already moved past the dropped samples, so two calls join without a gap only when the first
    // length is a multiple of 44.
    std::vector<float> render (int samples)
    {
        std::vector<float> result;
        result.reserve (static_cast<size_t> (samples));
        while (static_cast<int> (result.size()) < samples)
        {
            noise.process();
            result.insert (result.end(), out->data, out->data + blockLength);
        }
        result.resize (static_cast<size_t> (samples));
        return result;
    }

    NoiseSection noise;
    // Borrowed from the section in the constructor and not freed here. The data behind it changes
    // with each process(), which is why render copies it.
    OutputPort* out = nullptr;
};

// Averaged power spectrum (Hann window, 4096 points), one value per bin.
struct Spectrum
{
    static constexpr int order = 12;
    static constexpr int size = 1 << order;

    // Frames overlap by half: 176400 samples give 85 frames, starting 2048 samples apart. A signal
    // shorter than 4096 samples gives no frame and leaves the power at zero, which bandDb would
    // turn into minus infinity.
    Spectrum (const std::vector<float>& signal, double rate) : binHz (rate / size), power (size / 2, 0.0)
    {
        juce::dsp::FFT fft (order);
        // Twice the transform size, because JUCE's frequency-only transform works in place and
        // needs the extra room as scratch space.
        std::vector<float> frame (2 * size);
        int frames = 0;
        for (size_t start = 0; start + size <= signal.size(); start += size / 2, ++frames)
        {
            // The previous transform left its magnitudes here, so the whole frame is cleared
            // before new samples fill the lower half.
            std::fill (frame.begin(), frame.end(), 0.0f);
            for (int n = 0; n < size; ++n)
            {
                // The window fades both frame ends to zero, which keeps strong low bands from
                // leaking into the quiet high bands that the drop tests measure.
                const double w = 0.5 - 0.5 * std::cos (2.0 * pi * n / size);
                frame[static_cast<size_t> (n)] = static_cast<float> (w * signal[start + static_cast<size_t> (n)]);
            }
            fft.performFrequencyOnlyForwardTransform (frame.data());
            // Bins 0 to 2047 are kept, those below half the sample rate. Squared magnitudes are
            // summed, so the average is one of power and not of amplitude.
            for (int k = 0; k < size / 2; ++k)
                power[static_cast<size_t> (k)] +=
                    static_cast<double> (frame[static_cast<size_t> (k)]) * frame[static_cast<size_t> (k)];
        }
        // The lower bound of 1 avoids dividing by zero when no frame fitted.
        for (auto& p : power)
            p /= std::max (1, frames);
    }

    // Mean power density over lo..hi Hz, in dB.
    double bandDb (double lo, double hi) const
    {
        // Rounds inwards so that only bins inside the band count. At 44100 Hz a bin is about 10.77
        // Hz wide, so 200 to 1000 Hz covers bins 19 to 92. The band must hold at least one bin and
        // end below half the rate, since neither index is checked. Dividing by the bin count makes
        // bands of different widths comparable.
        const auto first = static_cast<size_t> (std::ceil (lo / binHz));
        const auto last = static_cast<size_t> (std::floor (hi / binHz));
        double sum = 0.0;
        for (size_t k = first; k <= last; ++k)
            sum += power[k];
        return 10.0 * std::log10 (sum / static_cast<double> (last - first + 1));
    }

    double binHz;
    std::vector<double> power;
};

// Where the filters are 3 dB down: the cutoff maps through
// W = 2 pi fs tan(f / fs), then the bilinear transform without prewarping.
double cornerHz (double cutoff, double rate)
{
    // The bilinear transform gives tan(pi fc / fs) = W / (2 fs) = pi tan(f / fs), solved here for
    // fc. With f = 2000 and fs = 44100, pi tan(0.04535) is about 0.1426, its arctangent 0.1416,
    // and the corner about 1988 Hz.
    return rate / pi * std::atan (pi * std::tan (cutoff / rate));
}

// Evaluates the transfer function on the unit circle, where z1 stands for a delay of one sample.
// The leading denominator coefficient is taken as 1, so the coefficients must already be
// normalised, and a1 and a2 carry the sign they have in the denominator.
double magnitudeAt (const NoiseSection::Biquad& k, double hz, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / rate);
    const auto num = k.b0 + k.b1 * z1 + k.b2 * z1 * z1;
    const auto den = 1.0 + k.a1 * z1 + k.a2 * z1 * z1;
    return std::abs (num / den);
}
} // namespace

TEST (NoiseSpectrum, WhiteIsFlatBelowTheShelf)
{
    NoiseRig rig;
    // Opens both filters wide, low-pass first and high-pass second, so the compared bands show the
    // generator and hardly any filtering.
    rig.noise.setFilters (20000.0f, 0.707f, 10.0f, 0.707f);
    const Spectrum s (rig.render (44100 * 4), 44100.0);
    EXPECT_NEAR (s.bandDb (200.0, 1000.0), s.bandDb (1000.0, 4000.0), 1.0);
    EXPECT_NEAR (s.bandDb (100.0, 400.0), s.bandDb (2000.0, 3000.0), 1.0);
}

TEST (NoiseSpectrum, PinkFallsThreeDecibelsPerOctave)
{
    NoiseRig rig (44100.0, NoiseSection::pinkCode);
    rig.noise.setFilters (20000.0f, 0.707f, 10.0f, 0.707f);
    const Spectrum s (rig.render (44100 * 4), 44100.0);
    // The two bands lie three octaves apart (200 to 1600 Hz), hence the division by 3. Both are an
    // octave wide, and bandDb averages density, so pink noise reads as -3 dB per octave instead of
    // flat.
    const double perOctave = (s.bandDb (1600.0, 3200.0) - s.bandDb (200.0, 400.0)) / 3.0;
    EXPECT_NEAR (perOctave, -3.0, 0.6);
}

// Compares how far each type drops from 50-300 Hz to 2-4 kHz. Both rigs keep the same filter
// settings, so the difference between the drops comes from the noise types.
TEST (NoiseSpectrum, PerlinIsLowAndFbmReachesHigher)
{
    NoiseRig perlinRig (44100.0, NoiseSection::perlinCode);
    NoiseRig fbmRig (44100.0, NoiseSection::fbmCode);
    const Spectrum perlin (perlinRig.render (44100 * 4), 44100.0);
    const Spectrum fbm (fbmRig.render (44100 * 4), 44100.0);
    // 400 lattice cells a second: the energy lies below about 1 kHz.
    const double perlinDrop = perlin.bandDb (50.0, 300.0) - perlin.bandDb (2000.0, 4000.0);
    const double fbmDrop = fbm.bandDb (50.0, 300.0) - fbm.bandDb (2000.0, 4000.0);
    EXPECT_GT (perlinDrop, 30.0);
    // Five octaves of lattice up to 3200 cells a second: still falling, far less steeply.
    EXPECT_GT (fbmDrop, 10.0);
    EXPECT_LT (fbmDrop, perlinDrop - 10.0);
}

struct CornerCase
{
    double rate;
    bool highpass;
    // Goes to the high-pass or the low-pass as the flag says; the other filter is parked at the
    // far end of the range.
    float cutoff;
};

class NoiseCorner : public ::testing::TestWithParam<CornerCase>
{
};

// Reads the coefficients directly, without rendering, so the tolerance can be as tight as 0.02 dB.
// At a resonance of 0.707 the gain at the corner is 0.707, and 20 log10(0.707) is -3.01 dB.
// Reading voice 5 also shows that setFilters reaches voices other than the first.
TEST_P (NoiseCorner, FilterIsThreeDecibelsDownAtTheMappedCutoff)
{
    const auto c = GetParam();
    NoiseSection noise;
    noise.prepare (c.rate, blockLength);
    if (c.highpass)
        noise.setFilters (20000.0f, 0.707f, c.cutoff, 0.707f);
    else
        noise.setFilters (c.cutoff, 0.707f, 10.0f, 0.707f);
    const auto k = c.highpass ? noise.getHighpassCoefficients (5) : noise.getLowpassCoefficients (5);
    const double corner = cornerHz (c.cutoff, c.rate);
    EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (k, corner, c.rate)), -3.01, 0.02) << corner;
    // Pass band at unity.
    EXPECT_NEAR (magnitudeAt (k, c.highpass ? c.rate * 0.45 : 1.0, c.rate), 1.0, 0.01);
}

// Covers corners at both ends of the range and rates other than 44100 Hz, because the mapping
// depends on cutoff divided by rate and bends most when that ratio is large.
INSTANTIATE_TEST_SUITE_P (Cutoffs, NoiseCorner,
                          ::testing::Values (CornerCase{44100.0, false, 20000.0f}, // 3 dB down near 13.95 kHz
                                             CornerCase{44100.0, false, 18000.0f}, CornerCase{44100.0, false, 2000.0f},
                                             CornerCase{96000.0, false, 20000.0f}, CornerCase{44100.0, true, 10.0f},
                                             CornerCase{44100.0, true, 1000.0f}, CornerCase{48000.0, true, 5000.0f}));

TEST (NoiseSpectrum, LowpassCornerOnRenderedWhiteNoise)
{
    NoiseRig rig;
    rig.noise.setFilters (2000.0f, 0.707f, 10.0f, 0.707f);
    const Spectrum s (rig.render (44100 * 4), 44100.0);
    const double corner = cornerHz (2000.0, 44100.0); // about 1988 Hz
    // The band of 80 Hz around the corner holds just eight bins, so the estimate stays noisy and
    // gets a tolerance of 1 dB.
    EXPECT_NEAR (s.bandDb (corner - 40.0, corner + 40.0) - s.bandDb (200.0, 500.0), -3.0, 1.0);
    // Around 8 kHz is two octaves above the corner. A second-order low-pass falls about 12 dB per
    // octave there, so roughly 24 dB is expected and 20 leaves a margin.
    EXPECT_LT (s.bandDb (7500.0, 8500.0) - s.bandDb (200.0, 500.0), -20.0);
}

struct FactorCase
{
    double rate;
    float factor;
};

class NoiseRateFactor : public ::testing::TestWithParam<FactorCase>
{
};

TEST_P (NoiseRateFactor, FactorPerRate)
{
    NoiseSection noise;
    noise.prepare (GetParam().rate, blockLength);
    EXPECT_FLOAT_EQ (noise.getSampleRateFactor(), GetParam().factor);
}

// The factor does not grow in proportion to the rate: it stays at 1.0 up to 50000 Hz and is 1.8 at
// both 192000 and 352800 Hz.
INSTANTIATE_TEST_SUITE_P (Rates, NoiseRateFactor,
                          ::testing::Values (FactorCase{44100.0, 1.0f}, FactorCase{48000.0, 1.0f},
                                             FactorCase{50000.0, 1.0f}, FactorCase{88200.0, 1.3f},
                                             FactorCase{96000.0, 1.4f}, FactorCase{176400.0, 1.75f},
                                             FactorCase{192000.0, 1.8f}, FactorCase{352800.0, 1.8f},
                                             FactorCase{384000.0, 1.9f}));

class NoiseLevelPerRate : public ::testing::TestWithParam<FactorCase>
{
};

// Perlin segments are normalised to a peak of 1 and copied at 1.5, so with
// filters that leave the low band alone the rendered peak shows the gain:
// level scale / 1.2 x the rate's factor.
TEST_P (NoiseLevelPerRate, PerlinPeakFollowsTheFactor)
{
    NoiseRig rig (GetParam().rate, NoiseSection::perlinCode);
    // A high-pass at 0.001 Hz passes the slow Perlin movement almost untouched; a higher cutoff
    // would shave the peak being measured.
    rig.noise.setFilters (20000.0f, 0.707f, 0.001f, 0.707f);
    // A segment lasts about one second, so three seconds carry the reader over the whole of it and
    // the normalised peak is sure to be met.
    const auto samples = rig.render (static_cast<int> (GetParam().rate * 3.0));
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max (peak, std::abs (v));
    // One 1.5 is the copy gain, the other the level scale set by NoiseRig. Their product over 1.2
    // is 1.875, so at 96000 Hz, with a factor of 1.4, the peak should be 2.625 within 1 percent.
    const double expected = 1.5 * 1.5 / 1.2 * GetParam().factor;
    EXPECT_NEAR (peak, expected, expected * 0.01);
}

INSTANTIATE_TEST_SUITE_P (Rates, NoiseLevelPerRate,
                          ::testing::Values (FactorCase{44100.0, 1.0f}, FactorCase{48000.0, 1.0f},
                                             FactorCase{88200.0, 1.3f}, FactorCase{96000.0, 1.4f},
                                             FactorCase{192000.0, 1.8f}));

// 44100 / 44 is 1002.27, cut to 1002 whole blocks or 44088 samples. The gradient buffer adds 17
// blocks: 44088 + 748 = 44836.
TEST (NoiseSegment, LengthsAt44100)
{
    NoiseSection noise;
    noise.prepare (44100.0, blockLength);
    EXPECT_EQ (noise.getSegmentLength(), 44088); // 1002 blocks
    EXPECT_EQ (noise.getGradientBufferSize(), 44836u);
}

// Voice v starts v blocks into the segment, so voice 3 plays now what voice 0 plays three blocks
// later. The run of 900 blocks stays short of the 1002-block segment, so neither reader wraps and
// both still read the same noise.
TEST (NoiseSegment, EachVoiceReadsVoiceZeroesNoiseLater)
{
    NoiseRig rig (44100.0, NoiseSection::perlinCode);
    constexpr int lag = 3;
    auto* other = rig.noise.getOutput (NoiseSection::noiseOutput, lag);
    rig.noise.setNoiseType (NoiseSection::perlinCode, lag);
    rig.noise.setVoiceActive (lag, true);
    std::vector<std::vector<float>> v0, v3;
    for (int b = 0; b < 900; ++b)
    {
        rig.noise.process();
        v0.emplace_back (rig.out->data, rig.out->data + blockLength);
        v3.emplace_back (other->data, other->data + blockLength);
    }
    // Same filters, so once their start-up has died away the outputs match.
    for (int b = 500; b + lag < 900; ++b)
        for (int n = 0; n < blockLength; ++n)
            ASSERT_NEAR (v3[static_cast<size_t> (b)][static_cast<size_t> (n)],
                         v0[static_cast<size_t> (b + lag)][static_cast<size_t> (n)], 1e-5)
                << b << " " << n;
}

// Follows the factor through its limits. An amount of -0.95 would land below the floor and gives
// exactly 0.1, +0.5 is held at generatorBase, and -0.5 lies between the limits and gives 0.5. Each
// new amount needs a process() call before the getter shows it.
TEST (NoiseGenerator, FactorFromTheGlobalInput)
{
    NoiseRig rig;
    rig.noise.process();
    EXPECT_EQ (rig.noise.getGeneratorFactor(), NoiseSection::generatorBase);

    ModuleTestSource mod (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    mod.set (1.0f);
    // The 9 identifies this connection: setInputAmount must name the same number and input to
    // reach it.
    rig.noise.connectInput (NoiseSection::generatorInput, &mod.port, 9, 0, 2, 0);
    rig.noise.setInputAmount (9, NoiseSection::generatorInput, -0.95f, 0);
    rig.noise.process();
    EXPECT_EQ (rig.noise.getGeneratorFactor(), 0.1);
    rig.noise.setInputAmount (9, NoiseSection::generatorInput, 0.5f, 0);
    rig.noise.process();
    EXPECT_EQ (rig.noise.getGeneratorFactor(), NoiseSection::generatorBase);
    rig.noise.setInputAmount (9, NoiseSection::generatorInput, -0.5f, 0);
    rig.noise.process();
    EXPECT_NEAR (rig.noise.getGeneratorFactor(), 0.5, 1e-7);
}

TEST (NoiseGenerator, SectionsStartAlongTheConstructionCount)
{
    NoiseSection first;
    // Read after the first section exists, so k is that section's own number. Taking it from the
    // running count keeps the test independent of how many sections other tests have built.
    const int32_t k = NoiseSection::sectionsConstructed();
    NoiseSection second;
    // Divides in float and then widens, since the comparison is exact and a division in double
    // would differ in the last bits. Section 1000 still starts at 1.0; section 1001 would pass it
    // and starts at 0.1 instead.
    const auto expected = [] (int32_t n)
    {
        const float start = static_cast<float> (n) / 1000.0f;
        return start > 1.0f ? 0.1 : static_cast<double> (start);
    };
    EXPECT_EQ (first.getGeneratorState(), expected (k));
    EXPECT_EQ (second.getGeneratorState(), expected (k + 1));
}

TEST (NoiseGenerator, RestartingTheCountStartsTheNextSectionAsTheFirst)
{
    // Makes sure the count is above zero, so that the restart has something to undo.
    NoiseSection earlier;
    NoiseSection::restartSectionCount();
    NoiseSection first;
    EXPECT_EQ (NoiseSection::sectionsConstructed(), 1);
    EXPECT_EQ (first.getGeneratorState(), static_cast<double> (1.0f / 1000.0f));
}

struct ModulationCase
{
    int input;
    float amount; // source at 1.0, bipolar
    // Values expected on voice 0 while the modulation is on. The knobs stand at 1000 and 100 Hz
    // with both resonances at 0.707, so a field equal to its knob checks that the other inputs do
    // not spill into it.
    float lowpass, highpass, lowpassRes, highpassRes;
};

class NoiseFilterModulation : public ::testing::TestWithParam<ModulationCase>
{
};

TEST_P (NoiseFilterModulation, LimitsAndReturnToTheKnob)
{
    const auto c = GetParam();
    NoiseRig rig;
    rig.noise.setFilters (1000.0f, 0.707f, 100.0f, 0.707f);
    // Kept from before any modulation, to be compared exactly once the amount is back at zero.
    const auto knobLowpass = rig.noise.getLowpassCoefficients (0);
    ModuleTestSource mod (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    mod.set (1.0f);
    rig.noise.connectInput (c.input, &mod.port, 12, 0, 2, 0);
    rig.noise.setInputAmount (12, c.input, c.amount, 0);
    rig.noise.process();
    EXPECT_NEAR (rig.noise.getLowpassCutoff (0), c.lowpass, c.lowpass * 1e-5);
    EXPECT_NEAR (rig.noise.getHighpassCutoff (0), c.highpass, c.highpass * 1e-5);
    EXPECT_FLOAT_EQ (rig.noise.getLowpassResonance (0), c.lowpassRes);
    EXPECT_FLOAT_EQ (rig.noise.getHighpassResonance (0), c.highpassRes);
    EXPECT_EQ (rig.noise.getLowpassCutoff (1), 1000.0f); // other voices untouched

    // Amount back to 0: the filter is the knob's again, without a knob move.
    rig.noise.setInputAmount (12, c.input, 0.0f, 0);
    // The amount takes effect during processing, so the getters show the knob values only after
    // this call. They are compared exactly: a filter that returned by small steps would leave a
    // remainder.
    rig.noise.process();
    EXPECT_EQ (rig.noise.getLowpassCutoff (0), 1000.0f);
    EXPECT_EQ (rig.noise.getHighpassCutoff (0), 100.0f);
    EXPECT_EQ (rig.noise.getLowpassResonance (0), 0.707f);
    EXPECT_EQ (rig.noise.getHighpassResonance (0), 0.707f);
    EXPECT_EQ (rig.noise.getLowpassCoefficients (0).b0, knobLowpass.b0);
    EXPECT_EQ (rig.noise.getLowpassCoefficients (0).a1, knobLowpass.a1);
}

// Cutoff amounts act as semitones: 12 doubles 1000 Hz to 2000, and -12 halves 100 Hz to 50. With
// 120 the low-pass would pass 1 MHz and is held at 20000; with -120 the high-pass would fall to
// about 0.1 Hz and is held at 20. Resonance moves by ten times the amount: 0.707 + 5 = 5.707,
// while 20.707 is held at 11 and -9.293 at 0.1.
INSTANTIATE_TEST_SUITE_P (
    Inputs, NoiseFilterModulation,
    ::testing::Values (ModulationCase{NoiseSection::lowpassInput, 12.0f, 2000.0f, 100.0f, 0.707f, 0.707f},
                       ModulationCase{NoiseSection::lowpassInput, 120.0f, 20000.0f, 100.0f, 0.707f, 0.707f},
                       ModulationCase{NoiseSection::highpassInput, -120.0f, 1000.0f, 20.0f, 0.707f, 0.707f},
                       ModulationCase{NoiseSection::highpassInput, -12.0f, 1000.0f, 50.0f, 0.707f, 0.707f},
                       ModulationCase{NoiseSection::lowpassResInput, 0.5f, 1000.0f, 100.0f, 5.707f, 0.707f},
                       ModulationCase{NoiseSection::lowpassResInput, 2.0f, 1000.0f, 100.0f, 11.0f, 0.707f},
                       ModulationCase{NoiseSection::highpassResInput, -1.0f, 1000.0f, 100.0f, 0.707f, 0.1f}));

// A source at 0 becomes -1, which at an amount of 12 lowers the cutoff by an octave, from 1000 to
// 500 Hz. Read without the mapping, it would leave the cutoff at 1000.
TEST (NoiseModulation, UnipolarSourcesAreMappedToBipolar)
{
    NoiseRig rig;
    rig.noise.setFilters (1000.0f, 0.707f, 100.0f, 0.707f);
    ModuleTestSource env (blockLength, OutputPort::blockConstant, OutputPort::unipolar);
    env.set (0.0f); // unipolar 0 reads as -1
    rig.noise.connectInput (NoiseSection::lowpassInput, &env.port, 3, 0, 1, 0);
    rig.noise.setInputAmount (3, NoiseSection::lowpassInput, 12.0f, 0);
    rig.noise.process();
    EXPECT_NEAR (rig.noise.getLowpassCutoff (0), 500.0f, 0.01f);
}

// The input is connected before the first block, so the silence must be exact from the very first
// sample. Setting the amount to 0 while the source stays connected brings the gain back to 1.
TEST (NoiseOutput, LevelInputScalesTheVoice)
{
    NoiseRig a;
    ModuleTestSource mod (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    mod.set (1.0f);
    a.noise.connectInput (NoiseSection::levelInput, &mod.port, 2, 0, 2, 0);
    a.noise.setInputAmount (2, NoiseSection::levelInput, -1.0f, 0); // 1 + m = 0
    const auto silent = a.render (blockLength * 10);
    EXPECT_EQ (rmsOf (silent.data(), static_cast<int> (silent.size())), 0.0);
    a.noise.setInputAmount (2, NoiseSection::levelInput, 0.0f, 0);
    const auto loud = a.render (blockLength * 10);
    EXPECT_GT (rmsOf (loud.data(), static_cast<int> (loud.size())), 0.1);
}

TEST (NoiseOutput, CodeTenIsSilent)
{
    NoiseRig rig (44100.0, NoiseSection::silentCode);
    const auto samples = rig.render (blockLength * 20);
    EXPECT_EQ (rmsOf (samples.data(), static_cast<int> (samples.size())), 0.0);
}

// Deactivating a voice and releasing an output differ: the first leaves the last block standing in
// the port, the second zeroes it at the next process(). The voice is already inactive when the
// output is released, so the clearing cannot depend on it being rendered.
TEST (NoiseOutput, ReleasedOutputIsClearedOnceAndInactiveVoicesKeepTheirBlock)
{
    NoiseRig rig;
    rig.noise.process();
    ASSERT_GT (rmsOf (rig.out->data, blockLength), 0.0);
    rig.noise.setVoiceActive (0, false);
    const std::vector<float> kept (rig.out->data, rig.out->data + blockLength);
    rig.noise.process();
    EXPECT_EQ (std::vector<float> (rig.out->data, rig.out->data + blockLength), kept);

    rig.noise.releaseOutput (NoiseSection::noiseOutput);
    EXPECT_FALSE (rig.noise.isInUse());
    rig.noise.process();
    EXPECT_EQ (rmsOf (rig.out->data, blockLength), 0.0);
}

TEST (NoiseOutput, VoicesAndPortsOutsideTheRangeAreIgnored)
{
    NoiseSection noise;
    noise.prepare (44100.0, blockLength);
    ModuleTestSource mod (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    // Valid voices are 0 to 15, so -1 and 16 sit just outside either end.
    for (int voice : {-1, 16, 1000})
    {
        EXPECT_EQ (noise.getOutput (NoiseSection::noiseOutput, voice), nullptr);
        EXPECT_EQ (noise.connectInput (NoiseSection::lowpassInput, &mod.port, 1, voice, 2, 0), 0);
        noise.setInputAmount (1, NoiseSection::lowpassInput, 12.0f, voice);
        noise.disconnectInput (NoiseSection::lowpassInput, 1, voice);
        noise.setNoiseType (NoiseSection::perlinCode, voice);
        noise.setVoiceActive (voice, true);
    }
    EXPECT_EQ (noise.getOutput (1, 0), nullptr);
    EXPECT_FALSE (noise.isInUse());
    EXPECT_EQ (noise.connectInput (0, &mod.port, 1, 0, 2, 0), 0);
    EXPECT_EQ (noise.connectInput (7, &mod.port, 1, 0, 2, 0), 0);
    // Had an ignored call written to a neighbouring voice, a type or a start position would have
    // changed here. Untouched positions are v blocks in, up to 660 for voice 15.
    for (int v = 0; v < NoiseSection::numVoices; ++v)
    {
        EXPECT_EQ (noise.getNoiseType (v), NoiseSection::whiteCode);
        EXPECT_EQ (noise.getReadPosition (v), v * blockLength);
    }
}

class NoiseBadRate : public ::testing::TestWithParam<double>
{
};

// The segment must stay a whole number of blocks and at least one, whatever rate comes in. At 30
// Hz, for example, 30 / 44 cuts to zero blocks unless the rate is raised first.
TEST_P (NoiseBadRate, ClampsAndNeverReadsOutsideItsBuffers)
{
    for (int32_t code :
         {NoiseSection::whiteCode, NoiseSection::pinkCode, NoiseSection::perlinCode, NoiseSection::fbmCode})
    {
        NoiseRig rig (GetParam(), code);
        EXPECT_GE (rig.noise.getSampleRate(), ModuleSampleRate::minimum);
        EXPECT_LE (rig.noise.getSampleRate(), ModuleSampleRate::maximum);
        EXPECT_GE (rig.noise.getSegmentLength(), rig.noise.getBlockSize());
        EXPECT_EQ (rig.noise.getSegmentLength() % rig.noise.getBlockSize(), 0);
        // Sends the same bad value through the second way of setting a rate, which does not go
        // through prepare().
        rig.noise.setSampleRate (GetParam());
        for (int b = 0; b < 100; ++b)
        {
            rig.noise.process();
            // Positions are checked for idle voices too, as any of them may be activated later and
            // must then find a full block inside the buffer.
            for (int v = 0; v < NoiseSection::numVoices; ++v)
            {
                const int32_t pos = rig.noise.getReadPosition (v);
                ASSERT_GE (pos, 0);
                ASSERT_LE (static_cast<size_t> (pos + blockLength), rig.noise.getGradientBufferSize());
            }
            for (int n = 0; n < blockLength; ++n)
                ASSERT_TRUE (std::isfinite (rig.out->data[n])) << code << " " << b;
        }
    }
}

// NaN makes ordered comparisons false, so it tests the clamp in another way than zero, tiny or
// negative rates do.
INSTANTIATE_TEST_SUITE_P (Rates, NoiseBadRate, ::testing::Values (0.0, 1e-9, 30.0, -48000.0, std::nan ("")));

// The segment length divides by the block size, so zero must be replaced before that. With a block
// of one sample the segment is the full 44100.
TEST (NoiseBadRate, ZeroBlockSizeIsRaisedToOne)
{
    NoiseSection noise;
    noise.prepare (44100.0, 0);
    EXPECT_EQ (noise.getBlockSize(), 1);
    EXPECT_EQ (noise.getSegmentLength(), 44100);
}

// A voice that runs alone is rendered in one pass; more voices go through the
// side-by-side lanes. Whatever voices run and whatever the types, the one pass
// must leave the outputs, the shared generator and every voice's filter
// memories bit for bit where the lanes leave them, through a long stretch of
// one voice, with its level down, and on into other voices and types.
namespace
{
struct PassCase
{
    const char* name;
    int alone;                   // the voice that runs alone
    int32_t code;                // its type
    // Shifted by one: entry 0 belongs to voice 1. An entry for the voice that runs alone is
    // overridden by code.
    std::vector<int32_t> others; // types of voices 1..15 (white where not given)
    std::vector<int> joining;    // voices that run with it in the middle stretch
    int32_t laterCode;           // its type from the middle stretch on
    bool levelDownFirst;         // level input at 1 + m = 0 through the first stretch
    bool modulatedLowpass;       // a moving source on its low-pass cutoff
};

const PassCase passCases[] = {
    {"WhiteAloneLevelDownThenUp", 0, NoiseSection::whiteCode, {}, {}, NoiseSection::whiteCode, true, false},
    {"WhiteAloneThenSeveral", 0, NoiseSection::whiteCode, {}, {3, 7, 15}, NoiseSection::whiteCode, true, false},
    {"PinkAlone", 0, NoiseSection::pinkCode, {}, {2}, NoiseSection::pinkCode, true, false},
    {"PerlinAlone", 0, NoiseSection::perlinCode, {}, {5, 6}, NoiseSection::perlinCode, false, false},
    {"FbmAlone", 0, NoiseSection::fbmCode, {}, {1}, NoiseSection::fbmCode, true, false},
    // An idle voice set to pink: the running white voice's pink filter still steps.
    {"WhiteAloneBesidePinkIdleThenPink",
     0,
     NoiseSection::whiteCode,
     {NoiseSection::pinkCode},
     {},
     NoiseSection::pinkCode,
     false,
     false},
    {"SilentAloneThenWhite", 0, NoiseSection::silentCode, {}, {4}, NoiseSection::whiteCode, true, false},
    {"OtherVoiceAloneModulated", 6, NoiseSection::whiteCode, {}, {0, 9}, NoiseSection::whiteCode, false, true},
};

// One section with its own modulation sources. Two rigs built from the same case receive identical
// calls and signals, so the path is the one thing that differs between them.
struct PassRig
{
    PassRig (NoiseBiquadLanes::Path path, const PassCase& c)
        : level (blockLength, OutputPort::blockConstant), cutoff (blockLength, OutputPort::perSample)
    {
        // Must come before the section is built, because its generator start is taken from the
        // count. The section is held by pointer for this reason: a plain member would be
        // constructed before this body runs, and the two rigs would start from different states.
        NoiseSection::restartSectionCount();
        noise = std::make_unique<NoiseSection>();
        noise->prepare (88200.0, blockLength);
        noise->setPath (path);
        noise->setLevelScale (1.5f);
        noise->setFilters (9000.0f, 1.3f, 40.0f, 0.9f);
        for (int v = 0; v < NoiseSection::numVoices; ++v)
        {
            outs[static_cast<size_t> (v)] = noise->getOutput (NoiseSection::noiseOutput, v);
            // For voice 0 this wraps to a huge index; the test of v > 0 on the next line keeps it
            // from being used.
            const size_t other = static_cast<size_t> (v - 1);
            noise->setNoiseType (v > 0 && other < c.others.size() ? c.others[other] : NoiseSection::whiteCode, v);
        }
        // Comes after the loop, which has just given this voice another type.
        noise->setNoiseType (c.code, c.alone);
        level.set (1.0f);
        noise->connectInput (NoiseSection::levelInput, &level.port, 1, c.alone, 2, 0);
        if (c.modulatedLowpass)
        {
            noise->connectInput (NoiseSection::lowpassInput, &cutoff.port, 2, c.alone, 2, 0);
            noise->setInputAmount (2, NoiseSection::lowpassInput, 24.0f, c.alone);
        }
    }

    // Chunks 0 to 149 run the one voice alone, 150 to 249 add the joining voices and switch to
    // laterCode, and 250 to 349 run it alone again. State left wrong by one stretch therefore
    // shows up in the next. Types, amounts, source and active flags must be set before process(),
    // which reads them.
    void chunk (const PassCase& c, int index)
    {
        const bool middle = index >= 150 && index < 250;
        if (index == 150)
            noise->setNoiseType (c.laterCode, c.alone);
        noise->setInputAmount (1, NoiseSection::levelInput, c.levelDownFirst && index < 150 ? -1.0f : 0.0f, c.alone);
        cutoff.sine (700.0);
        for (int v = 0; v < NoiseSection::numVoices; ++v)
        {
            const bool joins = middle && std::find (c.joining.begin(), c.joining.end(), v) != c.joining.end();
            noise->setVoiceActive (v, v == c.alone || joins);
        }
        noise->process();
    }

    std::unique_ptr<NoiseSection> noise;
    std::array<OutputPort*, NoiseSection::numVoices> outs{};
    // The section has been given the addresses of these ports, so a rig must not be moved while it
    // is rendering.
    ModuleTestSource level, cutoff;
};

// Stricter than ==: it tells 0.0 from -0.0 and accepts two NaNs with the same bits.
bool sameBits (const void* a, const void* b, size_t bytes)
{
    return std::memcmp (a, b, bytes) == 0;
}

class NoiseOnePass : public ::testing::TestWithParam<PassCase>
{
};

TEST_P (NoiseOnePass, LeavesWhatTheLanesLeave)
{
    const auto& c = GetParam();
    PassRig pass (NoiseBiquadLanes::Path::automatic, c);
    PassRig lanes (NoiseBiquadLanes::Path::baseline, c);
    double heard = 0.0;
    for (int index = 0; index < 350; ++index)
    {
        pass.chunk (c, index);
        lanes.chunk (c, index);
        SCOPED_TRACE (testing::Message() << "chunk " << index);
        const double generatorPass = pass.noise->getGeneratorState();
        const double generatorLanes = lanes.noise->getGeneratorState();
        // The generator is shared by the voices, so a path that drew one number too many would
        // alter all later noise. Checking after each chunk names the first one that differs.
        ASSERT_TRUE (sameBits (&generatorPass, &generatorLanes, sizeof (double)));
        // Voices that did not run are compared as well, since neither path may disturb their
        // memories or their last block.
        for (int v = 0; v < NoiseSection::numVoices; ++v)
        {
            const auto a = pass.noise->getMemory (v);
            const auto b = lanes.noise->getMemory (v);
            // sizeof gives the full byte count because the memories are fixed-size arrays held in
            // place; for a vector it would measure just the handle.
            ASSERT_TRUE (sameBits (a.filters.data(), b.filters.data(), sizeof a.filters)) << "voice " << v;
            ASSERT_TRUE (sameBits (a.pink.data(), b.pink.data(), sizeof a.pink)) << "voice " << v;
            ASSERT_TRUE (
                sameBits (pass.outs[(size_t)v]->data, lanes.outs[(size_t)v]->data, sizeof (float) * blockLength))
                << "voice " << v;
            ASSERT_EQ (pass.noise->getReadPosition (v), lanes.noise->getReadPosition (v));
        }
        // Counted from chunk 150 on, because several cases hold the level at zero before that.
        if (index >= 150)
            heard += rmsOf (pass.outs[(size_t)c.alone]->data, blockLength);
    }
    // The comparison is of real noise, not of silence.
    EXPECT_GT (heard, 1.0);
    EXPECT_NE (pass.noise->getMemory (c.alone).filters[8], 0.0); // the high-pass's x1
}

// The generator turns each case's name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Cases, NoiseOnePass, ::testing::ValuesIn (passCases),
                          [] (const testing::TestParamInfo<PassCase>& info) { return std::string (info.param.name); });
} // namespace
