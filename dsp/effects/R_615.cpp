/*
 * Saturates samples one at a time through two member pointers: setAmount chooses bypass or
 * colouring, setMode the curve. The sine curve carries an offset, which one low-pass per channel
 * tracks and subtracts. Set the host's rate before prepare, because the low-passes read it there,
 * and call setAmount afterwards, because prepare sends the ramps to 0.
 */
#include "dsp/effects/R_615.h"

#include "dsp/core/DSPHost.h"

#include <algorithm>
#include <cmath>

std::atomic<float> R_615::smoothingFrequency{3.0f};

R_615::R_615 (DSPHost* dspHost) : host (dspHost), dcBlockers{OnePoleLP (dspHost), OnePoleLP (dspHost)}
{
    // Start the DC blockers at the sine shaper's output for silence, so that
    // switching it in on a silent signal does not click.
    const float rest = sineShaperCore (0.0f);
    // The rest value is about -0.259; a low-pass already there stays there, so silence gives
    // exactly the offset to subtract.
    for (auto& blocker : dcBlockers)
        blocker.setState (rest);
    for (auto& smoother : amountSmoothers)
        smoother.setCurrentAndTargetValue (0.0);
}

void R_615::prepare (double sampleRate)
{
    rate = static_cast<int> (sampleRate);
    updateDCBlockers();

    // 50 ms amount ramps, starting from silence of the effect.
    rampLength = static_cast<int> (std::floor (0.05 * rate));
    for (auto& smoother : amountSmoothers)
    {
        // 44100 Hz gives ramps of 2205 samples.
        smoother.reset (rampLength);
        smoother.setCurrentAndTargetValue (0.0);
    }
}

void R_615::setMode (int m) noexcept
{
    if (m == mode)
        return;
    if (m == 1)
        shaper = &R_615::sine;
    else if (m == 0)
        shaper = &R_615::cubic;
    // Stored even when no shaper matches; leavesZerosAlone relies on 0 meaning the cubic one.
    mode = m;
}

void R_615::setSmoothingFrequency (float frequency) noexcept
{
    // Other stages keep their old coefficients until they recompute them themselves.
    smoothingFrequency.store (frequency, std::memory_order_relaxed);
    updateDCBlockers();
}

void R_615::setAmount (float y) noexcept
{
    if (y > bypassThreshold)
    {
        callback = &R_615::processColour;
        amount = std::min (1.0f, y);
    }
    else
    {
        // Ramps advance only in processColour, so they stand still during bypass.
        callback = &R_615::passThrough;
        amount = 0.0f;
    }

    for (auto& smoother : amountSmoothers)
        smoother.setTargetValue (static_cast<double> (amount));
}

void R_615::updateDCBlockers() noexcept
{
    const double workingRate = host->getDividedRate();
    const double frequency = static_cast<double> (getSmoothingFrequency());
    for (auto& blocker : dcBlockers)
        blocker.setCutoff (frequency, workingRate);
}

void R_615::passThrough (double&, int) noexcept {}

void R_615::processColour (double& x, int channel) noexcept
{
    if (channel < 0 || channel > 1)
        return;

    const auto a = static_cast<float> (amountSmoothers[channel].getNextValue());
    const auto u = static_cast<float> (static_cast<double> (a) * x);
    const float s = (this->*shaper) (u, channel);
    // With the cubic shaper, a = 0.29 and x = 1 give 0.71 + 0.498, about 1.21.
    x = static_cast<double> (1.0f - a) * x + static_cast<double> (s);
}

float R_615::cubicShaper (float u) noexcept
{
    // The clamp keeps the passes within -1 to 1, where they rise steadily: 0.5 becomes 0.688,
    // 0.869, then 0.975, and 0.615 after the gain.
    float y = std::clamp (u, -1.0f, 1.0f);
    // Three passes of 1.5 y - 0.5 y^3: a soft knee that is flat at +-1.
    for (int pass = 0; pass < 3; ++pass)
    {
        const float ySquared = y * y;
        y = static_cast<float> ((1.0 - static_cast<double> (ySquared) / 3.0) * (1.5 * static_cast<double> (y)));
    }
    return static_cast<float> (static_cast<double> (y) * static_cast<double> (cubicGain));
}

float R_615::sineShaperCore (float u) noexcept
{
    float t = std::sin (u);
    float y = std::abs (std::pow (t, 8.0f)) + t - 0.1f;
    t = std::sin (y);
    y = std::abs (std::pow (t, 4.0f)) + t - 0.1f;
    t = std::sin (y);
    y = std::abs (t * t) + t - 0.1f;
    return y;
}

float R_615::cubic (float u, int) noexcept
{
    return cubicShaper (u);
}

float R_615::sine (float u, int channel) noexcept
{
    float y = sineShaperCore (u);
    // Only two low-passes exist, so another channel must not index them.
    if (channel == 0 || channel == 1)
        y = y - dcBlockers[channel].process (y);
    return static_cast<float> (static_cast<double> (sineGain) * static_cast<double> (y));
}
