#pragma once

#include "dsp/oscillators/OscillatorPhaseLanes.h"
#include "engine/voice/VoiceOscillator.h"

#include <array>

// Renders a chunk of rows of voice oscillators (row: one oscillator number,
// one unit per voice) with the steady runs of each row's units stepped side
// by side (OscillatorPhaseLanes). Bit for bit what rendering every voice's
// oscillators one after another gives, provided no unit reads a unit of
// another voice: a unit reads only earlier rows of its own voice, which have
// rendered by then, and the jitter draws are drawn beforehand in voice order.
//
// Audio thread only; nothing allocates.
class VoiceOscillatorLanes
{
public:
    static constexpr int maxRows = 3;
    static constexpr int maxVoices = 16;

    // units[row * voices + voice]; at most maxRows rows of maxVoices voices.
    void render (VoiceOscillator* const* units, int rows, int voices) noexcept;

private:
    OscillatorPhaseLanes lanes;
    std::array<int, maxRows * maxVoices * VoiceOscillator::chunkSize> draws{};
};
