#pragma once

#include "dsp/core/OnePoleLP.h"

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>

class DSPHost;

// Saturation ("colour") stage: the sample scaled by the amount goes through a
// soft clipper and is added to the dry sample weighted by one minus the
// amount. Channels 0 and 1 have their own amount ramp; other channels pass.
// Audio thread for processSample and setAmount; prepare on the preparing thread.
class R_615
{
public:
    explicit R_615 (DSPHost* dspHost);
    virtual ~R_615() = default;

    R_615 (const R_615&) = delete;
    R_615& operator= (const R_615&) = delete;

    void prepare (double sampleRate);

    // 0 cubic shaper, 1 sine shaper; other values keep the shaper.
    void setMode (int m) noexcept;
    int getMode() const noexcept { return mode; }

    // Stored class-wide; recomputes this stage's DC blockers.
    void setSmoothingFrequency (float frequency) noexcept;
    static float getSmoothingFrequency() noexcept { return smoothingFrequency.load (std::memory_order_relaxed); }

    // Above 0.0001 switches the shaper in (limited to 1), otherwise bypasses.
    // Both channels ramp to the new amount over 50 ms once prepared.
    void setAmount (float y) noexcept;
    float getAmount() const noexcept { return amount; }
    double getSmoothedAmount (int channel) const noexcept { return amountSmoothers[channel].getCurrentValue(); }
    double getAmountTarget (int channel) const noexcept { return amountSmoothers[channel].getTargetValue(); }
    int getRampLength() const noexcept { return rampLength; }
    int getRate() const noexcept { return rate; }
    float getDCBlockerCoefficient (int channel) const noexcept { return dcBlockers[channel].getCoefficient(); }

    void processSample (double& sample, int channel) noexcept { (this->*callback) (sample, channel); }

    // Whether a zero comes out as the very same zero: bypassed, or the cubic
    // shaper with both amount ramps finished (nothing moves on a sample).
    bool leavesZerosAlone() const noexcept
    {
        return callback == &R_615::passThrough ||
               (mode == 0 && !amountSmoothers[0].isSmoothing() && !amountSmoothers[1].isSmoothing());
    }

    static float cubicShaper (float u) noexcept;
    // The sine shaper before its DC blocker.
    static float sineShaperCore (float u) noexcept;

    // single(10^-0.2) and single(10^0.2): the shapers' output gains.
    static constexpr float cubicGain = 0.63095737f;
    static constexpr float sineGain = 1.5848932f;
    // Amounts at or below this bypass the stage.
    static constexpr float bypassThreshold = 0.0001f;

private:
    using Callback = void (R_615::*) (double&, int) noexcept;
    using Shaper = float (R_615::*) (float, int) noexcept;

    void passThrough (double& sample, int channel) noexcept;
    void processColour (double& sample, int channel) noexcept;
    float cubic (float u, int channel) noexcept;
    float sine (float u, int channel) noexcept;
    void updateDCBlockers() noexcept;

    DSPHost* const host;
    float amount = 0.5f;
    Callback callback = &R_615::passThrough;
    Shaper shaper = &R_615::cubic;
    int mode = 0;
    OnePoleLP dcBlockers[2];
    int rate = 44100;
    int rampLength = 0;
    juce::LinearSmoothedValue<double> amountSmoothers[2];

    // Hz; written when a stage is prepared, possibly by two instances on two
    // threads at once, read by every stage's prepare: hence atomic.
    static std::atomic<float> smoothingFrequency;
};
