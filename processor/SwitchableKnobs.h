#pragma once

#include "processor/FixedParameterTable.h"

#include <array>

// The knobs the editor can switch off, and the value the engine gets while a
// knob is off (its mirror keeps the knob's own value, except "VCA OUT").
struct SwitchableKnob
{
    FixedParameter parameter;
    float offValue;
};

// clang-format off
static constexpr std::array<SwitchableKnob, 15> switchableKnobs{{
    {FixedParameter::vco1Gain, -40.0f},   // -40 dB also disables the oscillator
    {FixedParameter::vco2Gain, -40.0f},
    {FixedParameter::vco3Gain, -40.0f},
    {FixedParameter::lfo1Depth, 0.0f},
    {FixedParameter::lfo2Depth, 0.0f},
    {FixedParameter::vcaOut, 0.0f},       // dB: unity
    {FixedParameter::plate, 0.0f},
    {FixedParameter::vcf1Eg2Amt, 0.0f},
    {FixedParameter::vcf2Eg2Amt, 0.0f},
    {FixedParameter::vcf1KeyB, 0.0f},
    {FixedParameter::vcf2KeyB, 0.0f},
    {FixedParameter::vco1FmAmt, 0.0f},    // after the taper
    {FixedParameter::noiseHpfRes, 0.707f}, // Butterworth Q: a neutral filter
    {FixedParameter::noiseLpfRes, 0.707f},
    {FixedParameter::noiseLevel, -90.0f}, // the range's floor: off means silent
}};
// clang-format on

// Position in switchableKnobs, or -1 for a knob that cannot be switched off.
constexpr int switchableKnobIndex (FixedParameter p) noexcept
{
    for (size_t i = 0; i < switchableKnobs.size(); ++i)
        if (switchableKnobs[i].parameter == p)
            return (int)i;
    return -1;
}
