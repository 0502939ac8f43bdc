#pragma once

#include <cstdint>

// Numbers of the published outputs that feed routes, the same in every voice.
// 0..166 are a voice's own module outputs; 89..124 (control section) and 167
// (noise) belong to the engine. Route keys are a source number plus a slot
// offset in steps of `OutputPortNumbers::count`, so 168 stays spare to keep
// that spacing. Numbers of instances a voice does not hold are reserved.
enum class OutputPortNumber : int32_t
{
    legacyOscillator = 0,         // outputs 0..5 of legacy oscillator 0
    legacyOscillatorReserved = 6, // oscillators 1..5, up to 35; 36..41 no module
    levelStage0 = 42,             // 42 + stage, stages 0..6: VCO2 level
    levelStage1 = 43,             // noise level
    levelStage2 = 44,             // FM amount
    levelStage3 = 45,             // VCF1 envelope amount
    levelStage4 = 46,             // VCF2 envelope amount
    levelStage5 = 47,             // VCO1 level
    levelStage6 = 48,             // VCO3 level
    fiveInput = 49,
    fiveInputReserved = 50, // up to 54
    amplifierLeft = 55,
    amplifierRight = 56,
    amplifierReserved = 57, // up to 60
    nineInput = 61,
    nineInputReserved = 62,
    thirteenInput = 63,
    thirteenInputReserved = 64,
    envelope1 = 65, // outputs 24..27, four ports per envelope
    envelope2 = 69,
    envelope3 = 73,
    envelopeReserved = 77, // envelopes 4..6, up to 88

    // Engine: control-section signals (ControlSignalKind in brackets). 93,
    // 102..104, 109 and 120..124 carry nothing; 95..100 are reserved.
    modWheel = 89,         // [10]
    modWheelBipolar = 90,  // [11]
    pitchBend = 91,        // [12]
    expression = 92,       // [13]
    sustainPedal = 94,     // [15]
    controlReserved = 95,  // up to 100
    polyPressure = 101,    // [0] of the voice
    channelPressure = 105, // [9]
    voiceTrigger = 106,    // [3] of the voice
    voiceGate = 107,       // [4] of the voice
    velocity = 108,        // [2] of the voice
    keyboard = 110,        // [5] of the voice; 111..113 kinds 6..8
    keyboard1 = 111,
    keyboard2 = 112,
    keyboard3 = 113,
    controllerTrigger = 114,  // [19]
    controllerKeyboard = 115, // [20]
    controllerVelocity = 116, // [21]
    controllerKey = 117,      // [22]
    arpStepLevel = 118,       // [23]
    arpSecondValue = 119,     // [24]
    lastControl = 124,

    lfo1 = 125, // outputs 5, 6, 8, 10, 9, five ports per LFO
    lfo2 = 130,
    lfoReserved = 135, // LFO3, up to 139; 140..152 no module
    singleInput = 153,
    singleInputReserved = 154, // up to 155
    legacyFilter = 156,
    legacyFilterReserved = 157, // 158..164 no module
    twoInput = 165,
    twoInputReserved = 166,

    noise = 167 // engine: the voice's noise output
};

namespace OutputPortNumbers
{
// Output ports counted for route keys (0..168).
static constexpr int32_t count = 169;
static constexpr int32_t numVoicePorts = 167; // 0..166 can name a voice's own outputs

static constexpr int32_t envelopeStride = 4;
static constexpr int32_t lfoStride = 5;

// Port offsets inside one envelope.
enum EnvelopePort : int32_t
{
    envelopeLevel = 0,        // output 24, e
    envelopeScaled = 1,       // output 25, e x amount: the modulation source
    envelopeBipolar = 2,      // output 26
    envelopeScaledBipolar = 3 // output 27
};

// Port offsets inside one LFO.
enum LfoPort : int32_t
{
    lfoSum = 0,     // output 5: the modulation source
    lfoSine = 1,    // output 6
    lfoSquare = 2,  // output 8
    lfoRamp = 3,    // output 10
    lfoTriangle = 4 // output 9
};

constexpr int32_t toInt (OutputPortNumber port) noexcept
{
    return static_cast<int32_t> (port);
}

// Legacy oscillator 0's outputs 0..5, then six for each reserved oscillator.
static constexpr int32_t legacyOscillatorStride = 6;

constexpr int32_t legacyOscillator (int index, int32_t output) noexcept
{
    return toInt (OutputPortNumber::legacyOscillator) + index * legacyOscillatorStride + output;
}

constexpr int32_t levelStage (int stage) noexcept
{
    return toInt (OutputPortNumber::levelStage0) + stage;
}

constexpr int32_t amplifier (int side) noexcept
{
    return toInt (OutputPortNumber::amplifierLeft) + side;
}

constexpr int32_t envelope (int index, EnvelopePort port) noexcept
{
    return toInt (OutputPortNumber::envelope1) + index * envelopeStride + port;
}

constexpr int32_t lfo (int index, LfoPort port) noexcept
{
    return toInt (OutputPortNumber::lfo1) + index * lfoStride + port;
}

// The control section and the noise section serve these, never a voice.
constexpr bool isEnginePort (int32_t port) noexcept
{
    return (port >= toInt (OutputPortNumber::modWheel) && port <= toInt (OutputPortNumber::lastControl)) ||
           port == toInt (OutputPortNumber::noise);
}
} // namespace OutputPortNumbers
