#pragma once

#include "processor/FixedParameterTable.h"

#include <array>
#include <atomic>

// The current plain value of every fixed parameter, one atomic per parameter,
// in layout order. Written by the processor for real changes only (its
// parameter callback, on the message or audio thread, and the switch of
// "VCA OUT"), never by a re-send; read by the audio side, the editor's timers
// and the tempo-synced rate texts (any host thread).
class ParameterValueMirror
{
public:
    // Every slot starts at its table default, which may lie outside the range:
    // the host sees the clamped value, the mirror keeps this one until the
    // first real value arrives.
    ParameterValueMirror() noexcept;

    std::atomic<float>& operator[] (FixedParameter p) noexcept { return values[index (p)]; }
    const std::atomic<float>& operator[] (FixedParameter p) const noexcept { return values[index (p)]; }

    float get (FixedParameter p) const noexcept { return values[index (p)].load (std::memory_order_relaxed); }
    void set (FixedParameter p, float v) noexcept { values[index (p)].store (v, std::memory_order_relaxed); }

    void resetToDefaults() noexcept;

private:
    static size_t index (FixedParameter p) noexcept { return static_cast<size_t> (p); }

    std::array<std::atomic<float>, numFixedParameters> values;
};
