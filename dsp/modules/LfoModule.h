#pragma once

#include "dsp/modules/InputBus.h"
#include "dsp/modules/ModuleInputs.h"
#include "dsp/modules/ModuleOutputs.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"

#include <array>
#include <cmath>
#include <cstdint>

// The low-frequency oscillator of a voice (LFO1, LFO2). Runs at block rate:
// every chunk it advances by the chunk's duration and publishes one value
// per waveform as block-constant outputs. Output 5 (the enabled waves with
// depth, fade-in and 8 ms smoothing) is the modulation source. Audio thread
// only after prepare; construction draws the instance's seed from a
// process-wide sequence so that the LFOs of different voices do not run in
// step.
class LfoModule
{
public:
    // Control inputs (amount per connection), read from element 0.
    static constexpr int rateInput = 0;     // semitones
    static constexpr int amInput = 1;       // amplitude modulation
    static constexpr int symmetryInput = 2; // no route of the synth uses it
    // Trigger inputs, read without amount.
    static constexpr int restartInput = 3; // sum above 0.4 restarts the cycle
    static constexpr int gateInput = 4;    // drives the delayed fade-in
    static constexpr int numInputs = 5;

    static constexpr int sumOutput = 5; // the modulation output
    static constexpr int sineOutput = 6;
    static constexpr int randomOutput = 7;
    static constexpr int squareOutput = 8;
    static constexpr int triangleOutput = 9;
    static constexpr int rampOutput = 10;
    static constexpr int rawSineOutput = 11;
    static constexpr int unusedSineOutput = 12; // belongs to the sine group, never written
    static constexpr int rawSquareOutput = 13;
    static constexpr int rawRampOutput = 14;
    static constexpr int rawRandomOutput = 15;
    static constexpr int firstOutput = sumOutput;
    static constexpr int numOutputs = 11;

    // Outputs that share one computation.
    enum Group
    {
        sumGroup = 0,
        sineGroup,
        triangleGroup,
        rampGroup,
        squareGroup,
        randomGroup,
        numGroups
    };

    static constexpr int sineTableSize = 8192; // points per cycle; the table has one guard point more

    // Draws the seed.
    LfoModule();
    // Puts the process-wide seed sequence back at its start, where a fresh
    // process has it, so that tests can build LFOs as if none had been built
    // before them. No running instance calls it.
    static void restartSeedSequence() noexcept;
    LfoModule (const LfoModule&) = delete;
    LfoModule& operator= (const LfoModule&) = delete;

    // sineTable: sineTableSize + 1 doubles (the engine's shared table), kept
    // by pointer. The four construction values are 1 in the synth: the
    // triangle as it is (0: (y + 0.5) x 0.8), a single sine step (0: doubled),
    // filled random outputs (0: left unwritten) and additive symmetry
    // modulation (0: (Y + 1) x s). Rates outside the sane range are clamped.
    void prepare (double sampleRate, const double* sineTable, int blockLength, int32_t plainTriangle,
                  int32_t singleSineStep, int32_t fillRandomOutputs, int32_t additiveSymmetry);
    void setSampleRate (double sampleRate) noexcept;
    void reset();

    // v is twice the rate in Hz (the engine doubles the parameter); q is the
    // tempo-sync factor: beats per cycle as q >= 0 ? 1/q : |q|.
    void setRate (float v, double q) noexcept;
    void setSync (int32_t on, double bpm) noexcept;
    void setDelay (float delayMs, float fadeMs) noexcept;
    void setDepth (float newDepth) noexcept { depth = newDepth; }
    void setSymmetry (float s) noexcept;
    void setRateScale (float w) noexcept;
    void setWaveFlags (int32_t sine, int32_t triangle, int32_t rampPlus, int32_t rampMinus, int32_t square,
                       int32_t random) noexcept;

    // The running cycle position, for LFO2's mono copy from voice 0.
    void getState (float& phase, float& value, int32_t& half, int32_t& square) const noexcept;
    // Inline: voices 1..15 take voice 0's position every chunk.
    void restoreState (float phase, float value, int32_t halfIn, int32_t square) noexcept
    {
        // The copy comes from another voice, but never trust a phase that
        // would index outside the table.
        sinePhase = phase >= 0.0f && phase < static_cast<float> (sineTableSize) ? phase : 0.0f;
        rampValue = std::isfinite (value) ? static_cast<double> (value) : 1.0;
        half = halfIn != 0 ? 1 : 0;
        squareValue = square != 0 ? 1.0 : 0.0;
    }

