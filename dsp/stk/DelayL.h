#pragma once

#include "dsp/core/ParameterSmoother.h"
#include "dsp/stk/Filter.h"

#include <cstddef>
#include <utility>

namespace stk
{
// Linear-interpolating delay line. Writing before reading allows delays from 0
// to length - 1. With smoothing on, the delay glides to its target during ticks.
class DelayL : public Filter
{
public:
    DelayL (DSPHost* dspHost, double delay = 0.0, unsigned long maxDelay = 4095);
    ~DelayL() override = default;

    // Clamps with a warning (counted only on a host that defers them: these
    // run on the audio thread while the line ticks).
    void setDelay (double d) noexcept;
    void setTargetDelay (double d) noexcept;
    void setMaximumDelay (unsigned long n);
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    // After a change of rate by `ratio` (new / old): the newest `span`
    // samples become the same sound at the new rate (linear interpolation)
    // and a gliding delay, landed or not, the same time. Audio thread (an
    // oversampling change): in place, no allocation.
    void resampleContent (double ratio, unsigned long span) noexcept;

    void setSmoothing (bool on) noexcept
    {
        smoothing = on;
        steadyTicks = 0;
    }
    bool isSmoothing() const noexcept { return smoothing; }

    double getDelay() const noexcept { return delay; }
    double getTargetDelay() const noexcept { return targetDelay; }
    unsigned long getMaximumDelay() const noexcept { return static_cast<unsigned long> (inputs.size()) - 1; }
    const ParameterSmoother& getSmoother() const noexcept { return smoother; }
    // The write and read indices and the read fraction, for inspection.
    size_t getWriteIndex() const noexcept { return inPoint; }
    size_t getReadIndex() const noexcept { return outPoint; }
    double getReadFraction() const noexcept { return alpha; }

    // tapOut, tick and nextOut are inline: the reverb calls them eighteen
    // times a sample.
    double tapOut (unsigned long tapDelay) const noexcept
    {
        const auto length = static_cast<long long> (inputs.size());
        long long tap = static_cast<long long> (inPoint) - static_cast<long long> (tapDelay) - 1;
        while (tap < 0)
            tap += length;
        return inputs[static_cast<size_t> (tap)];
    }

    double tick (double input) noexcept
    {
        if (smoothing)
        {
            // Once the glide has landed, setDelay would place the read pointer
            // where the read index's own advance puts it, with the same fraction,
            // for many ticks at a time: skip it for as long as that is certain.
            if (steadyTicks > 0)
                --steadyTicks;
            else
                glide();
        }

        inputs[inPoint++] = input * gain;
        if (inPoint == inputs.size())
            inPoint = 0;

        lastFrame[0] = nextOut();
        doNextOut = true;

        if (++outPoint == inputs.size())
            outPoint = 0;

        return lastFrame[0];
    }
    FrameBuffer& tick (FrameBuffer& frames, unsigned channel = 0) override;

    // Whether every sample the line holds, and its last output, is zero.
    bool holdsOnlyZeros() const noexcept;
    // n ticks of zeros into a line that holds only zeros: the positions and
    // the delay's glide move on exactly as n ticks would move them, and the
    // zeros are not written again.
    void skipZeros (size_t n) noexcept;

    // The same for a line whose target moves every tick (a modulated line):
    // as n times setTargetDelay (nextTarget()) and a tick of zero. Only the
    // last tick's read position outlives the skip, so only it is worked out.
    template <typename NextTarget> void skipZerosTowards (size_t n, NextTarget&& nextTarget) noexcept
    {
        DelayL* const line[1] = {this};
        skipZerosTowards (line, n, [&nextTarget] (size_t) { return nextTarget(); });
    }

    // skipZerosTowards for several lines at once, nextTarget (m) giving line
    // m's next target. The glides are chains of their own: stepped side by
    // side they overlap, and each line ends as its own call would leave it.
    template <size_t N, typename NextTarget>
    static void skipZerosTowards (DelayL* const (&lines)[N], size_t n, NextTarget&& nextTarget) noexcept
    {
        if (n == 0)
            return;
        // Locals, so that no step goes through memory.
        ParameterSmoother smoothers[N];
        bool smoothed[N];
        for (size_t m = 0; m < N; ++m)
        {
            smoothers[m] = lines[m]->smoother;
            smoothed[m] = lines[m]->smoothing;
        }
        const auto step = [&] (auto m)
        {
            const double target = nextTarget (m);
            if (smoothed[m])
                smoothers[m].next (target);
        };
        for (size_t i = 1; i < n; ++i)
            stepEach (step, std::make_index_sequence<N>());
        for (size_t m = 0; m < N; ++m)
            lines[m]->skipLastZeroTowards (n, smoothers[m].getCurrent(), nextTarget (m));
    }

    // What is left of skipZerosTowards once an owner that steps the glides
    // itself has taken the first n - 1 steps, arriving at glide: the
    // positions, and the last tick towards target.
    void skipLastZeroTowards (size_t n, double glide, double target) noexcept;

private:
    // step (m) for each m, unrolled: the lines' locals stay in registers.
    template <typename Step, size_t... M> static void stepEach (Step& step, std::index_sequence<M...>) noexcept
    {
        (step (std::integral_constant<size_t, M>()), ...);
    }

    // One tick's step of the delay towards its target.
    void glide() noexcept
    {
        const double d = smoother.next (targetDelay);
        setDelay (d);
        if (d == targetDelay && d >= 0.0 && d + 1.0 <= static_cast<double> (inputs.size()))
            steadyTicks = ticksWithSameFraction (d);
    }

    double nextOut() noexcept
    {
        if (doNextOut)
        {
            nextOutput = inputs[outPoint] * omAlpha;
            if (outPoint + 1 < inputs.size())
                nextOutput += inputs[outPoint + 1] * alpha;
            else
                nextOutput += inputs[0] * alpha;
            doNextOut = false;
        }
        return nextOutput;
    }
    size_t ticksWithSameFraction (double d) const noexcept;

    juce::dsp::ProcessSpec spec{44100.0, 256, 1};
    size_t inPoint = 0;
    size_t outPoint = 0;
    double delay = 0.0;
    double alpha = 0.0;
    double omAlpha = 1.0;
    double nextOutput = 0.0;
    bool doNextOut = true;
    ParameterSmoother smoother;
    bool smoothing = false;
    double targetDelay = 0.0;
    // Ticks left in which a landed glide needs no setDelay (see tick).
    size_t steadyTicks = 0;
};
} // namespace stk
