#pragma once

#include "engine/keyboard/ControlSignalKind.h"

#include <algorithm>
#include <array>

// One keyboard or controller signal: a chunk buffer plus the bookkeeping that
// lets it be computed only while something reads it. The buffer is a member,
// so nothing is allocated on the audio thread; an output port publishes
// samples.data() as a block-constant (rate 2) float output.
struct ControlSignal
{
    // The engine's chunk length in samples; every module works in chunks of 44.
    static constexpr int maxChunkSize = 44;

    std::array<float, maxChunkSize> samples{};
    int users = 0;        // routes reading this signal (counted kinds only)
    bool hasData = false; // the buffer was written since it was last cleared
    float target = 0.0f;  // smoothed signals: where the value is heading
    float value = 0.0f;   // smoothed signals: the present value

    float first() const noexcept { return samples[0]; }
    void setFirst (float v) noexcept { samples[0] = v; }
    void fill (float v) noexcept { samples.fill (v); }
    void clear() noexcept { samples.fill (0.0f); }

    void reset() noexcept
    {
        clear();
        users = 0;
        hasData = false;
        target = 0.0f;
        value = 0.0f;
    }
};

// The nine per-voice signals of one voice, indexed by kind 0..8.
using VoiceControlSignals = std::array<ControlSignal, ControlSignalKinds::numPerVoice>;
