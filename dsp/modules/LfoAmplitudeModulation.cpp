/*
 * Turns the first value of each amplitude-modulation connection into one number per block. A first
 * pass maps the values and merges them by connection id in two local arrays, a second weights and
 * adds them, so no state is kept between calls.
 */
#include "dsp/modules/LfoAmplitudeModulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

float LfoAmplitudeModulation::read (const InputBus& am) noexcept
{
    std::array<int32_t, InputBus::numSlots> ids{};
    std::array<float, InputBus::numSlots> values{};
    int entries = 0;
    for (const auto& connection : am)
    {
        const float x = connection.source->firstValue();
        float v = 0.0f;
        if (connection.kind == 2)
        {
            // Lifts a signal centred on 0: 0.2 becomes 0.7, and -0.6 is held at 0.
            v = std::max (0.0f, x + 0.5f);
        }
        else
        {
            // A negative amount turns the value round here and again in the final sum: a single
            // connection with 0.3 at -0.5 becomes 0.7, then (1 - 0.7) x 0.5 = 0.15.
            v = std::max (0.0f, x);
            if (connection.amount < 0.0f)
                v = 1.0f - v;
        }
        int found = -1;
        for (int k = 0; k < entries; ++k)
            if (ids[static_cast<size_t> (k)] == connection.connectionId)
                found = k;
        if (found >= 0)
        {
            auto& held = values[static_cast<size_t> (found)];
            held = std::max (held, v);
        }
        else
        {
            ids[static_cast<size_t> (entries)] = connection.connectionId;
            values[static_cast<size_t> (entries)] = v;
            ++entries;
        }
    }

    // Entry k takes the amount of the k-th connection of the list, and a
    // negative amount works through 1 - v: the rule stored sounds rely on.
    float sum = 0.0f;
    for (int k = 0; k < entries; ++k)
    {
        const float v = values[static_cast<size_t> (k)];
        const float a = am[k].amount;
        sum += a > 0.0f ? v * a : (1.0f - v) * std::abs (a);
    }
    return sum;
}
