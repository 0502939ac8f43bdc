#pragma once

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/FrameBuffer.h"

#include <vector>

namespace stk
{
// Base of the STK-shaped filters: gain, coefficient lists, input and output
// memories and the last output frame.
class Filter : public DSPClient
{
public:
    explicit Filter (DSPHost* dspHost) : DSPClient (dspHost), lastFrame (1, 1) {}
    ~Filter() override = default;

    virtual void clear();
    virtual FrameBuffer& tick (FrameBuffer& frames, unsigned channel = 0) = 0;

    void setGain (double g) noexcept { gain = g; }
    double getGain() const noexcept { return gain; }
    double lastOut() const noexcept { return lastFrame[0]; }

protected:
    FrameBuffer lastFrame;
    double gain = 1.0;
    std::vector<double> b;
    std::vector<double> a;
    FrameBuffer outputs;
    FrameBuffer inputs;
};
} // namespace stk
