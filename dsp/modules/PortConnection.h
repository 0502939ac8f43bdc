#pragma once

#include "dsp/modules/OutputPort.h"

#include <cstdint>

// One connection into a module input. The caller chooses the id and addresses
// the connection by it afterwards; the engine uses the source's port number
// plus a slot offset.
struct PortConnection
{
    static constexpr int32_t emptyId = -1;

    int32_t connectionId = emptyId;
    const OutputPort* source = nullptr; // the module's null port in an empty slot
    float amount = 0.0f;                // target amount; 0 when added, so a new route is silent
    float appliedAmount = 0.0f;         // signal inputs glide this toward `amount` once per block
    int32_t kind = 0;                   // 1 unipolar control source, 2 bipolar, 0 other
    int32_t flag = 0;                   // read only by the envelope's multiplicative amount rule
};
