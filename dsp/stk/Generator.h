/*
 * Gives signal sources a common block interface and a one-channel last frame, which starts at zero
 * and is read by lastOut without advancing the source.
 */
#pragma once

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/FrameBuffer.h"

namespace stk
{
// Base of the STK-shaped signal sources.
class Generator : public DSPClient
{
public:
    explicit Generator (DSPHost* dspHost) : DSPClient (dspHost), lastFrame (1, 1) {}
    ~Generator() override = default;

    virtual FrameBuffer& tick (FrameBuffer& frames, unsigned channel = 0) = 0;

    double lastOut() const noexcept { return lastFrame[0]; }

protected:
    FrameBuffer lastFrame;
};
} // namespace stk
