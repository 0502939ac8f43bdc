#pragma once

#include "dsp/DSPUnit.h"
#include "dsp/modules/OutputPort.h"
#include "engine/voice/ModulationInput.h"
#include "engine/voice/OscillatorModulation.h"

#include <array>
#include <cstdint>

// One oscillator of one voice (VCO1..VCO3): a DSP unit in oscillator mode
// plus what the voice needs around it. A base frequency set by the Synth,
// five modulation inputs (pitch in semitones, linear FM in units of 440 Hz,
// PWM width, wave position, amplitude), hard sync from another oscillator's
// cycle-start output, a morph that blends the four shapes by one wave
// position, and two outputs: audio and cycle start.
//
// Renders chunks of 44 samples at the processing rate. Everything runs on the
// audio thread; no call allocates (all buffers are members).
class VoiceOscillator
{
public:
    static constexpr int chunkSize = OscillatorModulation::chunkSize;

    // Input numbers, as the Synth's route table addresses them.
    static constexpr int syncInput = 2;
    static constexpr int pitchInput = 3;
    static constexpr int linearFmInput = 4;
    static constexpr int pwmInput = 5;
    static constexpr int waveInput = 8;
    static constexpr int amplitudeInput = 9;
    static constexpr int triggerInput = 10;

    static constexpr int audioOutput = 0;
    static constexpr int cycleStartOutput = 1;

    // Shape indices of the weights.
    static constexpr int sawShape = 0;
    static constexpr int squareShape = 1;
    static constexpr int triangleShape = 2;
    static constexpr int sineShape = 3;
    static constexpr int numShapes = 4;

    // Cycle-start marks, carried as exact floats in the port's buffer.
    static constexpr float cycleBegan = 1.0f;
    static constexpr float noCycle = 0.0f;
    static constexpr float noCycleData = -300000.0f;

    static constexpr float minFrequency = 0.1f;     // Hz
    static constexpr float maxFrequency = 16000.0f; // Hz
    static constexpr float linearFmScale = 440.0f;  // Hz per unit of linear FM

    VoiceOscillator();

    // oscillatorNumber 1..3 picks the sine-gain variant of VCO1..VCO3.
    void init (double sampleRate, int voice, int oscillatorNumber);
    // Also re-prepares the unit (phases restart); allocates nothing.
    void setSampleRate (double sampleRate);
    // Hz: the highest frequency the waves' harmonics may reach, kept across
    // rate changes. At or above the rate's Nyquist frequency (or 0, the
    // default) it is that Nyquist frequency; an oversampled voice gets the
    // host's, whose decimator would fold back anything above it.
    void setBandLimit (double nyquistHz) noexcept;
    void reset();

    // Called every chunk before render: whether the voice is active.
    void beginChunk (bool voiceActive) noexcept
    {
        if (voiceActive != began)
            startOrStop (voiceActive);
    }
    // Whether the waves reach nothing this chunk (voice 0, which runs while
    // idle): render then moves only what outlives the chunk (phases, jitter
    // draws, cycle starts, weights) and leaves the audio output as it was.
    void setWavesUnheard (bool unheard) noexcept { wavesUnheard = unheard; }
    void render();
    // render in two halves around the steady run's phase recurrence, so that
    // the runs of several oscillators can be stepped side by side: the run to
    // step (OscillatorSection::stepPhases, or lanes that do the same) before
    // finishRender, or null when there is none.
    OscillatorSection::PhaseRun* beginRender() noexcept;
    void finishRender() noexcept;
    // Whether this chunk's render does nothing at all (a unit of a voice at
    // rest, or one without users that has been reset), so that a caller may
    // leave the calls out.
    bool isIdle() const noexcept { return active ? !began : !wasActive; }

    // How many draws of the shared generator the next render takes, and a
    // caller's draws for it, drawn beforehand in the order renders would
    // take them (see OscillatorSection::setDraws). Handed over for one
    // render only; null: from the generator.
    int plannedDraws() const noexcept;
    void setDraws (const int* draws) noexcept;

    // Counts a user of that output and of the unit; null for another number.
    const OutputPort* getOutput (int output);
    void releaseOutput (int output);

    // Route operations; an input number the unit does not have is ignored.
    void connect (int input, const OutputPort* source, int32_t key, int32_t kind);
    void disconnect (int input, int32_t key);
    void setConnectionAmount (float amount, int input, int32_t key);

    // Plain settings written by the Synth. Non-finite values are ignored.
    void setEnabled (bool on) noexcept { enabled = on; }
    void setTargetFrequency (float hz) noexcept;
    void setWidth (float width) noexcept;
    void setWave (float wave) noexcept; // restarts the morph
    void setHardSync (bool on) noexcept;
    void setTrigger (bool on) noexcept { trigger = on; }
    void setGain (float linearGain) noexcept; // stored only: the engine's level stage is what is heard
    // Key sync: phase 0, and the next sample is skipped.
    void keySyncReset() noexcept;
    // Fresh per-note pitch offsets, drawn at every note-on.
    void newNoteOffset() noexcept { unit.newNoteOffset(); }

