/*
 * Turns Synth's parameter values into module settings by table lookup, interpolation or a decibel
 * formula. The functions share no state and can be called in any order.
 */
#include "engine/voice/EngineSettingConversions.h"

#include <algorithm>
#include <cmath>

namespace
{
// Clamps instead of rejecting, so an index past either end takes the nearest entry: filter type 7
// gives code 12, and -1 gives 10.
template <typename T, size_t N> T pick (const std::array<T, N>& table, int index) noexcept
{
    return table[static_cast<size_t> (std::clamp (index, 0, static_cast<int> (N) - 1))];
}
} // namespace

float EngineSettingConversions::filterResonance (float resonance) noexcept
{
    // Q of the legacy filter at resonance 0, 0.1, ..., 1: gentle at first,
    // then steep towards self-oscillation.
    static constexpr std::array<float, 11> curve{0.1f, 0.2f, 0.3f, 0.7f, 1.0f, 1.5f, 2.5f, 3.0f, 3.5f, 3.7f, 4.0f};
    // Written as a negated test so that NaN also takes the lowest Q and never reaches the integer
    // cast.
    if (!(resonance > 0.0f))
        return curve.front();
    if (resonance >= 1.0f)
        return curve.back();
    const float position = resonance * 10.0f;
    // The cap at 9 keeps i + 1 inside the table. For resonance 0.25 the position is 2.5, so i is
    // 2, t is 0.5 and the Q lies halfway between 0.3 and 0.7, at 0.5.
    const int i = std::min (static_cast<int> (position), 9);
    const float t = position - static_cast<float> (i);
    return curve[static_cast<size_t> (i)] + (curve[static_cast<size_t> (i + 1)] - curve[static_cast<size_t> (i)]) * t;
}

int32_t EngineSettingConversions::filterTypeCode (int type) noexcept
{
    static constexpr std::array<int32_t, 5> codes{10, 9, 11, 13, 12};
    return pick (codes, type);
}

int32_t EngineSettingConversions::noiseTypeCode (int type) noexcept
{
    static constexpr std::array<int32_t, 5> codes{7, 8, 9, 11, 10};
    return pick (codes, type);
}

int32_t EngineSettingConversions::oscillatorRangeCode (int range) noexcept
{
    static constexpr std::array<int32_t, 6> codes{6, 7, 9, 11, 13, 15};
    return pick (codes, range);
}

float EngineSettingConversions::oscillatorLevel (float dB) noexcept
{
    // -20 dB gives 0.1, and anything above 0 dB stays at 1.
    return std::min (1.0f, static_cast<float> (std::pow (10.0, static_cast<double> (dB) / 20.0)));
}

float EngineSettingConversions::noiseLevel (float dB) noexcept
{
    return static_cast<float> (std::pow (10.0, static_cast<double> (dB) * 0.05));
}

float EngineSettingConversions::panGain (int side, float pan) noexcept
{
    // The two gains add up to 1, with 0.5 on each side at centre.
    return side == 0 ? (1.0f - pan) * 0.5f : (1.0f + pan) * 0.5f;
}

float EngineSettingConversions::semitonesToRatio (float semitones) noexcept
{
    return static_cast<float> (std::pow (semitoneRatio, static_cast<double> (semitones)));
}

std::optional<std::array<int32_t, 6>> EngineSettingConversions::lfoWaveFlags (int wave) noexcept
{
    // Which of the LFO's six wave flags each choice raises.
    static constexpr std::array<int, 4> flagOfWave{1, 0, 4, 5};
    if (wave < 0 || wave >= static_cast<int> (flagOfWave.size()))
        return std::nullopt;
    std::array<int32_t, 6> flags{};
    // Exactly one flag is raised; wave 2, for example, raises flag 4.
    flags[static_cast<size_t> (flagOfWave[static_cast<size_t> (wave)])] = 1;
    return flags;
}
