#pragma once

#include "dsp/modules/InputBus.h"

#include <algorithm>
#include <cmath>

// Turns the connections of one control input of a level stage or amplifier
// into a gain curve for the block. Per-sample sources shape the curve sample
// by sample; block-constant sources are combined into one number and reached
// through a 2 ms smoother (the state `s`), so a stepped control never clicks.
class ControlCurve
{
public:
    enum class Rule
    {
        additive,      // terms are summed, curve is added to a base level
        multiplicative // factors are multiplied, curve scales a base level
    };

    void reset() noexcept
    {
        s = 0.0f;
        connected = 0;
    }

    // Fills curve[0..blockLength-1]. With no connection the curve is left as
    // it was, the state goes to 0 and false is returned: the caller then uses
    // its plain gain. smoothing2ms is c(2 ms) at the module's rate.
    // Inline up to the work: most control inputs of an idle voice are empty.
    bool build (const InputBus& bus, Rule rule, float smoothing2ms, float* curve, int blockLength) noexcept
    {
        if (bus.empty())
        {
            connected = 0;
            s = 0.0f;
            return false;
        }
        buildConnected (bus, rule, smoothing2ms, curve, blockLength);
        return true;
    }

    bool hasConnections() const noexcept { return connected != 0; }
    float getState() const noexcept { return s; }

    // The source value as the rules see it: kind 1 is taken as it is, other
    // kinds are shifted by 0.5 (and held at 0 or above when block-constant).
    static float shiftedValue (float x, int kind, bool blockConstant) noexcept
    {
        if (kind == 1)
            return x;
        const float shifted = x + 0.5f;
        return blockConstant ? std::max (0.0f, shifted) : shifted;
    }

    // Multiplicative factor: positive amounts blend from 1 toward x',
    // negative ones pull 1 down by |a| x x'.
    static float factor (float shifted, float amount) noexcept
    {
        if (amount > 0.0f)
            return shifted * amount + (1.0f - amount);
        return 1.0f + amount * shifted;
    }

    // Additive term: positive amounts add a x', negative ones add
    // |a| x (1 - x') so the control works inverted.
    static float term (float shifted, float amount) noexcept
    {
        if (amount > 0.0f)
            return shifted * amount;
        return (1.0f - shifted) * std::abs (amount);
    }

private:
    void buildConnected (const InputBus& bus, Rule rule, float smoothing2ms, float* curve, int blockLength) noexcept;

    float s = 0.0f;
    int connected = 0;
};
