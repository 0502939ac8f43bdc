#pragma once

#include "engine/keyboard/Arpeggiator.h"
#include "engine/keyboard/ControlSignal.h"
#include "engine/keyboard/Glide.h"
#include "engine/keyboard/NoteEvent.h"

#include <array>

// Held keys, voice allocation (poly round robin, mono, unison, stealing),
// sustain, glide and the arpeggiator; it writes the voices' gate, trigger,
// velocity and keyboard signals and owns the controller-wide signals (pitch
// bend, wheel, expression, pressure, pedal, arpeggiator level). Audio thread
// only (getArpStep excepted); nothing allocates after prepare.
class KeyboardController
{
public:
    static constexpr int maxVoices = 16;
    static constexpr int numNotes = 128;
    static constexpr int sustainListCapacity = 127;
    static constexpr int numKeyboardOutputs = 4;

    // Controller playing modes. The engine's modes 0..5 map to 4, 5, 6, 1, 2, 3;
    // Synth only ever selects poly (1) or mono (6). 4 and 5 only change which
    // held key a released voice moves to, and assign no voices themselves.
    static constexpr int modePoly = 1;
    static constexpr int modeMonoLow = 4;
    static constexpr int modeMonoHigh = 5;
    static constexpr int modeMono = 6;
    static int controllerModeForEngineMode (int engineMode) noexcept;

    // Marks set on the voices of a mono mode; the engine forwards them to its
    // voices, which then stay switched on whatever their first envelope does.
    class VoiceModeListener
    {
    public:
        virtual ~VoiceModeListener() = default;
        virtual void voiceMonophonicChanged (int voice, bool monophonic) = 0;
    };

    struct HeldKey
    {
        int note = 0;
        int stamp = -1;
        int velocity = 0;
        int channel = -1;
    };

    KeyboardController() noexcept : arpeggiator (*this) {}
    KeyboardController (const KeyboardController&) = delete;
    KeyboardController& operator= (const KeyboardController&) = delete;

    // voiceSignals points at the control section's per-voice signals (numVoices
    // of them, at most 16); they must outlive the controller's use.
    void prepare (double sampleRate, int blockSize, VoiceControlSignals* voiceSignals, int numVoices);
    void setSampleRate (double sampleRate);
    void setVoiceModeListener (VoiceModeListener* listener) noexcept { modeListener = listener; }

    // Notes
    void handleNoteEvent (NoteEvent ev);
    void noteOn (int note, int velocity, int channel);
    void noteOff (NoteEvent ev);
    void releaseNote (int note, int velocity);
    int findVoiceToSteal() const;
    void setVoiceGate (int voice, bool on);
    void setPlayingMode (int mode, int voicesPerNote, int arpAllowed);
    void setKeyRange (int low, int high, int channel);
    void addVoice (int voice);
    void resetKeys();

    // Sustain
    void setSustain (bool on, int channel);
    void setHoldMode (bool on) noexcept { holdMode = on ? 1 : 0; }
    void releaseSustainedNotes();

    // Last step of every chunk: applies the note-offs of keys that were also
    // pressed in this chunk, so their envelopes saw at least one chunk of gate.
    void endChunk();

    // Controllers (each ignored when the channel filter excludes the channel)
    void setPitchBend (float value, int channel);
    void setModWheel (float value, int channel);
    void setExpression (float value, int channel);
    void setChannelPressure (float value, int channel);
    void setPolyPressure (float pressure, int note, int channel);

    // Per chunk, after the arpeggiator step: smooth and fill the used
    // controller-wide signals (pitch bend, wheel, expression, pressure, pedal).
    void processControllerSignals();
    // Per chunk, at the end of the glide step: the sounding voices' pressure.
    void processPolyPressure();
    // Publishes the voice's keyboard outputs for a pitch in semitones.
    void startVoicePitch (float pitch, float targetPitch, int voice);
    void setKeyboardOutputFollowsGlide (int voice, int output, bool follows);

