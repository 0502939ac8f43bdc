#pragma once

#include "engine/keyboard/Arpeggiator.h"
#include "engine/keyboard/ControlSignal.h"
#include "engine/keyboard/ControllerSignals.h"
#include "engine/keyboard/Glide.h"
#include "engine/keyboard/HeldKeys.h"
#include "engine/keyboard/NoteEvent.h"
#include "engine/keyboard/NoteOffList.h"
#include "engine/keyboard/VoiceAllocator.h"

#include <array>

// The keyboard: key events through the channel filter and key range to the
// held keys and the voices, the sustain pedal, short notes that must sound
// for a chunk, glide and the arpeggiator, and the controller-wide signals.
// Voice allocation is the VoiceAllocator's, the key order HeldKeys', the
// smoothing ControllerSignals'. Audio thread only (getArpStep excepted);
// nothing allocates after prepare.
class KeyboardController
{
public:
    static constexpr int maxVoices = VoiceAllocator::maxVoices;
    static constexpr int numNotes = HeldKeys::numNotes;
    static constexpr int sustainListCapacity = 127;
    static constexpr int numKeyboardOutputs = VoiceAllocator::numKeyboardOutputs;

    // Controller playing modes. The engine's modes 0..5 map to 4, 5, 6, 1, 2, 3;
    // Synth only ever selects poly (1) or mono (6).
    static constexpr int modePoly = VoiceAllocator::modePoly;
    static constexpr int modeMonoLow = VoiceAllocator::modeMonoLow;
    static constexpr int modeMonoHigh = VoiceAllocator::modeMonoHigh;
    static constexpr int modeMono = VoiceAllocator::modeMono;
    static int controllerModeForEngineMode (int engineMode) noexcept;

    using VoiceModeListener = VoiceAllocator::VoiceModeListener;
    using HeldKey = ::HeldKey;

    KeyboardController() noexcept
        : allocator (heldKeys, controllerSignals), arpeggiator (heldKeys, controllerSignals, allocator)
    {
    }
    KeyboardController (const KeyboardController&) = delete;
    KeyboardController& operator= (const KeyboardController&) = delete;

    // voiceSignals points at the control section's per-voice signals (numVoices
    // of them, at most 16); they must outlive the controller's use.
    void prepare (double sampleRate, int blockSize, VoiceControlSignals* voiceSignals, int numVoices);
    void setSampleRate (double sampleRate);
    void setVoiceModeListener (VoiceModeListener* listener) noexcept { allocator.setVoiceModeListener (listener); }

    // Notes
    void handleNoteEvent (NoteEvent ev);
    void noteOn (int note, int velocity, int /*channel*/) { allocator.noteOn (note, velocity); }
    void noteOff (NoteEvent ev);
    void releaseNote (int note, int velocity) { allocator.releaseNote (note, velocity); }
    int findVoiceToSteal() const { return heldKeys.findEarliest(); }
    void setVoiceGate (int voice, bool on) { allocator.setVoiceGate (voice, on); }
    void setPlayingMode (int mode, int voicesPerNote, int arpAllowed)
    {
        allocator.setPlayingMode (mode, voicesPerNote, arpAllowed);
    }
    void setKeyRange (int low, int high, int channel);
    void addVoice (int voice) { allocator.addVoice (voice); }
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
    void processControllerSignals() { controllerSignals.process (pedalState); }
    // Per chunk, at the end of the glide step: the sounding voices' pressure.
    void processPolyPressure();
    // Publishes the voice's keyboard outputs for a pitch in semitones.
    void startVoicePitch (float pitch, float targetPitch, int voice)
    {
        allocator.startVoicePitch (pitch, targetPitch, voice);
    }
    void setKeyboardOutputFollowsGlide (int voice, int output, bool follows)
    {
        allocator.setKeyboardOutputFollowsGlide (voice, output, follows);
    }

