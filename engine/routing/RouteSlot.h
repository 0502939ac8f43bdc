#pragma once

#include "dsp/modules/OutputPort.h"

#include <cstdint>

// One route into a voice unit's input: which source, how much of it, and the
// amount actually applied so far (the filters' audio inputs glide it once per
// chunk). The key is the source's port number plus a slot offset, so a matrix
// route and a built-in route between the same two ports stay apart.
struct RouteSlot
{
    static constexpr int32_t emptyKey = -1;

    int32_t key = emptyKey;
    const OutputPort* source = nullptr; // the unit's silent port in an empty slot
    float amount = 0.0f;                // 0 when the route is made, so it starts silent
    float smoothedAmount = 0.0f;
    int32_t kind = 0; // 1 unipolar control source, 2 bipolar, 0 other
};
