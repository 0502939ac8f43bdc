/*
 * Tunes the jitter smoother from the host's sample rate, so the host must hold the new rate before
 * reset().
 */
#include "dsp/oscillators/WTableOsc.h"

#include "dsp/core/DSPHost.h"

#include <algorithm>
#include <cmath>

WTableOsc::WTableOsc (DSPHost* dspHost) : stk::DSPClient (dspHost), jitterSmoother (dspHost)
{
    jitterSmoother.setCutoff (jitterCornerHz, host->getSampleRate());
}

void WTableOsc::reset() noexcept
{
    phase = 0.0;
    increment = 0.0;
    widthOffset = 0.0;
    bandLimitFactor = 1.0;
    wavetable = nullptr;
    subTable = -1;
    // Cleared along with the table, because tick() tests only this pointer before reading.
    selected = nullptr;
    jitterSmoother.reset();
    jitterSmoother.setCutoff (jitterCornerHz, host->getSampleRate());
}

void WTableOsc::setSquareOffset (double x) noexcept
{
    widthOffset = std::clamp (x, -1.0, 1.0);
}