    int32_t connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                          int32_t flag) noexcept;
    void disconnectInput (int local, int32_t connectionId) noexcept;
    void setInputAmount (int32_t connectionId, int local, float amount) noexcept;
    void connectTrigger (int local, const OutputPort* source, int32_t connectionId) noexcept;
    void disconnectTrigger (int local, int32_t connectionId) noexcept;
    OutputPort* getOutput (int local) noexcept;
    void releaseOutput (int local) noexcept;

    // Inline up to the work: an LFO nobody reads only cleans up once.
    void process() noexcept
    {
        if (prepared == 0)
            return;
        if (users.isInUse())
            processBlock();
        else if (users.takeClearPending())
            outputs.clear();
    }

    // Read-outs for the voice and for tests.
    double getSeed() const noexcept { return seed; }
    double getRate() const noexcept { return rate; }
    double getBaseRate() const noexcept;
    float getFade() const noexcept { return fade; }
    float getFadeCoefficient() const noexcept { return fadeCoefficient; }
    int32_t getDelayBlocks() const noexcept { return delayBlocks; }
    float getAmplitude() const noexcept { return amplitude; }
    double getSampleRate() const noexcept { return fs; }
    bool isInUse() const noexcept { return users.isInUse(); }
    bool isGroupOn (int group) const noexcept;
    const OutputPort* outputPort (int local) const noexcept { return outputs.port (local); }
    const InputBus* inputBus (int local) const noexcept { return inputs.bus (local); }

    static constexpr double minRate = 1e-5;          // Hz
    static constexpr double maxModulatedRate = 50.0; // Hz

private:
    static int groupOf (int local) noexcept;
    void updateCoefficients() noexcept;
    void updateFade() noexcept;
    void recomputeSlopes() noexcept;
    void updateBlockParameters() noexcept;
    void generateBlock() noexcept;
    void processBlock() noexcept;
    bool phaseWalkOn() const noexcept;

    const double seed;

    int32_t prepared = 0;
    double fs = 44100.0;
    int blockSize = 1;
    const double* table = nullptr;
    int32_t plainTriangle = 1, singleSineStep = 1, fillRandom = 1, additiveSymmetry = 1;

    // Settings
    float rateValue = 0.2f;
    double r0 = 0.1;         // Hz
    double syncFactor = 1.0; // q
    int32_t syncOn = 0;
    double bpm = 120.0;
    double rateScale = 1.0;
    float depth = 1.0f;
    float symmetry = 0.5f; // s
    float fadeMs = 1.0f, delayMs = 0.0f;
    std::array<int32_t, numGroups> waveSwitch{}; // sum group unused
    double rampPolarity = 1.0;
    int32_t anyPhaseWave = 0;

    // Coefficients
    float smoothing8ms = 1.0f, blockSmoothing8ms = 1.0f;
    float fadeCoefficient = 1.0f;
    int32_t delayBlocks = 0;

    // Running state
    double rate = 0.1, inverseRate = 10.0; // Hz, s
    double effectiveSymmetry = 0.5;
    double down = 0.4, up = 0.4, breakpoint = -1.0;
    float sinePhase = 0.0f;     // 0..8192
    double rampValue = 0.0;     // x
    double triangleValue = 0.0; // y
    int32_t half = 0;           // 0 falling, 1 rising
    double squareValue = 1.0;   // 1 in the falling half, 0 in the rising one
    double randomState = 0.5;   // u
    double heldRandom = 0.0, scaledHeldRandom = 0.0;
    float amplitude = 1.0f; // m
    float fade = 1.0f;      // F
    int32_t gateLatch = 0, restart = 0, blockCounter = 0;
    float smoothedSum = 0.0f; // z
    int32_t slopesPending = 0, dirty = 1;
    int32_t rateModulated = 0, symmetryModulated = 0;
    float gateSum = 0.0f;
    float rateModulation = 0.0f, symmetryModulation = 0.0f;

    std::array<int32_t, numGroups> groupUsers{};
    OutputUsers<numOutputs> users;
    ModuleOutputs<numOutputs, firstOutput> outputs;
    ModuleInputs<numInputs> inputs;
};
