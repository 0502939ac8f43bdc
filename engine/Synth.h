#pragma once

#include "dsp/filters/SVFilterLanes.h"
#include "engine/ChunkedRenderer.h"
#include "engine/SynthEngine.h"
#include "engine/SynthRouting.h"
#include "engine/midi/NoteRing.h"
#include "engine/midi/PendingEventList.h"
#include "engine/voice/VoiceFilter.h"
#include "engine/voice/VoiceOscillator.h"
#include "engine/voice/VoiceOscillatorLanes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The voice layer the processor owns: MIDI in, double-precision stereo out.
// It holds the engine, the 48 oscillator and 32 filter units, the pending
// MIDI events of a block, the note ring, the routes (SynthRouting), and the
// chunked renderer (carry-over, DC blocker, output gain).
//
// Audio thread, except construction, prepare and freeBuffers (the owner's
// set-up and tear-down) and requestVoiceReset (any thread). Nothing allocates
// after prepare.
class Synth : private ChunkedRenderer::Source
{
public:
    static constexpr int numVoices = SynthEngine::numVoices;
    static constexpr int numOscillators = 3;
    static constexpr int numFilters = 2;
    static constexpr int numRoutingSwitches = SynthRouting::numRoutingSwitches;
    static constexpr int32_t routeKeyBank = SynthRouting::routeKeyBank;
    static constexpr int32_t matrixRouteSlot = SynthRouting::matrixRouteSlot;
    static constexpr double referenceFrequency = 261.62; // Hz, middle C
    static constexpr double semitone = 1.059463094;
    static constexpr double pitchBendDefaultRange = SynthRouting::pitchBendDefaultRange;
    static constexpr float voiceMixLevel = 0.5f;

    Synth();
    ~Synth() override;
    Synth (const Synth&) = delete;
    Synth& operator= (const Synth&) = delete;

    void prepare (double sampleRate);
    void setSampleRate (double sampleRate);
    // Hz: the highest frequency the oscillators' harmonics may reach, kept
    // across prepare and rate changes; 0 (the default) is the processing
    // rate's Nyquist frequency. An oversampling owner sets the host rate's,
    // which its decimator passes without folding.
    void setBandLimit (double nyquistHz);
    double getBandLimit() const noexcept { return bandLimitHz; }
    // Preparing thread: every later setSampleRate up to this rate (Hz)
    // allocates nothing. prepare covers four times its own rate.
    void reserveRate (double largestRate) { engine->reserveRate (largestRate); }
    void renderBlock (double* left, double* right, bool playing, int numSamples);
    void freeBuffers();

    // Any thread (the editor's panic button): raises the reset request. The
    // audio thread takes it at the start of its next engine chunk and calls
    // resetVoices; raising it again before then changes nothing.
    void requestVoiceReset() noexcept { resetRequested.store (true); }
    // Audio thread only: empties the note ring and resets the engine's voices
    // and every voice's oscillator and filter units.
    void resetVoices();

    // Whether work nothing hears is left out (on by default): voice 0, which
    // runs while idle, then moves on only what outlives the chunk, and a
    // resting envelope passes over its block. Off, for tests, every unit does
    // all its work, as the reference.
    void setSkippingUnheard (bool on) noexcept;

    // MIDI
    void handleMidiMessage (const uint8_t* data, int samplePosition);
    void queueNoteEvent (int note, int gate, int channel, int velocity);
    void setOscillatorKeySync (bool on) noexcept { keySync = on; }
    void setSpareFlag (bool on) noexcept { spareFlag = on; }
    void setSustainState (bool on) noexcept { sustainState = on; }

    // Setters (every voice)
    void setOscillatorRange (int oscillator, int index);
    void setOscillatorTune (int oscillator, double ratio);
    void setOscillatorGain (int oscillator, double dB);
    void setOscillatorEnabled (int oscillator, bool on);
    void setOscillatorWidth (int oscillator, double width);
    void setOscillatorWave (int oscillator, double wave);
    void setOscillatorTrigger (int oscillator, bool sync, bool trigger);
    void setOscillatorKeyboardOff (int oscillator, bool off);
    void setFrequencyModulation (int mode, double amount);
    void setRoutingSwitch (int routingSwitch, bool on);
    void setFilter (int filter, int type, double frequency, double resonance, double keyTracking, double envelopeAmount,
                    double pan);
    void setFilterFollow (bool on);
    void setEnvelope (int envelope, double attack, double decay, double sustain, double release);
    void setPlayingMode (int mode, int voicesPerNote, double gain);
    void setUnisonDetune (double amount);
    void setMasterTune (double semitones);
    void setPitchBendRange (double semitones);
    void setVoiceDetuneRatio (int voice, double ratio);
    void setModulationConnection (int sourceId, int targetId, double amount, bool connect);
    void setModulationAmount (int sourceId, int targetId, double amount);

