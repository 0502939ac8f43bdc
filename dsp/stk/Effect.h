#pragma once

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/FrameBuffer.h"

namespace stk
{
// Base of the STK-shaped stereo effects: a wet/dry mix and the last stereo frame.
class Effect : public DSPClient
{
public:
    explicit Effect (DSPHost* dspHost) : DSPClient (dspHost), lastFrame (1, 2) {}
    ~Effect() override = default;

    virtual void clear() = 0;

    // Clamped to 0..1 with a warning.
    void setEffectMix (double mix) noexcept;
    double getEffectMix() const noexcept { return effectMix; }

    double lastOut (unsigned channel = 0) const noexcept { return lastFrame[channel]; }

protected:
    FrameBuffer lastFrame;
    double effectMix = 0.5;
};
} // namespace stk
