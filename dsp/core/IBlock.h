#pragma once

#include "dsp/stk/DSPClient.h"

#include <cstdint>

// A pull-style processing block: asked for its output at a tick number, it
// computes at most once per tick and caches the result, so several readers of
// one block in the same tick share one computation.
class IBlock : public stk::DSPClient
{
public:
    struct TickContext
    {
        int32_t tick = 0;
    };

    explicit IBlock (DSPHost* dspHost) noexcept : stk::DSPClient (dspHost) {}
    ~IBlock() override = default;

    virtual double process (const TickContext& context) = 0;
    virtual double lastOutput() const = 0;
    // Spare output slot; blocks with a single output give 0.
    virtual double auxiliaryOutput() const { return 0.0; }
};
