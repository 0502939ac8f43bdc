#include "dsp/R_527C/FilterBlock.h"

#include "dsp/core/DSPHost.h"
#include "dsp/filters/SVFilterLanes.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace R_527C
{
namespace
{
    // Calls a model's operations without the virtual dispatch when its type
    // is known exactly (qualified calls), through it otherwise.
    template <typename Model> struct Direct
    {
        Model& m;
        void setParameters (double c, double r) { m.Model::setParameters (c, r); }
        float process (float v) { return m.Model::process (v); }
        float bandpassOutput() const { return m.Model::bandpassOutput(); }
        float highpassOutput() const { return m.Model::highpassOutput(); }
        float notchOutput() const { return m.Model::notchOutput(); }
    };

    template <> struct Direct<VCFilter>
    {
        VCFilter& m;
        void setParameters (double c, double r) { m.setParameters (c, r); }
        float process (float v) { return m.process (v); }
        float bandpassOutput() const { return m.bandpassOutput(); }
        float highpassOutput() const { return m.highpassOutput(); }
        float notchOutput() const { return m.notchOutput(); }
    };
} // namespace

FilterBlock::FilterBlock (DSPHost* dspHost)
    : IBlock (dspHost), dcBlocker (dspHost), activeModel (&transistorLadder), transistorLadder (dspHost),
      diodeLadder (dspHost), otaCascade (dspHost), stateVariable (dspHost), sallenKey (dspHost),
      cutoffSmoother (dspHost), resonanceSmoother (dspHost)
{
    updateCoefficients (host->getSampleRate());
    host->addClient (this);
}

FilterBlock::~FilterBlock()
{
    host->removeClient (this);
}

void FilterBlock::sampleRateChanged (double newRate, double oldRate)
{
    (void)oldRate;
    updateCoefficients (newRate);
}

void FilterBlock::updateCoefficients (double rate) noexcept
{
    parametersSettled = false;
    const float a = OnePoleLP::coefficientFor (smoothingCorner, rate);
    dcBlocker.setCoefficient (a);
    cutoffSmoother.setCoefficient (a);
    resonanceSmoother.setCoefficient (a);
}

double FilterBlock::process (const TickContext& context)
{
    if (context.tick == lastTick)
        return lastOut;

    lastTick = context.tick;
    double sample = input != nullptr ? input->process (context) : 0.0;
    processSample (sample);
    lastOut = sample;
    return lastOut;
}

void FilterBlock::processSample (double& sample) noexcept
{
    // One path for single samples and chunks, so that the model's step has a
    // single caller per model type and inlines into the chunk loop.
    processChunk (&sample, 1, nullptr, nullptr);
}

void FilterBlock::processChunk (double* samples, int n, const float* cutoffTargets,
                                const float* resonanceTargets) noexcept
{
    auto run = [&] (auto& active)
    {
        for (int i = 0; i < n; ++i)
        {
            if (cutoffTargets != nullptr)
                setCutoffTarget (cutoffTargets[i]);
            if (resonanceTargets != nullptr)
                setResonanceTarget (resonanceTargets[i]);
            processWith (active, samples[i]);
        }
    };
    // Every voice filter runs the state-variable model: called directly (not
    // through the model interface) so that it inlines. Same arithmetic.
    if (activeModel == &stateVariable)
        run (stateVariable);
    else
        run (*activeModel);
}

// Model is SVFilter (calls bound at compile time through the wrapper below)
// or VCFilter (virtual calls).
template <typename Model> inline void FilterBlock::processWith (Model& model, double& sample) noexcept
{
    Direct<Model> active{model};

    if constexpr (std::is_same_v<Model, SVFilter>)
    {
        stepStateVariableParameters();
    }
    else
    {
        const float c = cutoffSmoother.process (cutoffTarget);
        const float r = resonanceSmoother.process (resonanceTarget);
        active.setParameters (c, r);
    }

    const float u = static_cast<float> (gain * sample);
    const float v = dcBlocker.process (u);
    // An infinite input would leave the blocker's state infinite for good.
    if (!std::isfinite (dcBlocker.getState()))
        dcBlocker.reset();

    float y = active.process (v);
    switch (mode)
    {
        case bandPassMode:
            y = active.bandpassOutput();
            break;
        case highPassMode:
            y = active.highpassOutput();
            break;
        case notchMode:
            y = active.notchOutput();
            break;
        default:
            break;
    }
    sample = static_cast<float> (static_cast<double> (y) * inverseInputGain);
}

inline void FilterBlock::stepStateVariableParameters() noexcept
{
    // Once both smoothers stand still on unchanged targets, every further
    // step gives the same values, and the model ignores equal arguments at an
    // equal rate: the smoothing and the check are skipped.
    if (!parametersSettled || cutoffTarget != settledCutoffTarget || resonanceTarget != settledResonanceTarget)
    {
        const float previousCutoff = cutoffSmoother.getState();
        const float previousResonance = resonanceSmoother.getState();
        const float c = cutoffSmoother.process (cutoffTarget);
        const float r = resonanceSmoother.process (resonanceTarget);
        stateVariable.SVFilter::setParameters (c, r);
        parametersSettled = c == previousCutoff && r == previousResonance;
        settledCutoffTarget = cutoffTarget;
        settledResonanceTarget = resonanceTarget;
    }
}

void FilterBlock::beginLanes (SVFilterLanes& lanes, int lane, const double* samples, int n, const float* cutoffTargets,
                              const float* resonanceTargets) noexcept
{
    const auto j = static_cast<size_t> (lane);
    // The last sample whose target changes the set one (a repeated target, or
    // one the setter ignores, changes nothing); 0 without targets.
    auto lastChange = [] (const float* targets, int count, float set)
    {
        if (targets == nullptr)
            return 0;
        // Usually one value throughout (a held envelope): only sample 0 can move.
        bool uniform = true;
        for (int i = 1; i < count; ++i)
            uniform &= targets[i] == targets[0];
        if (uniform)
            return 0;
        int last = 0;
        for (int i = 0; i < count; ++i)
            if (std::isfinite (targets[i]) && targets[i] != set)
            {
                set = targets[i];
                last = i;
            }
        return last;
    };
    const int lastMove =
        std::max (lastChange (cutoffTargets, n, cutoffTarget), lastChange (resonanceTargets, n, resonanceTarget));
    int i = 0;
    while (i < n)
    {
        if (cutoffTargets != nullptr)
            setCutoffTarget (cutoffTargets[i]);
        if (resonanceTargets != nullptr)
            setResonanceTarget (resonanceTargets[i]);
        stepStateVariableParameters();
        lanes.a1[i][j] = stateVariable.getA1();
        lanes.a2[i][j] = stateVariable.getA2();
        lanes.a3[i][j] = stateVariable.getA3();
        lanes.k[i][j] = stateVariable.getK();
        ++i;
        // Settled on targets that stay: the remaining steps would all be
        // skipped, so the coefficients stand still from here.
        if (parametersSettled && i > lastMove)
            break;
    }
    lanes.steadyFrom[j] = i;
    for (int s = 0; s < n; ++s)
        lanes.signal[s][j] = samples[s];
    const auto state = stateVariable.getState();
    lanes.ic1[j] = state.ic1;
    lanes.ic2[j] = state.ic2;
    lanes.x[j] = state.x;
    lanes.b[j] = state.b;
    lanes.l[j] = state.l;
    lanes.dcState[j] = dcBlocker.getState();
    lanes.dcCoefficient[j] = dcBlocker.getCoefficient();
    lanes.inputGain[j] = gain;
    lanes.mode[j] = mode;
}

void FilterBlock::endLanes (const SVFilterLanes& lanes, int lane, double* samples, int n) noexcept
{
    const auto j = static_cast<size_t> (lane);
    stateVariable.setState ({lanes.ic1[j], lanes.ic2[j], lanes.x[j], lanes.b[j], lanes.l[j]});
    dcBlocker.setState (static_cast<float> (lanes.dcState[j]));
    for (int i = 0; i < n; ++i)
        samples[i] = lanes.signal[i][j];
}

void FilterBlock::setModel (int32_t newModel) noexcept
{
    if (newModel < diodeLadderModel || newModel > sallenKeyModel)
        newModel = transistorLadderModel;
    if (newModel == model)
        return;

    model = newModel;
    parametersSettled = false;
    switch (model)
    {
        case diodeLadderModel:
            activeModel = &diodeLadder;
            break;
        case otaCascadeModel:
            activeModel = &otaCascade;
            break;
        case stateVariableModel:
            activeModel = &stateVariable;
            break;
        case sallenKeyModel:
            activeModel = &sallenKey;
            break;
        default:
            activeModel = &transistorLadder;
            break;
    }
}

void FilterBlock::setMode (int32_t newMode) noexcept
{
    // Only 0..3 exist; anything else plays as the low-pass.
    mode = newMode >= lowPassMode && newMode <= notchMode ? newMode : lowPassMode;
}

void FilterBlock::reset() noexcept
{
    lastTick = -1;
    lastOut = 0.0;
    parametersSettled = false;
    activeModel->reset();
    cutoffSmoother.setState (cutoffTarget);
    resonanceSmoother.setState (resonanceTarget);
    dcBlocker.reset();
}
} // namespace R_527C
