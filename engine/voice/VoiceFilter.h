#pragma once

#include "dsp/DSPUnit.h"
#include "dsp/modules/OutputPort.h"
#include "engine/voice/ModulationInput.h"

#include <array>
#include <cstdint>

// One filter of one voice (VCF1 or VCF2): sums its routed audio sources into
// one mono signal and runs it through a DSP unit in filter mode (the
// state-variable model), with the cutoff (in semitones) and the resonance
// modulated by two inputs, a smoothed output gain and a hard limit. It
// publishes its per-sample cutoff so that VCF2 can follow VCF1, and can run on
// a cutoff written from outside instead.
//
// Renders chunks of up to 44 samples at the processing rate. Audio thread
// only; no call allocates (all buffers are members).
class VoiceFilter
{
public:
    static constexpr int maxChunkSize = 44;

    // Input numbers, as the Synth's route table addresses them.
    static constexpr int audioInput = 1;
    static constexpr int cutoffInput = 2;
    static constexpr int resonanceInput = 3;
    static constexpr int fourthInput = 4; // accepted and summed; nothing reads it

    // FilterMode of the filter section.
    static constexpr int lowpass = 0;
    static constexpr int bandpass = 1;
    static constexpr int highpass = 2;
    static constexpr int notch = 3;

    static constexpr int32_t stateVariableModel = 3;

    static constexpr float outputLimit = 1.5f;
    static constexpr double externalCutoffReading = 500.0; // Hz, what a follower of a following filter reads

    VoiceFilter();

    void init (double sampleRate, int chunkSize);
    void setSampleRate (double sampleRate);
    void prepareUnits();

    // frequency in Hz, resonance 0..1, type 0..3, gain linear. Non-finite
    // values are ignored; the type is clamped.
    void setParameters (float frequency, float resonance, int type, float gain);

    void reset();
    // Inline: an idle voice's filters pass through these every chunk.
    void beginChunk (bool active)
    {
        if (active != began)
            changeActivity (active);
    }
    void render();
    // render() in two halves around a batch of filters stepped side by side:
    // beginRender does everything up to the filter's step and hands that to a
    // lane of `lanes` where the unit can run in one (null or full: it steps
    // here); after the lanes have run, finishRender takes the result back and
    // applies the output gain. Each filter's output is what render() gives.
    void beginRender (SVFilterLanes* lanes)
    {
        lane = -1;
        filtering = false;
        if (began)
            beginFiltering (lanes);
        else if (outputDirty)
            clearOutput();
    }
    void finishRender (const SVFilterLanes* lanes)
    {
        if (filtering)
            finishFiltering (lanes);
    }

    const OutputPort* getOutput();
    void releaseOutput();

    // Route operations; an input number the filter does not have is ignored.
    void connect (int input, const OutputPort* source, int32_t key, int32_t kind);
    void disconnect (int input, int32_t key);
    void setConnectionAmount (float amount, int input, int32_t key);

    // Following: while the external cutoff is on, the cutoff of each sample
    // comes from writeCutoff instead of the filter's own setting.
    void setExternalCutoff (bool on) noexcept { externalCutoff = on; }
    bool hasExternalCutoff() const noexcept { return externalCutoff; }
    double readCutoff (int sample) const noexcept;
    void writeCutoff (int sample, double hz) noexcept;

    void releaseBuffers() noexcept;

    // Inspection, for the Synth and tests.
    bool isActive() const noexcept { return users > 0; }
    bool hasBegun() const noexcept { return began; }
    int getChunkSize() const noexcept { return chunkSize; }
    int getType() const noexcept { return type; }
    float getFrequency() const noexcept { return frequency; }
    float getBaseCutoff() const noexcept { return baseCutoff; }
    float getResonanceTarget() const noexcept { return targetResonance; }
    float getCurrentResonance() const noexcept { return currentResonance; }
    float getCurrentGain() const noexcept { return currentGain; }
    float getLastCutoff() const noexcept { return lastCutoff; }       // handed to the unit, Hz
    float getLastResonance() const noexcept { return lastResonance; } // handed to the unit
    const RouteList* getRoutes (int input) const noexcept;
    const DSPUnit& getUnit() const noexcept { return unit; }

private:
    ModulationInput* inputFor (int input) noexcept;
    void sumModulation (ModulationInput& in, bool& hasAudioRate) noexcept;
    void sumAudio() noexcept;
    void handToUnit (float cutoff, float resonance, bool always) noexcept;
    void clearAudio() noexcept;
    void changeActivity (bool active);
    void clearOutput() noexcept;
    void beginFiltering (SVFilterLanes* lanes);
    void finishFiltering (const SVFilterLanes* lanes);

    // One unit: a second one would get the same settings and never be heard.
    DSPUnit unit{DSPUnit::filterMode};

    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    int chunkSize = maxChunkSize;
    const float cutoffScale = 1.0f;

    // One-pole coefficients 1 - exp(-n / (t x samplesPerMs)).
    float perSample2ms = 0.0f;
    float perSample10ms = 0.0f;
    float perChunk10ms = 0.0f;
    float perChunk30ms = 0.0f;

    float frequency = 1000.0f;  // Hz
    float baseCutoff = 1000.0f; // Hz, glides once per chunk
    float targetResonance = 0.707f;
    float currentResonance = 0.707f;
    float targetGain = 1.0f;
    float currentGain = 1.0f;
    float lastCutoff = 1000.0f;
    float lastResonance = 0.7f;
    int type = lowpass;

    ModulationInput audioIn, cutoffMod, resonanceMod, fourthMod;

    std::array<float, ModulationInput::bufferSize> audio{};
    std::array<float, ModulationInput::bufferSize> silence{};
    OutputPort outputPort, silentPort;
    int32_t users = 0;
    bool outputDirty = false;

    std::array<double, maxChunkSize> samples{}; // the chunk between beginRender and finishRender
    int lane = -1;                              // taken in the batch by beginRender, or -1
    bool filtering = false;                     // beginRender left a chunk for finishRender
    std::array<double, maxChunkSize> cutoffs{}; // Hz per sample of the last render, before clamping
    bool externalCutoff = false;
    bool began = false;
};
