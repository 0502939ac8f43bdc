#pragma once

#include "engine/keyboard/ControlSignal.h"

#include <array>

class ControllerSignals;
class HeldKeys;

// Notes to voices: the voice list, poly round robin, mono and unison, voice
// stealing and the hand-over of a released voice to a held key that has none.
// It gates the voices, writes their trigger and keyboard signals, and raises
// the controller-wide trigger and key marks. Audio thread only; nothing
// allocates.
class VoiceAllocator
{
public:
    static constexpr int maxVoices = 16;
    static constexpr int numKeyboardOutputs = 4;

    // Playing modes: 1 poly, 6 mono; 4 and 5 only change which held key a
    // released voice moves to, and assign no voices themselves.
    static constexpr int modePoly = 1;
    static constexpr int modeMonoLow = 4;
    static constexpr int modeMonoHigh = 5;
    static constexpr int modeMono = 6;

    // Marks set on the voices of a mono mode; the engine forwards them to its
    // voices, which then stay switched on whatever their first envelope does.
    class VoiceModeListener
    {
    public:
        virtual ~VoiceModeListener() = default;
        virtual void voiceMonophonicChanged (int voice, bool monophonic) = 0;
    };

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

    // The held keys are read when a released voice looks for a key to move to.
    VoiceAllocator (HeldKeys& keys, ControllerSignals& signals) noexcept : keys (keys), controllerSignals (signals) {}
    VoiceAllocator (const VoiceAllocator&) = delete;
    VoiceAllocator& operator= (const VoiceAllocator&) = delete;

    // voiceSignals: numVoices (at most 16) voices' signals, outliving their use.
    // Every voice silent, no voice listed, no mode.
    void prepare (VoiceControlSignals* voiceSignals, int numVoices) noexcept;
    void setVoiceModeListener (VoiceModeListener* listener) noexcept { modeListener = listener; }

    void addVoice (int voice);
    void setPlayingMode (int mode, int voicesPerNote, int arpAllowed);

    void noteOn (int note, int velocity);
    // A note of -1 releases every voice.
    void releaseNote (int note, int velocity);
    // Every sounding voice remembers its note as released; nothing is gated off.
    void forgetNotes() noexcept;
    void setVoiceGate (int voice, bool on);

    // Publishes the voice's keyboard outputs for a pitch in semitones.
    void startVoicePitch (float pitch, float targetPitch, int voice);
    void setKeyboardOutputFollowsGlide (int voice, int output, bool follows);

    // Glide and arpeggiator hand-over: mono note-on reads the legato switch;
    // while the arpeggiator runs, releases leave the voices to it.
    void setLegato (bool on) noexcept { legato = on ? 1 : 0; }
    bool isLegato() const noexcept { return legato != 0; }
    void setArpRunning (bool on) noexcept { arpRunning = on ? 1 : 0; }
    bool isArpRunning() const noexcept { return arpRunning != 0; }
    bool isArpAllowed() const noexcept { return arpAllowed != 0; }

    bool voiceSounds (int voice, int note) const noexcept;
    bool isVoiceFree (int voice) const noexcept;
    Voice& getVoice (int voice) noexcept { return voices[static_cast<size_t> (voice)]; }
    // The signal of a per-voice kind, unchecked; getVoiceSignal checks.
    ControlSignal& voiceSignal (ControlSignalKind kind, int voice) noexcept;
    ControlSignal* getVoiceSignal (int kind, int voice) noexcept;
    const ControlSignal* getVoiceSignal (int kind, int voice) const noexcept;

    int getPlayingMode() const noexcept { return playingMode; }
    int getVoicesPerNote() const noexcept { return voicesPerNote; }
    int getVoiceCount() const noexcept { return voiceCount; }
    // Inline: the controller walks the list every chunk.
    int getVoiceAt (int position) const noexcept
    {
        return position >= 0 && position < voiceCount ? voiceList[static_cast<size_t> (position)] : -1;
    }
    int getSoundingCount() const noexcept { return soundingCount; }
    int getVoiceNote (int voice) const noexcept;
    int getVoiceVelocity (int voice) const noexcept;
    float getVoicePitch (int voice) const noexcept;
    float getGlideOrigin (int voice) const noexcept;
    float getGlideTarget (int voice) const noexcept;
    bool isVoiceGated (int voice) const noexcept;
    bool isVoiceMonophonic (int voice) const noexcept;

private:
    void assignVoice (int voice, int note, int velocity) noexcept;
    void releaseVoice (int voice) noexcept;
    void allocatePoly (int note, int velocity);
    int findSoundingNoteToSteal() const;
    void allocateMono (int note, int velocity);
    void markMonophonic (int voice, bool on);

    HeldKeys& keys;
    ControllerSignals& controllerSignals;
    VoiceControlSignals* voiceSignals = nullptr;
    int numVoiceSignals = 0;
    VoiceModeListener* modeListener = nullptr;

    std::array<int, maxVoices> voiceList{};
    int voiceCount = 0;
    std::array<Voice, maxVoices> voices{};
    int playingMode = 0;
    int voicesPerNote = 1;
    int soundingCount = 0;
    int windowStart = 0;
    int searchPointer = 0;

    int legato = 0;
    int arpRunning = 0;
    int arpAllowed = 0;
};
