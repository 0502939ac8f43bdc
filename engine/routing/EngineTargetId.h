#pragma once

#include <cstdint>

// The engine's names for route targets. 0..22 and 61 are inputs of Synth's
// voice units; the others name engine inputs (see inputPort). Ids 4..6 and
// 8..22 have no engine input.
enum class EngineTargetId : int32_t
{
    // Inputs of the voice units.
    vcf1Audio = 0,
    vcf1Cutoff = 1,
    vcf1Resonance = 2,
    vcf1EnvelopeAmount = 3,
    vcf2Audio = 4,
    vcf2Cutoff = 5,
    vcf2Resonance = 6,
    vcf2EnvelopeAmount = 7,
    vco1Pitch = 8,
    vco1LinearFm = 9,
    vco1Pwm = 10,
    vco1Wave = 11,
    vco1Amplitude = 12,
    vco1Sync = 13,
    vco1Trigger = 14,
    vco2Pitch = 15,
    vco2Pwm = 16,
    vco2Wave = 17,
    vco2Amplitude = 18,
    vco2Sync = 19,
    vco2Trigger = 20,
    vco3Pitch = 21,
    vco3Trigger = 22,

    // Engine inputs.
    vco1LevelSignal = 23,
    vco3LevelSignal = 24,
    vco2LevelSignal = 25,
    fmLevelSignal = 26,
    amplifierLeftVcf1 = 27,
    amplifierLeftVcf2 = 28,
    amplifierLeftNoise = 29,
    amplifierRightVcf1 = 30,
    amplifierRightVcf2 = 31,
    amplifierRightNoise = 32,
    vco1Gain = 33,
    vco2Gain = 34,
    vco3Gain = 35,
    noiseLevel = 36,
    vcf1EnvelopeSignal = 37,
    vcf2EnvelopeSignal = 38,
    vcf1Pan = 39,
    vcf2Pan = 40,
    noisePan = 41,
    outputLevel = 42,
    lfo1Amplitude = 43,
    lfo2Amplitude = 44,
    noiseLowpass = 45,
    noiseHighpass = 46,
    fmAmount = 47,
    envelope1Amplitude = 48,
    envelope2Amplitude = 49,
    envelope3Amplitude = 50,
    lfo1Rate = 51,
    lfo2Rate = 52,
    noiseLowpassResonance = 53,
    noiseHighpassResonance = 54,
    envelope1Attack = 55,
    envelope2Attack = 56,
    envelope3Attack = 57,
    envelope1Decay = 58,
    envelope2Decay = 59,
    envelope3Decay = 60,

    masterTune = 61 // the pitch input of all three oscillator units
};

namespace EngineTargetIds
{
static constexpr int32_t noPort = -1;
static constexpr int32_t firstMapped = 3;
static constexpr int32_t lastMapped = 60;

// Route keys into the output level (target 42) go to the same amplifier
// envelope inputs as the built-in EG1 route; a further bank of one key per
// output port keeps them apart from it.
static constexpr int32_t routeKeyBank = 169;

constexpr int32_t toInt (EngineTargetId id) noexcept
{
    return static_cast<int32_t> (id);
}

// The InputPortNumber of a target, or noPort.
constexpr int32_t inputPort (int32_t id) noexcept
{
    constexpr int32_t table[lastMapped - firstMapped + 1] = {
        89,     noPort, noPort, noPort, 92,     noPort, noPort, noPort, noPort, noPort, noPort, noPort,
        noPort, noPort, noPort, noPort, noPort, noPort, noPort, noPort, 96,     99,     81,     87,
        132,    134,    136,    139,    141,    143,    95,     80,     98,     83,     90,     93,
        371,    372,    373,    370,    293,    298,    364,    365,    86,     228,    240,    252,
        292,    297,    366,    367,    222,    234,    246,    223,    235,    247};
    return id >= firstMapped && id <= lastMapped ? table[id - firstMapped] : noPort;
}

// What the target adds to a route's key.
constexpr int32_t keyExtra (int32_t id) noexcept
{
    return id == toInt (EngineTargetId::outputLevel) ? routeKeyBank : 0;
}
} // namespace EngineTargetIds
