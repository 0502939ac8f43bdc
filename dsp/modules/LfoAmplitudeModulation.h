#pragma once

#include "dsp/modules/InputBus.h"

// How the LFO reads its amplitude-modulation input: connections from the
// same source are merged, keeping the largest value, and each merged entry
// is weighted by an amount from the list. Audio thread.
class LfoAmplitudeModulation
{
public:
    // The summed modulation of one block, added to the LFO's depth.
    static float read (const InputBus& am) noexcept;
};
