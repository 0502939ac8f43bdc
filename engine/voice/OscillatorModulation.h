#pragma once

#include "engine/voice/ModulationInput.h"

#include <array>

// The five modulation inputs of a voice oscillator (pitch in semitones,
// linear FM, PWM width, wave position, amplitude) and what their routes sum
// to in one chunk: control-rate sources glide over 1 ms, audio-rate ones are
// kept per sample. Audio thread only; nothing allocates.
class OscillatorModulation
{
public:
    static constexpr int chunkSize = 44;

    // The 1 ms one-pole, per sample and per chunk.
    void setCoefficients (float perSample, float perChunk) noexcept
    {
        perSample1ms = perSample;
        perChunk1ms = perChunk;
    }
    void resetPitchPeak() noexcept { pitchPeak = 0.0f; }
    std::array<ModulationInput*, 5> inputs() noexcept { return {&pitch, &linearFm, &pwm, &wave, &amplitude}; }

    // Once per chunk, before the oscillator reads its inputs.
    void sum() noexcept;

    // Largest magnitude of audio-rate pitch modulation since the last reset.
    float getPitchPeak() const noexcept { return pitchPeak; }

    // The first sample of this chunk from which pitch, linear FM and PWM all
    // hold their values to the chunk's end (0 when none of them is per
    // sample). An audio-rate source that carries nothing, or a constant, only
    // makes the oscillator look at the samples before it.
    int getFrequencySteadyFrom() const noexcept { return frequencySteadyFrom; }

    ModulationInput pitch, linearFm, pwm, wave, amplitude;

private:
    void sumInput (ModulationInput& in) noexcept;
    void sumPitch() noexcept;
    void sumAmplitude() noexcept;
    void finishControlSum (ModulationInput& in, float controlSum) noexcept;

    float perSample1ms = 0.0f;
    float perChunk1ms = 0.0f;
    float pitchPeak = 0.0f;
    int frequencySteadyFrom = 0;
};
