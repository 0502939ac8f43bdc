#pragma once

#include "dsp/modules/EnvelopeModulation.h"
#include "dsp/modules/InputBus.h"
#include "dsp/modules/ModuleInputs.h"
#include "dsp/modules/ModuleOutputs.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"

#include <cstdint>

// The ADSR generator of a voice (EG1..EG3). Two one-pole stages chase a
// target beyond each segment's end point and the segment is cut off just
// short of it, giving the curved capacitor-charge shape: the attack aims past
// the peak, decay and release aim slightly below their end level. Runs once
// per chunk on the audio thread; the state machine runs per sample in double
// precision, modulation is read once per block.
class EnvelopeModule
{
public:
    enum State : int32_t
    {
        attackState = 0,
        decayState = 1,
        sustainState = 3,
        releaseState = 4,
        finishedState = 5,
        idleState = 6,
        startState = 7,
        holdState = 9,
        delayState = 10,
        quickReleaseState = 11
    };

    // Control inputs, read from element 0 of each source once per block.
    static constexpr int sustainInput = 12;
    static constexpr int attackTimeInput = 13;
    static constexpr int decayTimeInput = 14;
    static constexpr int releaseTimeInput = 15;
    static constexpr int peakInput = 16;
    static constexpr int holdTimeInput = 17;
    static constexpr int afterReleaseHoldInput = 18;
    static constexpr int amountInput = 19;
    // Trigger inputs: read without amount.
    static constexpr int triggerInput = 20;
    static constexpr int gateInput = 21;
    static constexpr int spareTriggerInput = 22; // accepted, never read
    static constexpr int quickReleaseInput = 23;

    static constexpr int firstInput = sustainInput;
    static constexpr int numInputs = 12;

    static constexpr int envelopeOutput = 24;      // e, 0..1
    static constexpr int scaledOutput = 25;        // e x amount
    static constexpr int bipolarOutput = 26;       // 2e - 1
    static constexpr int scaledBipolarOutput = 27; // (2e - 1) x amount
    static constexpr int firstOutput = envelopeOutput;
    static constexpr int numOutputs = 4;

    EnvelopeModule() = default;
    EnvelopeModule (const EnvelopeModule&) = delete;
    EnvelopeModule& operator= (const EnvelopeModule&) = delete;

    void prepare (double sampleRate, int blockLength);
    void setSampleRate (double sampleRate) noexcept;
    void reset();

    void setAttack (float ms) noexcept;
    void setDecay (float ms) noexcept;
    void setRelease (float ms) noexcept;
    void setSustain (float level) noexcept { sustain = level; }
    void setTimeScale (float v) noexcept;
    void setMode (int32_t retrigger) noexcept { retriggerMode = retrigger; }
    void setFlag (int32_t variant) noexcept { modulationVariant = variant; }
    void configure (int32_t attackSmooth, int32_t decaySmooth, int32_t releaseSmooth, int32_t triggerMode,
                    int32_t holdMode, double attackFactor, double decayUndershoot, double releaseUndershoot,
                    double threshold) noexcept;

    int32_t connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                          int32_t flag) noexcept;
    void disconnectInput (int local, int32_t connectionId) noexcept;
    void setInputAmount (int32_t connectionId, int local, float amount) noexcept;
    void connectTrigger (int local, const OutputPort* source, int32_t connectionId) noexcept;
    void disconnectTrigger (int local, int32_t connectionId) noexcept;
    OutputPort* getOutput (int local) noexcept;
    void releaseOutput (int local) noexcept;

    // One block; returns the state afterwards. Inline up to the work: an
    // idle voice's envelopes rest, untriggered, chunk after chunk.
    int32_t run() noexcept
    {
        if (prepared == 0)
            return state;
        if (users.isInUse())
        {
            if (!staysAtRest())
                processBlock();
        }
        else if (users.takeClearPending())
        {
            restUnused();
        }
        return state;
    }
    // Off, for tests, a resting envelope takes the whole block's path, as
    // the reference for the shortcut.
    void setRestSkipping (bool on) noexcept { restSkipping = on; }
    void release() noexcept;
    void clearState() noexcept;
    void forceIdle (int32_t flag) noexcept;
    int32_t takeEventCount() noexcept
    {
        const int32_t events = eventFlag;
        eventFlag = 0;
        return events;
    }

    int32_t getState() const noexcept { return state; }
    bool isInUse() const noexcept { return users.isInUse(); }
    const OutputPort& outputPort (int local) const noexcept;
    const InputBus* inputBus (int local) const noexcept { return inputs.bus (local); }
    double getLevel() const noexcept { return y2; }
    float getAmount() const noexcept { return modulation.amount; }
    float getEffectiveSustain() const noexcept { return modulation.effectiveSustain; }
    float getEffectivePeak() const noexcept { return modulation.effectivePeak; }
    float getAttackCoefficient() const noexcept { return modulation.attackCoefficient; }
    float getDecayCoefficient() const noexcept { return modulation.decayCoefficient; }
    float getReleaseCoefficient() const noexcept { return modulation.releaseCoefficient; }
    int32_t getHoldSamples() const noexcept { return modulation.holdSamples; }
    double getSamplesPerMs() const noexcept { return samplesPerMs; }

    // Modulated-time limits, ms.
    static constexpr double minModulatedAttack = EnvelopeModulation::minModulatedAttack;
    static constexpr double minModulatedDecay = EnvelopeModulation::minModulatedDecay;
    static constexpr double minModulatedRelease = EnvelopeModulation::minModulatedRelease;
    static constexpr double maxModulatedRelease = EnvelopeModulation::maxModulatedRelease;