    // Signals (kinds 9..24; nullptr for others). Counting users is the control
    // section's job.
    ControlSignal* getControllerSignal (int kind) noexcept;
    const ControlSignal* getControllerSignal (int kind) const noexcept;
    ControlSignal* getVoiceSignal (int kind, int voice) noexcept;
    const ControlSignal* getVoiceSignal (int kind, int voice) const noexcept;

    // Once per chunk, after the note events: the arpeggiator step, the
    // controller signals, then the glide step.
    void tick();

    // Glide. The engine's "Glide Type" choice is the mode, "Glide Curve" the
    // curve; time in ms (0 switches the glide off, whatever the mode).
    void setGlide (float timeMs, GlideMode mode);
    void setGlideCurve (GlideCurve curve) { glide.setCurve (-1, curve); }
    // One voice or all (-1): glide on or off, and the controller-wide legato switch.
    void setGlide (int voice, float timeMs, bool on, bool legatoOn);
    void setGlideCurve (int voice, GlideCurve curve) { glide.setCurve (voice, curve); }
    // Moves every listed voice's pitch one chunk towards its note and
    // publishes its keyboard outputs and velocity; ends with the voices' pressure.
    void processGlide();
    const Glide& getGlide() const noexcept { return glide; }

    // Arpeggiator. range 0..3 plays one to four octaves; rate in steps per
    // second, or with sync the division (> 0 steps per beat, < 0 minus beats
    // per step) at the tempo last set.
    void setArpeggiator (bool on, ArpMode mode, int range, double rate, bool sync, double syncValue);
    // lastStep 0..4 plays steps 1..lastStep + 1; step codes 0, 1, 2 are the
    // levels 0, 0.5 and 1.0 of the ARP source.
    void setArpSteps (int lastStep, int step1, int step2, int step3, int step4, int step5);
    void setTempo (double bpm) noexcept { tempo = bpm; }
    double getTempo() const noexcept { return tempo; }
    // Thread-safe: the step last played, for the editor's display.
    int getArpStep() const noexcept { return arpeggiator.getLastPlayedStep(); }
    const Arpeggiator& getArpeggiator() const noexcept { return arpeggiator; }

    // Glide and arpeggiator hand-over: mono note-on reads the legato switch;
    // while the arpeggiator runs, key presses only raise the trigger and key
    // signals and note-offs leave the voices to the arpeggiator.
    void setLegato (bool on) noexcept { legato = on ? 1 : 0; }
    bool isLegato() const noexcept { return legato != 0; }
    void setArpRunning (bool on) noexcept { arpRunning = on ? 1 : 0; }
    bool isArpRunning() const noexcept { return arpRunning != 0; }
    bool isArpAllowed() const noexcept { return arpAllowed != 0; }
    // Returns and clears the flag raised whenever the held-note list changes.
    bool takeHeldNotesChanged() noexcept;

    // State read by the glide, the arpeggiator, the engine and the tests.
    int getPlayingMode() const noexcept { return playingMode; }
    int getVoicesPerNote() const noexcept { return voicesPerNote; }
    int getVoiceCount() const noexcept { return voiceCount; }
    int getVoiceAt (int position) const noexcept;
    int getVoiceNote (int voice) const noexcept;
    int getVoiceVelocity (int voice) const noexcept;
    float getVoicePitch (int voice) const noexcept;
    float getGlideOrigin (int voice) const noexcept;
    float getGlideTarget (int voice) const noexcept;
    bool isVoiceGated (int voice) const noexcept;
    bool isVoiceMonophonic (int voice) const noexcept;
    int getSoundingCount() const noexcept { return soundingCount; }
    int getHeldCount() const noexcept { return heldCount; }
    bool isKeyHeld (int note) const noexcept;
    int getPressStamp (int note) const noexcept;
    int getPressCounter() const noexcept { return pressCounter; }
    int getHeldNoteCount() const noexcept { return heldNoteCount; }
    const HeldKey& getHeldNote (int index) const noexcept { return heldNoteList[static_cast<size_t> (index)]; }
    int getSustainCount() const noexcept { return sustainCount; }
    bool isSustainActive() const noexcept { return sustainActive != 0; }
    int getPedalState() const noexcept { return pedalState; }

private:
    struct Voice
    {
        int note = -60; // > 0 the sounding note, < 0 minus the note sounded last
        int velocity = -1;
        float pitch = 60.0f;
        float glideTarget = 60.0f;
        float glideOrigin = -60.0f; // -60 marks a voice just given a note
        bool monophonic = false;
        std::array<bool, numKeyboardOutputs> followsGlide{true, false, false, false};
    };

