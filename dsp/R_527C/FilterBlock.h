#pragma once

#include "dsp/core/IBlock.h"
#include "dsp/core/OnePoleHP.h"
#include "dsp/core/OnePoleLP.h"
#include "dsp/filters/DiodeLadder.h"
#include "dsp/filters/OTACascade.h"
#include "dsp/filters/SVFilter.h"
#include "dsp/filters/SallenKeyFilter.h"
#include "dsp/filters/TransistorLadder.h"

#include <cmath>
#include <cstdint>

class SVFilterLanes;

namespace R_527C
{
// Which of the five models runs.
enum FilterModel : int32_t
{
    transistorLadderModel = 0,
    diodeLadderModel = 1,
    otaCascadeModel = 2,
    stateVariableModel = 3,
    sallenKeyModel = 4
};

// Which output of the running model is heard.
enum FilterMode : int32_t
{
    lowPassMode = 0,
    bandPassMode = 1,
    highPassMode = 2,
    notchMode = 3
};

// The multi-mode filter of a filter section: -12 dB into a 10 Hz DC blocker,
// the selected model with cutoff and resonance smoothed at 10 Hz, and the
// inverse gain at the output, so the pass band has unity gain while the
// models' saturation (+-8 inside) sits near 31.8 in input units.
// Audio thread for processing and setters; the rate changes during preparation.
class FilterBlock : public IBlock
{
public:
    explicit FilterBlock (DSPHost* dspHost);
    ~FilterBlock() override;

    void sampleRateChanged (double newRate, double oldRate) override;

    // Pull-style: filters the input block's output once per tick.
    double process (const TickContext& context) override;
    double lastOutput() const override { return lastOut; }
    void setInput (IBlock* source) noexcept { input = source; }

    // Filters one sample in place.
    void processSample (double& sample) noexcept;

    // Filters n samples in place, as n processSample calls. With the target
    // arrays (Hz, model units), sample i's targets are set just before it, as
    // setCutoffTarget and setResonanceTarget would; null keeps the targets.
    void processChunk (double* samples, int n, const float* cutoffTargets, const float* resonanceTargets) noexcept;

    // The same chunk in two halves around a batch of filters stepped side by
    // side (state-variable model only, see runsInLanes): beginLanes works out
    // every sample's coefficients and hands the samples and the state to the
    // lane; after the lanes have run, endLanes takes the state back and writes
    // the filtered samples. Together, exactly processChunk.
    bool runsInLanes() const noexcept { return activeModel == &stateVariable; }
    void beginLanes (SVFilterLanes& lanes, int lane, const double* samples, int n, const float* cutoffTargets,
                     const float* resonanceTargets) noexcept;
    void endLanes (const SVFilterLanes& lanes, int lane, double* samples, int n) noexcept;

    // Targets in Hz and in the model's resonance units. A non-finite target
    // (from a damaged preset, say) is ignored: it would otherwise stay in the
    // smoother for ever.
    void setCutoffTarget (float hz) noexcept
    {
        if (std::isfinite (hz))
            cutoffTarget = hz;
    }
    void setResonanceTarget (float resonance) noexcept
    {
        if (std::isfinite (resonance))
            resonanceTarget = resonance;
    }

    void setModel (int32_t newModel) noexcept;
    void setMode (int32_t newMode) noexcept;
    void reset() noexcept;

    int32_t getModel() const noexcept { return model; }
    int32_t getMode() const noexcept { return mode; }
    VCFilter& getActiveModel() const noexcept { return *activeModel; }
    float getSmoothedCutoff() const noexcept { return cutoffSmoother.getState(); }
    float getSmoothedResonance() const noexcept { return resonanceSmoother.getState(); }
    float getCutoffTarget() const noexcept { return cutoffTarget; }
    float getResonanceTarget() const noexcept { return resonanceTarget; }

    // -12 dB: 10^-0.6 in single precision.
    static constexpr float inputGain = 0.25118864f;
    // Its inverse, for the output: for this gain, y times it in double,
    // rounded to single, is y / inputGain in single for every float y (checked
    // over all of them), without a division per sample.
    static constexpr double inverseInputGain = 1.0 / static_cast<double> (inputGain);
    // Corner of the DC blocker and of both parameter smoothers, Hz.
    static constexpr double smoothingCorner = 10.0;

private:
    void updateCoefficients (double rate) noexcept;
    template <typename Model> void processWith (Model& active, double& sample) noexcept;
    void stepStateVariableParameters() noexcept;

    const float gain = inputGain;
    OnePoleHP dcBlocker;
    int32_t model = transistorLadderModel;
    int32_t mode = lowPassMode;
    VCFilter* activeModel;
    TransistorLadder transistorLadder;
    DiodeLadder diodeLadder;
    OTACascade otaCascade;
    SVFilter stateVariable;
    SallenKeyFilter sallenKey;
    float cutoffTarget = 0.0f;
    float resonanceTarget = 0.0f;
    double lastOut = 0.0;
    int32_t lastTick = -1;
    OnePoleLP cutoffSmoother;
    OnePoleLP resonanceSmoother;
    // Both smoothers at a fixed point for these targets (state-variable model only).
    bool parametersSettled = false;
    float settledCutoffTarget = 0.0f;
    float settledResonanceTarget = 0.0f;
    IBlock* input = nullptr;
};
} // namespace R_527C
