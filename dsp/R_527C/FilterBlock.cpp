#include "dsp/R_527C/FilterBlock.h"

#include "dsp/DSPHost.h"

#include <cmath>

namespace R_527C
{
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
    const float c = cutoffSmoother.process (cutoffTarget);
    const float r = resonanceSmoother.process (resonanceTarget);
    activeModel->setParameters (c, r);

    const float u = static_cast<float> (gain * sample);
    const float v = dcBlocker.process (u);
    // An infinite input would leave the blocker's state infinite for good.
    if (!std::isfinite (dcBlocker.getState()))
        dcBlocker.reset();

    float y = activeModel->process (v);
    switch (mode)
    {
        case bandPassMode:
            y = activeModel->bandpassOutput();
            break;
        case highPassMode:
            y = activeModel->highpassOutput();
            break;
        case notchMode:
            y = activeModel->notchOutput();
            break;
        default:
            break;
    }
    sample = y / gain;
}

void FilterBlock::setCutoffTarget (float hz) noexcept
{
    if (std::isfinite (hz))
        cutoffTarget = hz;
}

void FilterBlock::setResonanceTarget (float resonance) noexcept
{
    if (std::isfinite (resonance))
        resonanceTarget = resonance;
}

void FilterBlock::setModel (int32_t newModel) noexcept
{
    if (newModel < diodeLadderModel || newModel > sallenKeyModel)
        newModel = transistorLadderModel;
    if (newModel == model)
        return;

    model = newModel;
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
    activeModel->reset();
    cutoffSmoother.setState (cutoffTarget);
    resonanceSmoother.setState (resonanceTarget);
    dcBlocker.reset();
}
} // namespace R_527C