    // Signals (kinds 9..24; nullptr for others). Counting users is the control
    // section's job.
    ControlSignal* getControllerSignal (int kind) noexcept { return controllerSignals.get (kind); }
    const ControlSignal* getControllerSignal (int kind) const noexcept { return controllerSignals.get (kind); }
    ControlSignal* getVoiceSignal (int kind, int voice) noexcept { return allocator.getVoiceSignal (kind, voice); }
    const ControlSignal* getVoiceSignal (int kind, int voice) const noexcept
    {
        return allocator.getVoiceSignal (kind, voice);
    }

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
    void setLegato (bool on) noexcept { allocator.setLegato (on); }
    bool isLegato() const noexcept { return allocator.isLegato(); }
    void setArpRunning (bool on) noexcept { allocator.setArpRunning (on); }
    bool isArpRunning() const noexcept { return allocator.isArpRunning(); }
    bool isArpAllowed() const noexcept { return allocator.isArpAllowed(); }
    // Returns and clears the flag raised whenever the held-note list changes.
    bool takeHeldNotesChanged() noexcept { return heldKeys.takeChanged(); }

    // State read by the engine and the tests.
    int getPlayingMode() const noexcept { return allocator.getPlayingMode(); }
    int getVoicesPerNote() const noexcept { return allocator.getVoicesPerNote(); }
    int getVoiceCount() const noexcept { return allocator.getVoiceCount(); }
    int getVoiceAt (int position) const noexcept { return allocator.getVoiceAt (position); }
    int getVoiceNote (int voice) const noexcept { return allocator.getVoiceNote (voice); }
    int getVoiceVelocity (int voice) const noexcept { return allocator.getVoiceVelocity (voice); }
    float getVoicePitch (int voice) const noexcept { return allocator.getVoicePitch (voice); }
    float getGlideOrigin (int voice) const noexcept { return allocator.getGlideOrigin (voice); }
    float getGlideTarget (int voice) const noexcept { return allocator.getGlideTarget (voice); }
    bool isVoiceGated (int voice) const noexcept { return allocator.isVoiceGated (voice); }
    bool isVoiceMonophonic (int voice) const noexcept { return allocator.isVoiceMonophonic (voice); }
    int getSoundingCount() const noexcept { return allocator.getSoundingCount(); }
    int getHeldCount() const noexcept { return heldKeys.getCount(); }
    bool isKeyHeld (int note) const noexcept { return heldKeys.isHeld (note); }
    int getPressStamp (int note) const noexcept { return heldKeys.getStamp (note); }
    int getPressCounter() const noexcept { return heldKeys.getPressCounter(); }
    int getHeldNoteCount() const noexcept { return heldKeys.getListCount(); }
    const HeldKey& getHeldNote (int index) const noexcept { return heldKeys.getListEntry (index); }
    int getSustainCount() const noexcept { return sustainList.size(); }
    bool isSustainActive() const noexcept { return sustainActive != 0; }
    int getPedalState() const noexcept { return pedalState; }

private:
    bool admitsChannel (int channel) const noexcept;
    bool inKeyRange (int note) const noexcept { return note >= keyLow && note <= keyHigh; }
    void handleNoteOffEvent (NoteEvent ev);
    void handleNoteOnEvent (NoteEvent ev);
    void letGoOfKey (NoteEvent ev);
    void releaseSustainList();
    void clearSustainList() noexcept;

    // Declared before the allocator and the arpeggiator, which keep references to them.
    HeldKeys heldKeys;
    ControllerSignals controllerSignals;
    VoiceAllocator allocator;

    int pedalState = 0;

    // Keys
    int channelFilter = -1;
    int keyLow = 12, keyHigh = 127;

    // Sustain: the note-offs the pedal holds back.
    int sustainActive = 0;
    int holdMode = 1;
    NoteOffList<sustainListCapacity> sustainList;
    bool sustainListInUse = false;

    // Short notes: keys pressed since the last endChunk, and the note-offs
    // that wait for it.
    std::array<bool, numNotes> pressedThisChunk{};
    NoteOffList<numNotes> deferredReleases;

    Glide glide;
    bool glideSettingsChanged = false;
    Arpeggiator arpeggiator;
    double tempo = 120.0; // BPM, read by the next setArpeggiator
};
