/*
 * Fills one block of a gain curve from a non-empty list of connections. Per-sample sources are
 * combined directly into the curve and block-constant ones into a single target; a second pass
 * then moves the smoothed state towards that target and applies it sample by sample.
 */
#include "dsp/modules/ControlCurve.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

void ControlCurve::buildConnected (const InputBus& bus, Rule rule, float smoothing2ms, float* curve,
                                   int blockLength) noexcept
{
    connected = 1;

    const bool multiply = rule == Rule::multiplicative;
    bool anyPerSample = false;
    bool anyBlockConstant = false;
    // Starts at the neutral value of the rule: 1 for a product, 0 for a sum.
    float blockPart = multiply ? 1.0f : 0.0f;

    for (const auto& connection : bus)
    {
        const OutputPort& source = *connection.source;
        const float a = connection.amount;

        if (source.isBlockConstant())
        {
            const float shifted = shiftedValue (source.data[0], connection.kind, true);
            if (multiply)
                blockPart *= factor (shifted, a);
            else
                blockPart += term (shifted, a);
            anyBlockConstant = true;
            continue;
        }

        const float* x = source.data;
        const int kind = connection.kind;
        if (!anyPerSample)
        {
            for (int n = 0; n < blockLength; ++n)
            {
                const float shifted = shiftedValue (x[n], kind, false);
                curve[n] = multiply ? factor (shifted, a) : term (shifted, a);
            }
        }
        else if (multiply)
        {
            for (int n = 0; n < blockLength; ++n)
                curve[n] *= factor (shiftedValue (x[n], kind, false), a);
        }
        else
        {
            for (int n = 0; n < blockLength; ++n)
                curve[n] += term (shiftedValue (x[n], kind, false), a);
        }
        anyPerSample = true;
    }

    if (anyBlockConstant)
    {
        s = Smoothing::flush (s);
        auto apply = [&] (int n)
        {
            if (!anyPerSample)
                curve[n] = s;
            else if (multiply)
                curve[n] *= s;
            else
                curve[n] += s;
        };
        int n = 0;
        // From 0 towards 1 with a coefficient of 0.25, the state runs 0.25, 0.4375 and so on.
        while (n < blockLength)
        {
            const float previous = s;
            s = s + (blockPart - s) * smoothing2ms;
            apply (n++);
            // A step that left the state alone repeats for the rest of the block.
            if (s == previous)
                break;
        }
        for (; n < blockLength; ++n)
            apply (n);
        s = Smoothing::flush (s);
    }
    else
    {
        // Without a block-constant source at least one per-sample source wrote the curve, since
        // build() never passes an empty list. Keeping its last value lets a block-constant source
        // connected later start smoothing from there.
        s = curve[blockLength - 1];
    }
}
