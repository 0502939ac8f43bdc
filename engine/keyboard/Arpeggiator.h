#pragma once

#include <array>
#include <atomic>

class ControllerSignals;
class HeldKeys;
class VoiceAllocator;

// "ARP Mode" as the engine orders the notes.
enum class ArpMode : int
{
    up = 0,
    down = 1,
    upDown = 2 // top and bottom keys once per turn; each turn starts an octave higher
};

// The arpeggiator of the keyboard controller: a step clock that, once per
// chunk, may release the previous arpeggio note and play the next held key in
// up, down or up-down order over one to four octaves. Every step plays; the
// step pattern only drives the ARP level signal (controller signal kind 23).
// Audio thread only, except getLastPlayedStep, which the editor polls.
class Arpeggiator
{
public:
    static constexpr int maxSteps = 32;
    static constexpr int maxOctaves = 4;
    static constexpr int highestNote = 127;

    // The engine's mode value: 0 up, 1 down, 2 up-down; anything else plays up.
    static ArpMode modeFromInt (int mode) noexcept;

    // It reads the held keys, plays them on the allocator's voices and drives
    // the controller-wide trigger, key and level signals.
    Arpeggiator (HeldKeys& keys, ControllerSignals& signals, VoiceAllocator& voices) noexcept
        : keys (keys), signals (signals), voices (voices)
    {
    }
    Arpeggiator (const Arpeggiator&) = delete;
    Arpeggiator& operator= (const Arpeggiator&) = delete;

    void prepare (double sampleRate, int blockSize);
    void setSampleRate (double sampleRate);

    // The on switch; a request that the next tick honours when the
    // controller allows the arpeggiator.
    void setRequested (bool on) noexcept { requested = on; }
    bool isRequested() const noexcept { return requested; }
    void setPattern (ArpMode mode, int octaves) noexcept;
    // rate in steps per second when free; with sync, syncValue > 0 steps per
    // beat and < 0 minus the beats per step at bpm. gate is the note length
    // as a fraction of the step. A sounding note is kept, shortened if needed.
    void setClock (double rate, double syncValue, double bpm, bool sync, float gate);
    // count: the last-step count 1..32 (0 wraps at the number of held keys,
    // negative switches the pattern off, above 32 keeps the count); levels of
    // the first numLevels steps.
    void setSteps (int count, const float* levels, int numLevels);

    // A key went down while running: a synced clock that waits for its
    // restart takes the key press as its downbeat.
    void keyPressed() noexcept;
    // Once per chunk, before the controller signals and the glide.
    void tick();

    // The step index played last (0..4 with the five-step pattern). Written on
    // the audio thread at every step, read by the editor's display timer.
    int getLastPlayedStep() const noexcept { return lastPlayedStep.load (std::memory_order_relaxed); }

    int getCurrentNote() const noexcept { return currentNote; }
    int getStepIndex() const noexcept { return stepIndex; }
    double getStepLengthMs() const noexcept { return stepLengthMs; }
    int getNoteLengthChunks() const noexcept { return noteLengthChunks; }
    double getChunkLengthMs() const noexcept { return chunkLengthMs; }

private:
    struct Key
    {
        int note = 0;
        int velocity = 0;
        int channel = -1;
    };

    void arm() noexcept;
    void takeSnapshot();
    void stop();
    void releaseCurrentNote();
    void playStep();
    void advance() noexcept;
    void advanceOctave() noexcept;
    void updateLevelSignals() noexcept;
    void clearLevelSignals() noexcept;
    void updateNoteLength() noexcept;

    HeldKeys& keys;
    ControllerSignals& signals;
    VoiceAllocator& voices;

    // Settings
    bool requested = false;
    ArpMode mode = ArpMode::up;
    int octaves = 1;
    int stepCount = 0;
    bool sequencing = false;
    // Rows per step: 0 the level, 1 a second value (always 0), 2 a rest flag (never set).
    std::array<std::array<float, maxSteps>, 3> stepRows{};

    // Clock, in ms at the processing rate
    double samplesPerMs = 44.1;
    int blockSize = 44;
    double chunkLengthMs = 44.0 / 44.1;
    double stepLengthMs = 250.0;
    double phaseMs = 0.0;
    float gate = 0.97f;
    int noteLengthChunks = 0;
    bool sync = false;
    bool restartPending = false;

    // Play state: arpList, the held keys in pitch order when last looked at.
    std::array<Key, 128> arpList{};
    int arpCount = 0;
    int index = -1;
    int octave = 0;
    bool goingUp = true;
    bool restart = true;
    int currentNote = -1;
    int remainingChunks = 0;
    int stepIndex = 0;
    bool levelsCleared = false;
    std::atomic<int> lastPlayedStep{0}; // audio thread -> the editor's step display (message thread)
};
