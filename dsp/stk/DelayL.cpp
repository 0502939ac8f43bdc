#include "dsp/stk/DelayL.h"

#include "dsp/core/DSPHost.h"
#include "dsp/stk/StkError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace stk
{
DelayL::DelayL (DSPHost* dspHost, double initialDelay, unsigned long maxDelay) : Filter (dspHost)
{
    if (initialDelay < 0.0 || maxDelay < 1)
        host->handleError ("DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!", StkError::FUNCTION_ARGUMENT);

    if (initialDelay > static_cast<double> (maxDelay))
        host->handleError ("DelayL::DelayL: maxDelay must be > than delay argument!", StkError::FUNCTION_ARGUMENT);

    if (maxDelay + 1 > inputs.size())
        inputs.resizeAndFill (maxDelay + 1, 1, 0.0);

    inPoint = 0;
    setDelay (initialDelay);
    doNextOut = true;
}

void DelayL::setDelay (double d) noexcept
{
    steadyTicks = 0;
    const size_t length = inputs.size();
    // Indices and lengths stay far below 2^63: the signed conversions give the
    // same values as the unsigned ones and cost less.
    const double lengthValue = static_cast<double> (static_cast<int64_t> (length));
    const double inValue = static_cast<double> (static_cast<int64_t> (inPoint));
    double outPointer;

    if (d + 1.0 > lengthValue)
    {
        host->warn (DSPHost::Warning::delayTooBig);
        delay = static_cast<double> (length - 1);
        outPointer = inValue + 1.0;
    }
    else if (d < 0.0)
    {
        host->warn (DSPHost::Warning::delayBelowZero);
        delay = 0.0;
        outPointer = inValue;
    }
    else
    {
        delay = d;
        outPointer = inValue - d;
    }

    while (outPointer < 0.0)
        outPointer += lengthValue;

    outPoint = static_cast<size_t> (static_cast<int64_t> (outPointer));
    alpha = outPointer - static_cast<double> (static_cast<int64_t> (outPoint));
    if (outPoint == length)
        outPoint = 0;
    omAlpha = 1.0 - alpha;
}

namespace
{
    // Ticks by which a positive value can grow and stay inside its binade
    // [2^(e-1), 2^e), with a margin of 2; 0 next to the binade's bottom,
    // where the exact value may lie in the binade below.
    double roomAbove (double v) noexcept
    {
        int e = 0;
        const double mantissa = std::frexp (v, &e);
        if (!(mantissa > 0.5))
            return 0.0;
        return std::ldexp (1.0, e) - v - 2.0;
    }

    // Ticks by which a positive value can shrink and stay inside its binade.
    double roomBelow (double v) noexcept
    {
        int e = 0;
        std::frexp (v, &e);
        return v - std::ldexp (1.0, e - 1) - 2.0;
    }
} // namespace

size_t DelayL::ticksWithSameFraction (double d) const noexcept
{
    // setDelay rounds inPoint - d (and, when negative, that plus the length)
    // to a double. Rounding a whole number plus a fixed fraction gives the same
    // fraction for every value in one binade, so while neither sum leaves its
    // binade and the write index does not wrap, calling setDelay again would
    // only move the read index on by one per tick, exactly as tick does. The
    // room is counted conservatively; running out only means a recompute.
    const size_t length = inputs.size();
    double room = static_cast<double> (static_cast<int64_t> (length - 1 - inPoint));
    const double r1 = static_cast<double> (static_cast<int64_t> (inPoint)) - d;
    if (r1 >= 2.0)
        room = std::min (room, roomAbove (r1));
    else if (r1 <= -2.0)
    {
        const double wrapped = r1 + static_cast<double> (static_cast<int64_t> (length));
        if (!(wrapped >= 2.0))
            return 0;
        room = std::min (room, std::min (roomBelow (-r1), roomAbove (wrapped)));
    }
    else
        return 0;
    return room >= 1.0 ? static_cast<size_t> (room) : 0;
}

void DelayL::setTargetDelay (double d) noexcept
{
    targetDelay = d;
    steadyTicks = 0;
    if (!smoothing)
        setDelay (d);
}

void DelayL::setMaximumDelay (unsigned long n)
{
    if (n < inputs.size())
        return;

    if (delay > static_cast<double> (n))
    {
        host->warn (DSPHost::Warning::maximumDelayTooLarge);
        return;
    }

    inputs.resizeAndFill (n + 1, 1, 0.0);
    steadyTicks = 0;
}

void DelayL::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    spec = processSpec;
    smoother.prepare (spec);
    smoother.setTime (static_cast<double> (0.001f));
    steadyTicks = 0;
}