    void releaseBuffers() noexcept;

    // Inspection, for the Synth's displays and for tests.
    bool isEnabled() const noexcept { return enabled; }
    bool isActive() const noexcept { return active; }
    bool hasBegun() const noexcept { return began; }
    int getVoice() const noexcept { return voice; }
    float getTargetFrequency() const noexcept { return targetFrequency; }
    float getCurrentFrequency() const noexcept { return currentFrequency; }
    double getEffectiveFrequency() const noexcept { return effectiveFrequency; }
    double getPhaseIncrement() const noexcept { return phaseIncrement; }
    float getCurrentWidth() const noexcept { return currentWidth; }
    float getGain() const noexcept { return gain; }
    double getBandLimit() const noexcept { return bandLimitHz; }
    float getTargetWeight (int shape) const noexcept;
    float getCurrentWeight (int shape) const noexcept;
    float getMorphPosition() const noexcept { return morphPosition; }
    float getPitchPeak() const noexcept { return modulation.getPitchPeak(); }
    bool isPerSample (int input) const noexcept;
    // Samples of the last chunk whose frequency and width were worked out
    // one at a time: 1 when nothing moved within the chunk.
    int getSamplesUpdated() const noexcept { return samplesUpdated; }
    bool hasSeenTrigger() const noexcept { return triggerSeen; }
    bool hasCycled() const noexcept { return cycleFlag; }
    const RouteList* getRoutes (int input) const noexcept;
    const OutputPort* getSyncSource() const noexcept { return syncSource; }
    const DSPUnit& getUnit() const noexcept { return unit; }

private:
    void startOrStop (bool voiceActive) noexcept;
    ModulationInput* inputFor (int input) noexcept;
    bool updateParameters (int i) noexcept;
    void updateMorph() noexcept;
    void writeShapes() noexcept;
    void advanceWeights() noexcept;
    void clearAudio() noexcept;
    void clearCycleStarts() noexcept;
    void applyBandLimit() noexcept;
    void releaseDraws() noexcept;

    bool enabled = true;
    DSPUnit unit{DSPUnit::oscillatorMode};
    bool initialised = false;
    int voice = 0;

    float sampleRate = 44100.0f;
    double processingRate = 44100.0; // Hz, as set, for the band limit
    double bandLimitHz = 0.0;
    float samplesPerMs = 44.1f;
    double inverseRate = 1.0 / 44100.0;

    // One-pole coefficients 1 - exp(-n / (t x samplesPerMs)).
    float perChunk5ms = 0.0f;
    float perChunk10ms = 0.0f;
    float perChunk1s = 0.0f;
    float perSample50ms = 0.0f;

    float targetFrequency = 1.0f;  // Hz, from the Synth
    float currentFrequency = 1.0f; // Hz, glides once per chunk
    double effectiveFrequency = 1.0;
    double phaseIncrement = 1.0;

    float targetWidth = 0.1f;
    float currentWidth = 0.1f;

    float waveValue = 0.0f;
    float morphPosition = 0.0f;
    bool morphOn = false;
    std::array<float, numShapes> targetWeights{};
    std::array<float, numShapes> currentWeights{};

    bool hardSync = false;
    bool previousHardSync = false;
    bool trigger = false;
    bool triggerSeen = false;

    bool parameterChanged = true;
    bool firstRun = true;
    bool began = false;
    bool restart = false;
    bool cycleFlag = false;
    float gain = 1.0f;
    int samplesUpdated = 0;

    OscillatorModulation modulation;
    const OutputPort* syncSource = nullptr;
    int32_t syncKey = -1;
    const OutputPort* triggerSource = nullptr;
    int32_t triggerKey = -1;

    std::array<std::array<double, chunkSize>, numShapes> shapes{};
    std::array<double, numShapes> heldShapes{}; // played again on the sample a key-sync restart skips
    OscillatorSection::HeldSample held;         // instead, when the last chunk ended in a run
    bool heldFromRun = false;

    std::array<float, ModulationInput::bufferSize> audio{};
    std::array<float, ModulationInput::bufferSize> cycleStarts{};
    std::array<float, ModulationInput::bufferSize> silence{};
    OutputPort audioPort, cycleStartPort, silentPort;
    int32_t audioUsers = 0;
    int32_t cycleStartUsers = 0;
    int32_t totalUsers = 0;
    bool active = false;
    bool wasActive = false;
    bool wavesUnheard = false;

    // Between beginRender and finishRender.
    bool renderPending = false;
    bool renderHeard = false; // the waves reach something this chunk
    bool runPending = false;
    uint32_t renderWaves = 0;
    int steadyFrom = chunkSize;
    std::array<bool, chunkSize> steadyWrapped{};
    const int* drawsEnd = nullptr;
};