    // Inspection, for the processor and tests.
    SynthEngine& getEngine() noexcept { return *engine; }
    VoiceOscillator& getOscillator (int oscillator, int voice) noexcept;
    VoiceFilter& getFilter (int filter, int voice) noexcept
    {
        return *filters[filter <= 0 ? 0u : 1u][static_cast<size_t> (std::clamp (voice, 0, numVoices - 1))];
    }
    const ChunkedRenderer& getRenderer() const noexcept { return renderer; }
    bool getRoutingSwitch (int routingSwitch) const noexcept;
    bool isMatrixRouteApplied (int sourceId, int targetId) const noexcept;
    int getNoteRingSize() const noexcept { return noteRing.size(); }
    bool getSustainState() const noexcept { return sustainState; }
    double getModeGain() const noexcept { return modeGain; }
    double getActiveModeGain() const noexcept { return activeModeGain; }
    float getEnvelopeSetting (int voice, int envelope, int field) const noexcept;

private:
    void renderEngineChunk (int32_t chunkStart, double* left, double* right) noexcept override;
    void applyPendingEvent (const PendingEventList::Event& e);
    void processNoteRing (double* left, double* right);
    // VCF2 of a voice on VCF1's cutoff while following is on.
    void followFilter (const VoiceFilter& vcf1, VoiceFilter& vcf2)
    {
        vcf2.setExternalCutoff (follow);
        if (follow)
            writeFollowedCutoff (vcf1, vcf2);
    }
    void writeFollowedCutoff (const VoiceFilter& vcf1, VoiceFilter& vcf2);
    // Adds a voice's output to mix; the last voice's pass instead writes
    // (mix + output) x voiceMixLevel to out, with mix null for a lone voice.
    void mixVoice (const OutputPort& port, float* mix) const noexcept;
    void finishMix (const OutputPort& port, const float* mix, double* out) const noexcept;

    void recompute (int oscillator);

    std::unique_ptr<SynthEngine> engine;
    std::array<std::array<std::unique_ptr<VoiceOscillator>, numVoices>, numOscillators> oscillators;
    std::array<std::array<std::unique_ptr<VoiceFilter>, numVoices>, numFilters> filters;
    SynthRouting routing;

    ChunkedRenderer renderer;
    PendingEventList pendingEvents;
    NoteRing noteRing;
    std::atomic<bool> resetRequested{false}; // requestVoiceReset (any thread) -> audio thread (exchange)
    bool prepared = false;

    int chunkSize = SynthEngine::blockSize;
    double sampleRate = 44100.0;
    double bandLimitHz = 0.0;
    bool keySync = false;
    bool spareFlag = false;
    bool sustainState = false;
    bool previousPlaying = false;
    bool skippingUnheard = true;
    double modeGain = 1.0;
    double activeModeGain = 1.0;

    std::array<float, SynthEngine::blockSize> mixLeft{}, mixRight{};
    // Every voice filter's step of a chunk, side by side. On the heap: 56 kB
    // that processors held on the stack (tests do) should not carry.
    std::unique_ptr<SVFilterLanes> filterLanes = std::make_unique<SVFilterLanes>();
    // Every oscillator of a chunk, a row per oscillator number; on the heap
    // for the same reason.
    std::unique_ptr<VoiceOscillatorLanes> oscillatorLanes = std::make_unique<VoiceOscillatorLanes>();
    std::array<VoiceOscillator*, numOscillators * numVoices> oscillatorUnits{};
    std::array<const OutputPort*, numVoices> voiceLeft{}, voiceRight{};
    // The outputs of this chunk's sounding voices, in voice order.
    std::array<const OutputPort*, numVoices> soundingLeft{}, soundingRight{};
    std::array<std::array<std::array<float, 4>, 3>, numVoices> envelopeSettings{};

    // Tuning
    std::array<double, numOscillators> rangeFactor{1.0, 1.0, 1.0};
    std::array<double, numOscillators> tuneRatio{1.0, 1.0, 1.0};
    double vco2TuneMemory = 0.0;
    double masterTuneRatio = 1.0;
    std::array<double, numVoices> voiceDetune{};
    int voicesPerNote = 1;
    int playingMode = 3;
    double unisonDetune = 0.0;

    // Filters
    double vcf1Frequency = 500.0, vcf2Frequency = 500.0, followReference = 500.0;
    bool follow = false;
};
