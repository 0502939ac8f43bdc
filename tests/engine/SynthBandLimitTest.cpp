#include "engine/Synth.h"
#include "support/SpectrumAnalyser.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// An oversampling owner runs the Synth at a multiple of the host rate and
// decimates its output. Whatever the Synth puts above the host's Nyquist
// frequency, the decimator's transition band folds back in part, so the
// oscillators must stay below it whatever the processing rate.
namespace
{
constexpr double imageLimitDb = -80.0;

struct Case
{
    double hostRate;
    int factor;
    int note;
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.hostRate << " Hz host at " << c.factor << "x, MIDI " << c.note;
}

double noteHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// A held sawtooth on VCO1 at 8' into VCF1 wide open (20 kHz, no resonance,
// no envelope), full sustain, the other oscillators off, no noise.
std::vector<float> renderOpenSaw (const Case& c, int settle, int length)
{
    const double rate = c.hostRate * c.factor;
    auto synth = std::make_unique<Synth>();
    synth->prepare (rate);
    synth->setBandLimit (0.5 * c.hostRate);
    synth->setOscillatorRange (0, 3);
    synth->setOscillatorWave (0, 0.0);
    for (int o = 1; o < Synth::numOscillators; ++o)
        synth->setOscillatorEnabled (o, false);
    synth->setRoutingSwitch (0, true);
    for (int f = 0; f < Synth::numFilters; ++f)
        synth->setFilter (f, 0, 20000.0, 0.0, 0.0, 0.0, 0.0);
    for (int e = 0; e < 3; ++e)
        synth->setEnvelope (e, 1.0, 100.0, 1.0, 100.0);
    synth->getEngine().setNoise (0, 20000.0f, 0.707f, 20.0f, 0.707f, -90.0f, 0.0f);
    synth->setPlayingMode (3, 1, 1.0);

    const uint8_t noteOn[3] = {0x90, (uint8_t)c.note, 100};
    std::vector<double> left ((size_t)(settle + length)), right (left.size());
    synth->handleMidiMessage (noteOn, 0);
    constexpr int block = 512;
    for (size_t pos = 0; pos < left.size(); pos += block)
    {
        const int n = (int)std::min<size_t> (block, left.size() - pos);
        synth->renderBlock (left.data() + pos, right.data() + pos, true, n);
    }
    synth->freeBuffers();
    return std::vector<float> (left.begin() + settle, left.end());
}

class SynthBandLimit : public testing::TestWithParam<Case>
{
};

// Every oscillator unit's factor: the same for all of them, or -1.
double sharedBandLimitFactor (Synth& synth)
{
    const double first = synth.getOscillator (0, 0).getUnit().getOscillatorSection()->getBandLimitFactor();
    for (int o = 0; o < Synth::numOscillators; ++o)
        for (int v = 0; v < Synth::numVoices; ++v)
            if (synth.getOscillator (o, v).getUnit().getOscillatorSection()->getBandLimitFactor() != first)
                return -1.0;
    return first;
}
} // namespace

// The owner sets the limit where it sets the rate, in either order, and the
// Synth may be prepared again in between: each step leaves the oscillators
// limited to the last limit set, at the rate they now run at.
TEST (SynthBandLimitSteps, TheLimitHoldsAcrossPrepareAndRateChanges)
{
    auto synth = std::make_unique<Synth>();
    const auto prepare = [&] (double rate) { return [&synth, rate] { synth->prepare (rate); }; };
    const auto rate = [&] (double r) { return [&synth, r] { synth->setSampleRate (r); }; };
    const auto limit = [&] (double hz) { return [&synth, hz] { synth->setBandLimit (hz); }; };
    const struct
    {
        const char* what;
        std::function<void()> step;
        double factor;
    } steps[] = {
        {"prepared at 44.1 kHz", prepare (44100.0), 1.0},
        {"host Nyquist at the host rate", limit (22050.0), 1.0},
        {"2x", rate (88200.0), 2.0},
        {"4x", rate (176400.0), 4.0},
        {"prepared again at 4x", prepare (176400.0), 4.0},
        {"back to the host rate", rate (44100.0), 1.0},
        {"a limit above Nyquist", limit (30000.0), 1.0},
        {"48 kHz host at 2x, rate first", rate (96000.0), 1.6},
        {"then its limit", limit (24000.0), 2.0},
        {"no limit", limit (0.0), 1.0},
        {"a NaN limit is no limit", limit (std::nan ("")), 1.0},
    };
    for (const auto& s : steps)
    {
        s.step();
        EXPECT_DOUBLE_EQ (sharedBandLimitFactor (*synth), s.factor) << s.what;
    }
    synth->freeBuffers();
}

// Measured at the processing rate: between 20 Hz and just below the host's
// Nyquist frequency nothing that is not a harmonic (what the oscillators fold
// themselves), and from there up to the processing rate's Nyquist frequency
// nothing at all (what the decimator would fold).
TEST_P (SynthBandLimit, NothingReachesPastTheHostNyquistFrequency)
{
    const Case c = GetParam();
    const double rate = c.hostRate * c.factor;
    // 1 s to settle, then about 1.4 s at any factor: the same resolution in Hz.
    const int length = 65536 * c.factor;
    const auto signal = renderOpenSaw (c, (int)rate, length);

    const SpectrumAnalyser spectrum (signal, rate);
    const double nominal = noteHz (c.note);
    const double f0 = spectrum.peakHzIn (0.97 * nominal, 1.03 * nominal);
    ASSERT_NEAR (f0, nominal, 0.03 * nominal);

    const double hostNyquist = 0.5 * c.hostRate;
    EXPECT_LE (spectrum.worstImageDb (f0, 20.0, hostNyquist - 100.0), imageLimitDb);
    if (c.factor > 1)
    {
        const double w = spectrum.harmonicHalfWidth (f0, f0);
        const double fundamental = spectrum.peakIn (f0 - w, f0 + w);
        const double above = spectrum.peakIn (hostNyquist, 0.5 * rate);
        EXPECT_LE (20.0 * std::log10 (above / fundamental), imageLimitDb);
    }
}

INSTANTIATE_TEST_SUITE_P (RatesFactorsAndNotes, SynthBandLimit,
                          testing::Values (Case{48000, 1, 100}, Case{48000, 2, 100}, Case{48000, 4, 100},
                                           Case{48000, 1, 106}, Case{48000, 2, 106}, Case{48000, 4, 106},
                                           Case{96000, 1, 100}, Case{96000, 2, 100}, Case{96000, 4, 100},
                                           Case{96000, 1, 106}, Case{96000, 2, 106}, Case{96000, 4, 106}),
                          [] (const auto& info)
                          {
                              return "at" + std::to_string ((int)info.param.hostRate) + "Hz_" +
                                     std::to_string (info.param.factor) + "x_note" + std::to_string (info.param.note);
                          });
