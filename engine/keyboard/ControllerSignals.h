#pragma once

#include "engine/keyboard/ControlSignal.h"

#include <array>

// The keyboard's controller-wide signals (kinds 9..24): pitch bend, wheel,
// expression, pressure, pedal, the arpeggiator's levels and the trigger, key,
// keyboard and velocity marks, with the smoothing of those a route reads.
// Audio thread only.
class ControllerSignals
{
public:
    // Clears every signal; blockSize is the chunk length the signals are filled for.
    void prepare (int blockSize) noexcept;
    // rate in Hz, above 0.
    void setSampleRate (double sampleRate) noexcept;

    // nullptr for a kind that is no controller-wide signal.
    ControlSignal* get (int kind) noexcept;
    const ControlSignal* get (int kind) const noexcept;
    ControlSignal& operator[] (ControlSignalKind kind) noexcept;

    // Per chunk: smooth and fill the used signals (pitch bend, wheel,
    // expression, pressure, pedal at pedalState).
    void process (int pedalState) noexcept;
    // One sounding voice's pressure signal, smoothed towards its target.
    void smoothPolyPressure (ControlSignal& pressure) noexcept;

private:
    std::array<ControlSignal, ControlSignalKinds::numControllerSlots> signals{};
    int blockSize = ControlSignal::maxChunkSize;
    // One-pole coefficients for 10, 30 and 50 ms time constants, per sample.
    float c10 = 0.0f, c30 = 0.0f, c50 = 0.0f;
    float wheelFactor = 1.0f, pressureFactor = 1.0f;
};
