#pragma once

#include <array>
#include <cstdint>
#include <optional>

// How the engine's parameter setters turn Synth's values into the settings
// of the voices' modules and of the noise section. Pure functions, callable
// from any thread.
class EngineSettingConversions
{
public:
    static constexpr double semitoneRatio = 1.059463094;

    // Filter resonance 0..1 to the legacy filter's Q setting, through an
    // 11-point curve (0.1 .. 4.0) with linear interpolation.
    static float filterResonance (float resonance) noexcept;
    // Filter types 0..4 to the legacy filter's codes 10, 9, 11, 13, 12.
    static int32_t filterTypeCode (int type) noexcept;
    // Noise types 0..3 (White, Pink, Perlin, FBM) to codes 7, 8, 9, 11; 4 to 10.
    static int32_t noiseTypeCode (int type) noexcept;
    // Oscillator ranges 0..5 to the legacy range codes 6, 7, 9, 11, 13, 15.
    static int32_t oscillatorRangeCode (int range) noexcept;
    // Oscillator level in dB to a gain, never above 1.
    static float oscillatorLevel (float dB) noexcept;
    // Noise level in dB to a gain.
    static float noiseLevel (float dB) noexcept;
    // Pan -1..1 to the gain of the left (0) or right (1) amplifier.
    static float panGain (int side, float pan) noexcept;
    static float semitonesToRatio (float semitones) noexcept;
    // The six LFO wave flags for a wave choice; nothing for a wave that has none.
    static std::optional<std::array<int32_t, 6>> lfoWaveFlags (int wave) noexcept;
};
