#pragma once

#include "dsp/core/OnePoleHP.h"
#include "dsp/core/OnePoleLP.h"
#include "dsp/core/ParameterSmoother.h"
#include "dsp/stk/DelayL.h"
#include "dsp/stk/Effect.h"
#include "dsp/stk/ModulatedGlideLanes.h"
#include "dsp/stk/Noise.h"
#include "dsp/stk/SineWave.h"

#include <array>

namespace stk
{
// Stereo plate reverb on the Dattorro topology: per channel a pre-delay, a
// band-limiting high-pass and low-pass and four input diffusers; a tank of two
// cross-coupled halves (modulated all-pass, delay, damping, all-pass, delay)
// with the decay at each half's input and after its damping; a fixed set of
// output taps. Lengths are samples at 29761 Hz scaled by rate and size.
//
// Lines are sized from the rate they must serve (reserve / prepare), so every
// length fits and no line ever clamps (and warns) while ticking. Audio thread
// for tick; everything else on the preparing thread.
class Lexicon : public Effect
{
public:
    explicit Lexicon (DSPHost* dspHost);
    ~Lexicon() override;

    // Makes every line long enough for the given working rate at the largest
    // size; allocates only when that is more than the lines already hold.
    void reserve (double largestRate);

    // Grows the lines for the rate (when not reserved already), prepares the
    // smoothers and switches delay smoothing on. A rate change resamples what
    // the lines hold to the new rate.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Recomputes every length, the modulation and the filter coefficients for
    // a working rate in Hz.
    void updateDelays (double rate);
    void sampleRateChanged (double newRate, double oldRate) override;

    // Seconds, limited to 0..maxPreDelaySeconds.
    void setPreDelay (double seconds);
    // Hz, tank damping low-pass corner.
    void setDamping (double hz);

    // Takes effect at the next updateDelays; limited to 0..maxSize.
    void setSize (double newSize) noexcept;
    // Reached through their smoothers during ticks.
    void setDecay (double newDecay) noexcept { decay = newDecay; }
    void setLowCut (double hz) noexcept { lowCutFrequency = hz; }
    void setHighCut (double hz) noexcept { highCutFrequency = hz; }
    void setDecayDiffusion1 (double d) noexcept { decayDiffusion1 = d; }
    void setDecayDiffusion2 (double d) noexcept { decayDiffusion2 = d; }

    // Leaves the reverb as it is.
    void clear() override {}

    // One stereo sample; returns the left output, lastOut(0/1) hold both.
    double tick (double inL, double inR) noexcept;

    // Whether the reverb holds nothing: every line, filter and output at
    // exact zero, so that silence in gives silence out.
    bool isSilent() const noexcept;
    // n ticks of silence into a silent reverb without the signal work: the
    // modulation, the smoothers, the lines' positions and glides and the
    // noise move on exactly as n ticks would move them. The path is for the
    // tests, which try each.
    void skipSilence (int n, ModulatedGlideLanes::Path path = ModulatedGlideLanes::Path::automatic) noexcept;

    double getSize() const noexcept { return size; }
    double getScale() const noexcept { return k; }
    double getDecay() const noexcept { return decay; }
    double getLowCut() const noexcept { return lowCutFrequency; }
    double getHighCut() const noexcept { return highCutFrequency; }
    double getDamping() const noexcept { return dampingFrequency; }
    double getDecayDiffusion1() const noexcept { return decayDiffusion1; }
    double getDecayDiffusion2() const noexcept { return decayDiffusion2; }
    double getPreDelay() const noexcept { return preDelay; }
    double getModulationDepth() const noexcept { return depth; }
    double getPreparedRate() const noexcept { return preparedRate; }
    double getWorkingRate() const noexcept { return workingRate; }
    double getReservedRate() const noexcept { return reservedRate; }

    // The lines in a fixed order, for inspection: pre-delays L, R; diffusers
    // L 1..4, R 1..4; all-passes AP1..AP4; delays D1..D4.
    static constexpr int numLines = 18;
    const DelayL& getLine (int index) const noexcept { return *lines[static_cast<size_t> (index)]; }
    // Nominal length of a line at 29761 Hz and size 1 (pre-delays: 0).
    static double getNominalLength (int index) noexcept;
    // Centre delay of AP1..AP4 (index 0..3) around which it is modulated.
    double getModulationCentre (int allPass) const noexcept;
    // The modulators M1..M4 (index 0..3), for inspection.
    const SineWave& getModulator (int index) const noexcept { return modulators[static_cast<size_t> (index)]; }

    // Rate at which the nominal lengths are given, in Hz.
    static constexpr double nominalRate = 29761.0;
    // Largest room (the plate's room mode 2).
    static constexpr double maxSize = 1.3;
    // Longest pre-delay offered; the plate itself uses none.
    static constexpr double maxPreDelaySeconds = 0.1;
    // Peak modulation of the tank all-passes, in nominal samples.
    static constexpr double modulationDepth = 8.0;

private:
    unsigned long lineCapacityFor (int index, double rate) const noexcept;
    void growLines (double rate);
    void applyPreDelay() noexcept;
    double allPassDiffuse (DelayL& line, double x, double g) noexcept;
    void smoothCorners() noexcept;
    // The next delay of the tank all-pass modulator m drives.
    double modulatedDelay (size_t m) noexcept;

    double size = 1.0;
    double k = 1.0;
    double preDelay = 0.0;
    DelayL preDelayL, preDelayR;
    std::array<DelayL, 4> diffusersL, diffusersR;
    std::array<DelayL, 4> allPasses;
    std::array<DelayL, 4> tankDelays;
    double lowCutFrequency = 100.0;
    double highCutFrequency = 11000.0;
    double decay = static_cast<double> (0.8f);
    double dampingFrequency = 12000.0;
    std::array<double, 4> inputDiffusionL{0.75, 0.75, 0.625, 0.625};
    std::array<double, 4> inputDiffusionR{0.75, 0.75, 0.625, 0.625};
    double decayDiffusion1 = static_cast<double> (0.7f);
    double decayDiffusion2 = 0.5;
    // M1 drives AP1, M2 AP3, M3 AP2, M4 AP4; each keeps its centre delay in ownerValue.
    std::array<SineWave, 4> modulators;
    double depth = 8.0;
    OnePoleLP inputLowPassL, inputLowPassR;
    OnePoleHP inputHighPassL, inputHighPassR;
    OnePoleLP dampingA, dampingB;
    ParameterSmoother decaySmoother;
    double preparedRate = 44100.0;
    Noise noise;
    OnePoleLP inputFollower;
    double noiseGain = 1.0;
    ParameterSmoother highCutSmoother, lowCutSmoother;

    double workingRate = 44100.0;
    double reservedRate = 0.0;
    double contentRate = 44100.0;
    // Output tap offsets in samples at the current scale, in the order of the sums.
    std::array<unsigned long, 7> tapsL{}, tapsR{};
    // Last smoothed corners, so a settled corner costs no exponential.
    float lastLowCut[2]{-1.0f, -1.0f};
    float lastHighCut[2]{-1.0f, -1.0f};
    std::array<DelayL*, numLines> lines{};
};
} // namespace stk
