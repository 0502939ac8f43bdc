#pragma once

#include <cstdint>

// Numbers of the module inputs that a route can reach, the same in every
// voice (the voice index selects the voice). 0..360 are a voice's own module
// inputs; 361..373 belong to the engine (noise section and fan-out inputs).
// The table leaves room for more instances of a family than a voice holds;
// the numbers of the missing instances are reserved and reach nothing.
enum class InputPortNumber : int32_t
{
    // Legacy oscillator 0: 11 ports (pitch first). Never rendered.
    legacyOscillator = 0,
    legacyOscillatorReserved = 11, // oscillators 1..5, ten ports each, up to 60; 61..79 no module

    // Level stages, three ports each (see InputPortNumbers::LevelPort).
    levelStage0 = 80, // VCO2 level
    levelStage1 = 83, // noise level
    levelStage2 = 86, // FM amount
    levelStage3 = 89, // VCF1 envelope amount
    levelStage4 = 92, // VCF2 envelope amount
    levelStage5 = 95, // VCO1 level
    levelStage6 = 98, // VCO3 level

    fiveInput = 101,         // inactive shell, five ports
    fiveInputReserved = 106, // shells 1..5, up to 130

    // Amplifiers, seven ports each (see InputPortNumbers::AmplifierPort).
    amplifierLeft = 131,
    amplifierRight = 138,
    amplifierReserved = 145, // amplifiers 2..5, up to 172

    nineInput = 173,             // inactive shell, nine ports
    nineInputReserved = 182,     // up to 190
    thirteenInput = 191,         // inactive shell, thirteen ports
    thirteenInputReserved = 204, // up to 216

    // Envelopes, twelve ports each (see InputPortNumbers::EnvelopePort).
    envelope1 = 217,
    envelope2 = 229,
    envelope3 = 241,
    envelopeReserved = 253, // envelopes 4..6, up to 288; 289..291 no module

    // LFOs, five ports each (see InputPortNumbers::LfoPort).
    lfo1 = 292,
    lfo2 = 297,
    lfoReserved = 302, // LFO3, up to 306; 307..324 no module

    singleInput = 325,          // inactive shell, one port
    singleInputReserved = 326,  // up to 327
    legacyFilter = 328,         // legacy filter 0, four ports. Never rendered.
    legacyFilterReserved = 332, // legacy filter 1, up to 335; 336..356 no module
    twoInput = 357,             // inactive shell, two ports
    twoInputReserved = 359,     // up to 360

    // Engine: noise-section inputs (the section's own input index in brackets).
    noiseLevel = 361,             // [2] per voice
    noiseGenerator = 362,         // [1] global
    noiseUnused = 363,            // no input
    noiseLowpassCutoff = 364,     // [3]
    noiseHighpassCutoff = 365,    // [4]
    noiseLowpassResonance = 366,  // [5]
    noiseHighpassResonance = 367, // [6]

    // Engine: fan-out inputs that act on several voice inputs at once.
    fanOutAllPitches = 368, // 0, 11 and 21
    fanOutPitches = 369,    // 0 and 11
    fanOutEnvelope = 370,   // 137 and 144
    fanOutGain0 = 371,      // 131 and 138, right side negated
    fanOutGain1 = 372,      // 133 and 140, right side negated
    fanOutGain2 = 373       // 135 and 142, right side negated
};

namespace InputPortNumbers
{
static constexpr int32_t count = 374;
static constexpr int32_t numVoicePorts = 361; // 0..360 reach a voice's own modules

static constexpr int32_t levelStageStride = 3;
static constexpr int32_t amplifierStride = 7;
static constexpr int32_t envelopeStride = 12;
static constexpr int32_t lfoStride = 5;

// Port offsets inside one level stage, with the module input each reaches.
enum LevelPort : int32_t
{
    levelModulation = 0, // input 0, control A
    levelSignal = 1,     // input 2
    levelModulationB = 2 // input 1, control B
};

// Port offsets inside one amplifier.
enum AmplifierPort : int32_t
{
    amplifierGain0 = 0,   // input 0, gain modulation of VCF1
    amplifierVcf1 = 1,    // input 4
    amplifierGain1 = 2,   // input 1, gain modulation of VCF2
    amplifierVcf2 = 3,    // input 5
    amplifierGain2 = 4,   // input 2, gain modulation of the noise
    amplifierNoise = 5,   // input 6
    amplifierEnvelope = 6 // input 3
};

// Port offsets inside one envelope.
enum EnvelopePort : int32_t
{
    envelopeGate = 0,             // input 21, trigger input
    envelopeTrigger = 1,          // input 20, trigger input
    envelopeQuickRelease = 2,     // input 23, trigger input
    envelopeSpareTrigger = 3,     // input 22, trigger input
    envelopeReleaseTime = 4,      // input 15
    envelopeAttackTime = 5,       // input 13
    envelopeDecayTime = 6,        // input 14
    envelopeSustain = 7,          // input 12
    envelopeHoldTime = 8,         // input 17
    envelopeAfterReleaseHold = 9, // input 18
    envelopePeak = 10,            // input 16
    envelopeAmount = 11           // input 19
};

// Port offsets inside one LFO.
enum LfoPort : int32_t
{
    lfoRate = 0,      // input 0
    lfoAmplitude = 1, // input 1
    lfoSymmetry = 2,  // input 2
    lfoGate = 3,      // input 4, trigger input
    lfoRestart = 4    // input 3, trigger input
};

constexpr int32_t toInt (InputPortNumber port) noexcept
{
    return static_cast<int32_t> (port);
}

// Legacy oscillator 0 has eleven ports, the reserved 1..5 ten each; every
// one starts with its pitch and linear FM ports.
static constexpr int32_t legacyOscillatorStride = 10;
static constexpr int32_t legacyOscillatorPitchPort = 0;
static constexpr int32_t legacyOscillatorLinearFmPort = 1;

constexpr int32_t legacyOscillator (int index, int32_t port) noexcept
{
    return index == 0 ? toInt (InputPortNumber::legacyOscillator) + port
                      : toInt (InputPortNumber::legacyOscillatorReserved) + (index - 1) * legacyOscillatorStride + port;
}

constexpr int32_t legacyOscillatorPitch (int index) noexcept
{
    return legacyOscillator (index, legacyOscillatorPitchPort);
}

// Legacy filter 0, or the reserved legacy filter 1; port 0..3.
constexpr int32_t legacyFilter (int index, int32_t port) noexcept
{
    return toInt (index == 0 ? InputPortNumber::legacyFilter : InputPortNumber::legacyFilterReserved) + port;
}

constexpr int32_t levelStage (int stage, LevelPort port) noexcept
{
    return toInt (InputPortNumber::levelStage0) + stage * levelStageStride + port;
}

constexpr int32_t amplifier (int side, AmplifierPort port) noexcept
{
    return toInt (InputPortNumber::amplifierLeft) + side * amplifierStride + port;
}

constexpr int32_t envelope (int index, EnvelopePort port) noexcept
{
    return toInt (InputPortNumber::envelope1) + index * envelopeStride + port;
}

constexpr int32_t lfo (int index, LfoPort port) noexcept
{
    return toInt (InputPortNumber::lfo1) + index * lfoStride + port;
}
} // namespace InputPortNumbers