private:
    // Trigger, gate and quick-release thresholds: above is high, below low is low.
    static constexpr float highThreshold = 0.4f;
    static constexpr float lowThreshold = 0.1f;

    // Whether this block leaves the envelope as it is: resting with its rest
    // output written, nothing running or held, and no input high that would
    // start it, set it running or latch a quick release (in either trigger
    // mode low inputs then change no flag). Takes the block's input sums as
    // processBlock would. A trigger input is needed: without one the gate
    // alone starts and releases, and a release at rest refills the output.
    bool staysAtRest() noexcept
    {
        if (!restSkipping || idleFresh != 0 || running != 0 || sustainEnabled != 0 ||
            (state != finishedState && state != idleState))
            return false;
        const auto& triggers = inputs[triggerInput];
        const auto& quickReleases = inputs[quickReleaseInput];
        if (triggers.empty())
            return false;
        const float t = triggers.sumFirstValues();
        const float g = inputs[gateInput].sumFirstValues();
        const float q = quickReleases.sumFirstValues();
        if (t > highThreshold || g > highThreshold ||
            (!quickReleases.empty() && q > highThreshold && quickReleaseLatch == 0))
            return false;
        triggerSum = t;
        gateSum = g;
        quickReleaseSum = q;
        return true;
    }
    // Once after the last user left: the rest output, idle.
    void restUnused() noexcept;
    float coefficientFor (double ms) const noexcept;
    void updateRates() noexcept;
    void processBlock() noexcept;
    void trigger() noexcept;
    void fillOutput() noexcept;
    void updateModulation() noexcept;
    void loadStage() noexcept;
    void runStateMachine() noexcept;
    void writeDerivedOutputs() noexcept;

    double fs = 44100.0;
    double msRate = 44.1;
    int blockSize = 0;
    int32_t prepared = 0;

    // Settings
    float attackMs = 1.0f, decayMs = 1.0f, releaseMs = 1.0f, sustain = 0.0f;
    float timeScale = 1.0f;
    int32_t retriggerMode = 0;
    int32_t modulationVariant = 1;
    int32_t attackSmoothing = 0, decaySmoothing = 0, releaseSmoothing = 0;
    int32_t triggerMode = 0, holdMode = 0;
    double attackFactor = 1.4, decayUndershoot = 0.1, releaseUndershoot = 0.2, threshold = 0.0001;

    // Fixed levels and times (only modulation moves hold and after-release hold).
    static constexpr double peakLevel = 1.0;
    static constexpr double restLevel = 0.0;
    static constexpr float amountBase = 1.0f;
    static constexpr double holdMs = 0.0;
    static constexpr double delayMs = 0.0;
    static constexpr double afterReleaseHoldMs = 1.0;

    // Derived
    double samplesPerMs = 44.1; // includes the voice's time scale
    float baseAttackCoefficient = 1.0f, baseDecayCoefficient = 1.0f, baseReleaseCoefficient = 1.0f;
    float smoothing2ms = 1.0f, smoothing10ms = 1.0f;
    int32_t delaySamples = 0;
    EnvelopeModulation modulation; // this block's levels, coefficients and hold lengths
    double peak = 1.0, rest = 0.0; // P and R, taken at each trigger

    // Running state
    int32_t state = idleState;
    double y1 = 0.0, y2 = 0.0;
    double target = 0.0, c1 = 0.0, c2 = 0.0;
    int32_t delayCounter = 0, holdCounter = 0;
    int32_t running = 0, sustainEnabled = 0, quickReleaseLatch = 0, idleFresh = 0, eventFlag = 0;
    float triggerSum = 0.0f, gateSum = 0.0f, quickReleaseSum = 0.0f;
    bool restSkipping = true;

    OutputUsers<numOutputs> users;
    ModuleOutputs<numOutputs, firstOutput> outputs;
    ModuleInputs<numInputs, firstInput> inputs;
};
