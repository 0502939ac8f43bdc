#pragma once

// The keyboard and controller signals of the control section. Kinds 0..8 exist
// once per voice, 9..24 once for the whole controller; 16..18 are unused
// numbers and never yield a signal.
enum class ControlSignalKind : int
{
    polyPressure = 0, // smoothed 30 ms, every sample
    voiceSpare = 1,   // allocated, never written
    velocity = 2,     // velocity / 127, first sample
    trigger = 3,      // first sample 1.0 in the chunk the voice is gated on
    gate = 4,         // 1.0 in every sample while the voice is on
    keyboard0 = 5,    // (pitch - 60) / 48, first sample; 6..8 the further outputs
    keyboard1 = 6,
    keyboard2 = 7,
    keyboard3 = 8,

    channelPressure = 9,     // smoothed 30 ms
    modWheel = 10,           // 0..1, smoothed 30 ms
    modWheelBipolar = 11,    // 2 x wheel - 1
    pitchBend = 12,          // -1..1, smoothed 50 ms (10 ms for jumps above 0.5)
    expression = 13,         // 0..1, smoothed 30 ms
    spareSmoothed = 14,      // smoothed, never set (stays 0)
    sustainPedal = 15,       // 0.0 or 1.0 in every sample
    controllerTrigger = 19,  // first sample 1.0 when any voice is gated on
    controllerKeyboard = 20, // keyboard output 0 of the voice last processed
    controllerVelocity = 21, // velocity / 127 of the voice last processed
    controllerKey = 22,      // first sample 1.0 while notes sound
    arpStepLevel = 23,       // 0, 0.5 or 1.0, held from step to step
    arpSecondValue = 24      // always 0
};

namespace ControlSignalKinds
{
static constexpr int numPerVoice = 9;
static constexpr int firstController = 9;
static constexpr int lastController = 24;
static constexpr int numControllerSlots = lastController - firstController + 1;

constexpr int toInt (ControlSignalKind kind) noexcept
{
    return static_cast<int> (kind);
}

constexpr bool isPerVoice (int kind) noexcept
{
    return kind >= 0 && kind < numPerVoice;
}

constexpr bool isController (int kind) noexcept
{
    return (kind >= firstController && kind <= 15) || (kind >= 19 && kind <= lastController);
}

// Controller-wide kinds that keep a use count and are computed only while used.
constexpr bool isCounted (int kind) noexcept
{
    return (kind >= 9 && kind <= 15) || kind == 23 || kind == 24;
}

// Polarity published with the signal's output port: 2 bipolar, 1 unipolar,
// 0 not set (trigger-like signals that nothing reads it of).
constexpr int polarity (int kind) noexcept
{
    if ((kind >= 5 && kind <= 8) || kind == 11 || kind == 12 || kind == 20)
        return 2;
    if ((kind >= 0 && kind <= 2) || kind == 9 || kind == 10 || (kind >= 13 && kind <= 15) || kind == 21 || kind == 23 ||
        kind == 24)
        return 1;
    return 0;
}
} // namespace ControlSignalKinds
