#pragma once

#include "engine/keyboard/ControlSignal.h"
#include "engine/keyboard/KeyboardController.h"

#include <array>

// The engine's source of keyboard and controller signals: it owns the
// keyboard controller and every voice's gate, trigger, velocity, keyboard and
// pressure signals, and hands them to routes with user counting. The engine
// serves its control outputs (port numbers 89..119) from here; each returned
// ControlSignal is what an output port will publish (block-constant, rate 2).
// Audio thread only.
class ControlSection
{
public:
    static constexpr int maxVoices = KeyboardController::maxVoices;

    ControlSection() = default;
    ControlSection (const ControlSection&) = delete;
    ControlSection& operator= (const ControlSection&) = delete;

    void prepare (double sampleRate, int blockSize, int numVoices);
    void setSampleRate (double sampleRate);

    // controller -1 and 0 both mean the one keyboard controller; a higher
    // index, an unknown kind or a voice out of range yields nullptr.
    ControlSignal* getVoiceSignal (int kind, int controller, int voice) noexcept;
    void releaseVoiceSignal (int kind, int controller, int voice) noexcept;

    KeyboardController* getController (int controller) noexcept;
    KeyboardController& keyboard() noexcept { return controllers[0]; }
    const KeyboardController& keyboard() const noexcept { return controllers[0]; }

    // Controller setters, forwarded to the keyboard controller.
    void setPitchBend (float value, int channel) { keyboard().setPitchBend (value, channel); }
    void setModWheel (float value, int channel) { keyboard().setModWheel (value, channel); }
    void setExpression (float value, int channel) { keyboard().setExpression (value, channel); }
    void setChannelPressure (float value, int channel) { keyboard().setChannelPressure (value, channel); }
    void setPolyPressure (float pressure, int note, int channel)
    {
        keyboard().setPolyPressure (pressure, note, channel);
    }
    void setSustain (bool on, int channel) { keyboard().setSustain (on, channel); }

    // Once per chunk after the note events: arpeggiator, controller signals, glide.
    void tick() { keyboard().tick(); }

    // Last step of every chunk: deferred short-note releases, then the
    // one-chunk triggers fall back to 0.
    void endBlock();
    // Engine voice reset: silences every voice's note signals and forgets the keys.
    void resetVoices();
    // Engine teardown: the buffers are members, so this only zeroes them.
    void freeBuffers();

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

private:
    std::array<KeyboardController, 1> controllers;
    std::array<VoiceControlSignals, maxVoices> voiceSignals{};
    int numVoices = maxVoices;
    double sampleRate = 44100.0;
    double samplesPerMs = 44.1;
    double inverseSampleRate = 1.0 / 44100.0;
    int blockSize = ControlSignal::maxChunkSize;
};
