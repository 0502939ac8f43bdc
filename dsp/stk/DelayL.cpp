#include "dsp/stk/DelayL.h"

#include "dsp/DSPHost.h"
#include "dsp/stk/StkError.h"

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

void DelayL::setDelay (double d)
{
    const size_t length = inputs.size();
    double outPointer;

    if (d + 1.0 > static_cast<double> (length))
    {
        host->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::WARNING);
        delay = static_cast<double> (length - 1);
        outPointer = static_cast<double> (inPoint) + 1.0;
    }
    else if (d < 0.0)
    {
        host->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::WARNING);
        delay = 0.0;
        outPointer = static_cast<double> (inPoint);
    }
    else
    {
        delay = d;
        outPointer = static_cast<double> (inPoint) - d;
    }

    while (outPointer < 0.0)
        outPointer += static_cast<double> (length);

    outPoint = static_cast<size_t> (outPointer);
    alpha = outPointer - static_cast<double> (outPoint);
    if (outPoint == length)
        outPoint = 0;
    omAlpha = 1.0 - alpha;
}

void DelayL::setTargetDelay (double d)
{
    targetDelay = d;
    if (!smoothing)
        setDelay (d);
}

void DelayL::setMaximumDelay (unsigned long n)
{
    if (n < inputs.size())
        return;

    if (delay > static_cast<double> (n))
    {
        host->handleError ("DelayL::setMaximumDelay too large.", StkError::WARNING);
        return;
    }

    inputs.resizeAndFill (n + 1, 1, 0.0);
}

void DelayL::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    spec = processSpec;
    smoother.prepare (spec);
    smoother.setTime (static_cast<double> (0.001f));
}

double DelayL::nextOut() noexcept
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

double DelayL::tick (double input)
{
    if (smoothing)
        setDelay (smoother.next (targetDelay));

    inputs[inPoint++] = input * gain;
    if (inPoint == inputs.size())
        inPoint = 0;

    lastFrame[0] = nextOut();
    doNextOut = true;

    if (++outPoint == inputs.size())
        outPoint = 0;

    return lastFrame[0];
}

FrameBuffer& DelayL::tick (FrameBuffer& frames, unsigned channel)
{
    const unsigned hop = frames.channels();
    for (size_t i = channel; i < frames.size(); i += hop)
        frames[i] = tick (frames[i]);
    return frames;
}

double DelayL::tapOut (unsigned long tapDelay) const noexcept
{
    const auto length = static_cast<long long> (inputs.size());
    long long tap = static_cast<long long> (inPoint) - static_cast<long long> (tapDelay) - 1;
    while (tap < 0)
        tap += length;
    return inputs[static_cast<size_t> (tap)];
}
} // namespace stk