    bool admitsChannel (int channel) const noexcept;
    bool inKeyRange (int note) const noexcept { return note >= keyLow && note <= keyHigh; }
    void handleNoteOffEvent (NoteEvent ev);
    void handleNoteOnEvent (NoteEvent ev);
    void letGoOfKey (NoteEvent ev);
    void clearKey (int note) noexcept;
    void decreaseHeldCount() noexcept;
    void releaseSustainList();
    void clearSustainList() noexcept;
    void removeSustainEntry (int note) noexcept;
    void deferRelease (NoteEvent ev) noexcept;
    void cancelDeferredRelease (int note) noexcept;
    void rebuildHeldNoteList() noexcept;
    void renumberStamps() noexcept;
    void assignVoice (int voice, int note, int velocity) noexcept;
    void releaseVoice (int voice) noexcept;
    void allocatePoly (int note, int velocity);
    int findSoundingNoteToSteal() const;
    void allocateMono (int note, int velocity);
    bool isVoiceFree (int voice) const noexcept;
    bool voiceSounds (int voice, int note) const noexcept;
    void markMonophonic (int voice, bool on);
    void computeCoefficients() noexcept;
    ControlSignal& controllerSignal (ControlSignalKind kind) noexcept;
    ControlSignal& voiceSignal (ControlSignalKind kind, int voice) noexcept;

    // Signals
    VoiceControlSignals* voiceSignals = nullptr;
    int numVoiceSignals = 0;
    std::array<ControlSignal, ControlSignalKinds::numControllerSlots> controllerSignals{};
    VoiceModeListener* modeListener = nullptr;

    double sampleRate = 44100.0;
    double samplesPerMs = 44.1;
    int blockSize = ControlSignal::maxChunkSize;
    // One-pole coefficients for 10, 30 and 50 ms time constants, per sample.
    float c10 = 0.0f, c30 = 0.0f, c50 = 0.0f;
    float wheelFactor = 1.0f, velocityFactor = 1.0f, pressureFactor = 1.0f;
    int pedalState = 0;

    // Keys
    int channelFilter = -1;
    int keyLow = 12, keyHigh = 127;
    std::array<HeldKey, numNotes> heldKeyTable{};
    int pressCounter = 0;
    int heldCount = 0;
    std::array<HeldKey, numNotes> heldNoteList{};
    int heldNoteCount = 0;
    bool heldNotesChanged = false;

    // Voices
    std::array<int, maxVoices> voiceList{};
    int voiceCount = 0;
    std::array<Voice, maxVoices> voices{};
    int playingMode = 0;
    int voicesPerNote = 1;
    int soundingCount = 0;
    int windowStart = 0;
    int searchPointer = 0;

    // Sustain
    int sustainActive = 0;
    int holdMode = 1;
    std::array<NoteEvent, sustainListCapacity> sustainList{};
    int sustainCount = 0;
    bool sustainListInUse = false;

    // Short notes: keys pressed since the last endChunk, and the note-offs
    // that wait for it.
    std::array<bool, numNotes> pressedThisChunk{};
    std::array<NoteEvent, numNotes> deferredReleases{};
    int deferredCount = 0;

    Glide glide;
    bool glideSettingsChanged = false;
    Arpeggiator arpeggiator;
    double tempo = 120.0; // BPM, read by the next setArpeggiator

    int legato = 0;
    int arpRunning = 0;
    int arpAllowed = 0;
};