bool DelayL::holdsOnlyZeros() const noexcept
{
    if (lastFrame[0] != 0.0)
        return false;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i] != 0.0)
            return false;
    return true;
}

void DelayL::skipZeros (size_t n) noexcept
{
    const size_t length = inputs.size();
    // A landed glide that fits the line: every tick's setDelay would get the
    // same delay and, where it is skipped, put the read position where the
    // tick's own advance does (see ticksWithSameFraction). So the last tick's
    // glide alone gives the read position n ticks leave, however many times
    // the steady stretches would have run out and been worked out again.
    if (smoothing && n > steadyTicks && targetDelay - smoother.getCurrent() == 0.0 && targetDelay >= 0.0 &&
        targetDelay + 1.0 <= static_cast<double> (length))
    {
        inPoint = (inPoint + n - 1) % length;
        glide();
        inPoint = inPoint + 1 < length ? inPoint + 1 : 0;
        outPoint = outPoint + 1 < length ? outPoint + 1 : 0;
        n = 0;
    }
    while (n > 0)
    {
        // Ticks in which tick would move nothing but the positions.
        size_t k = n;
        if (smoothing)
        {
            if (steadyTicks > 0)
            {
                k = std::min (n, steadyTicks);
                steadyTicks -= k;
            }
            else
            {
                glide();
                k = 1;
            }
        }
        inPoint = k < length - inPoint ? inPoint + k : (inPoint + k) % length;
        outPoint = k < length - outPoint ? outPoint + k : (outPoint + k) % length;
        n -= k;
    }
    // What a tick reads from zeros.
    lastFrame[0] = 0.0;
    doNextOut = true;
}

void DelayL::skipLastZeroTowards (size_t n, double glide, double target) noexcept
{
    smoother.setCurrent (glide);
    inPoint = (inPoint + n - 1) % inputs.size();
    setTargetDelay (target);
    skipZeros (1);
}

void DelayL::resampleContent (double ratio, unsigned long span) noexcept
{
    const size_t length = inputs.size();
    const size_t count = std::min (static_cast<size_t> (span), length);
    if (length < 2)
        return;
    // The sample written j ticks ago: j + 1 sample periods before the next.
    const auto at = [this, length] (size_t j) -> double& { return inputs[(inPoint + 2 * length - 1 - j) % length]; };
    // The two newest, kept: growing, the newest new samples lie between them
    // and the next (not yet written) one, and are extrapolated from them.
    const double newest = at (0), second = at (1);
    const auto read = [&at, newest, second, length] (double position)
    {
        if (position < 1.0)
            return newest + (second - newest) * position;
        const auto whole = static_cast<size_t> (position);
        if (whole >= length)
            return 0.0; // older than the line holds
        const double fraction = position - static_cast<double> (whole);
        const double a = at (whole);
        return fraction == 0.0 || whole + 1 >= length ? a : a + (at (whole + 1) - a) * fraction;
    };

    // New sample j is old sample (j + 1) / ratio - 1. Growing, that is never
    // older than j, so from the oldest down every read comes before its sample
    // is overwritten; shrinking, never newer, so from the newest up.
    const auto source = [ratio] (size_t j) { return static_cast<double> (j + 1) / ratio - 1.0; };
    if (ratio > 1.0)
        for (size_t j = count; j-- > 0;)
            at (j) = read (source (j));
    else if (ratio < 1.0)
        for (size_t j = 0; j < count; ++j)
            at (j) = read (source (j));

    // Gliding, the delay is the glide's own value, scaled with the content (a
    // line not ticked since smoothing was switched on still glides up from 0).
    // Without smoothing it is whatever the owner sets.
    if (smoothing)
    {
        smoother.setCurrent (smoother.getCurrent() * ratio);
        setDelay (smoother.getCurrent());
    }
    doNextOut = true;
}

FrameBuffer& DelayL::tick (FrameBuffer& frames, unsigned channel)
{
    const unsigned hop = frames.channels();
    for (size_t i = channel; i < frames.size(); i += hop)
        frames[i] = tick (frames[i]);
    return frames;
}

} // namespace stk
