/*
 * Runs an envelope in blocks, its stages being glides of two chained one-pole filters toward a
 * target. run calls processBlock, which reads the trigger, gate and quick-release buses once,
 * picks the stage, refreshes the modulated values, lets runStateMachine write the level sample by
 * sample and derives the other outputs from it. Setters store values that a running note picks up
 * in its next block. prepare must come before run, and the ports point into the buffers it sizes
 * until reset. state, y1 and y2 carry the envelope from block to block.
 */
#include "dsp/modules/EnvelopeModule.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
// The envelope flushes its stages at a finer limit than the other modules.
constexpr double stageFlush = 1e-38;
// Trigger, gate and quick-release thresholds: above is high, below low is low.
constexpr float highThreshold = 0.4f;
// In gate-driven notes the band from 0.1 to 0.4 changes nothing: at 0.3 a held note goes on and a
// silent one stays silent.
constexpr float lowThreshold = 0.1f;
// Second-stage smoothing, when switched on, runs at this fraction of the first.
constexpr double secondStageRatio = 0.75;

// Turns anything smaller than the limit into an exact 0, so a state closing in on 0 lands there
// instead of shrinking on through ever tinier values.
double flushStage (double v) noexcept
{
    return std::abs (v) < stageFlush ? 0.0 : v;
}
} // namespace

// Overwrites the parameters with defaults and clears inputs and users, so settings made earlier
// are lost. Sizing the vectors can allocate memory.
void EnvelopeModule::prepare (double sampleRate, int blockLength)
{
    // A length of 0 or less still gives one-sample buffers. A running block processes exactly
    // blockSize samples.
    blockSize = std::max (1, blockLength);
    const auto size = static_cast<size_t> (blockSize);
    for (auto& buffer : buffers)
        buffer.assign (size, 0.0f);
    nullBuffer.assign (size, 0.0f);

    attackMs = decayMs = releaseMs = 1.0f;
    sustain = 0.0f;
    timeScale = 1.0f;
    retriggerMode = 0;
    modulationVariant = 1;
    attackSmoothing = decaySmoothing = releaseSmoothing = 0;
    triggerMode = holdMode = 0;
    attackFactor = 1.4;
    decayUndershoot = 0.1;
    releaseUndershoot = 0.2;
    threshold = 0.0001;

    fs = sampleRate;
    msRate = sampleRate / 1000.0;
    // Needs msRate, timeScale and the stage times from above; the working coefficients below copy
    // its results.
    updateRates();
    attackCoefficient = baseAttackCoefficient;
    decayCoefficient = baseDecayCoefficient;
    releaseCoefficient = baseReleaseCoefficient;
    effectiveSustain = sustain;
    effectivePeak = static_cast<float> (peakLevel);
    amount = amountBase;
    peak = peakLevel;
    rest = restLevel;

    static constexpr int32_t polarities[numOutputs] = {OutputPort::unipolar, OutputPort::unipolar, OutputPort::bipolar,
                                                       OutputPort::bipolar};
    // Publishing has to follow the sizing of the buffers, because assign may move the storage the
    // ports point to.
    for (int i = 0; i < numOutputs; ++i)
        outputs[static_cast<size_t> (i)].publish (buffers[static_cast<size_t> (i)].data(), OutputPort::perSample,
                                                  polarities[i]);
    nullPort.publish (nullBuffer.data(), OutputPort::perSample, OutputPort::unipolar);
    for (auto& input : inputs)
        input.clear (&nullPort);
    users.clear();

    state = idleState;
    y1 = y2 = 0.0;
    target = c1 = c2 = 0.0;
    delayCounter = holdCounter = 0;
    running = sustainEnabled = quickReleaseLatch = idleFresh = eventFlag = 0;
    triggerSum = gateSum = quickReleaseSum = 0.0f;
    prepared = 1;
}

// With prepared at 0, run only returns the state, and the ports drop their pointers before the
// memory goes. Swapping with an empty vector gives the memory back, which clear would not do.
void EnvelopeModule::reset()
{
    prepared = 0;
    for (auto& port : outputs)
        port.data = nullptr;
    nullPort.data = nullptr;
    for (auto& buffer : buffers)
        std::vector<float>().swap (buffer);
    std::vector<float>().swap (nullBuffer);
}

// Works from samplesPerMs, so the time scale also stretches the fixed 2 ms and 10 ms glides.
float EnvelopeModule::coefficientFor (double ms) const noexcept
{
    return Smoothing::onePole (ms, samplesPerMs);
}

void EnvelopeModule::updateRates() noexcept
{
    samplesPerMs = msRate * static_cast<double> (timeScale);
    baseAttackCoefficient = coefficientFor (attackMs);
    baseDecayCoefficient = coefficientFor (decayMs);
    baseReleaseCoefficient = coefficientFor (releaseMs);
    smoothing2ms = coefficientFor (2.0);
    smoothing10ms = coefficientFor (10.0);
    holdSamples = static_cast<int32_t> (std::floor (samplesPerMs * holdMs));
    delaySamples = static_cast<int32_t> (std::floor (samplesPerMs * delayMs));
    afterReleaseHoldSamples = static_cast<int32_t> (std::floor (samplesPerMs * afterReleaseHoldMs));
}

void EnvelopeModule::setSampleRate (double sampleRate) noexcept
{
    fs = sampleRate;
    msRate = sampleRate / 1000.0;
    updateRates();
}

// Each unit of v adds a tenth to the times: 5 gives a scale of 1.5, -5 gives 0.5. v has to stay
// above -10 for the scale to remain positive.
void EnvelopeModule::setTimeScale (float v) noexcept
{
    timeScale = 1.0f + 0.1f * v;
    updateRates();
}

// Changes only the base coefficient. A sounding note gets it when updateModulation next runs,
// either directly or, with modulation, recomputed from attackMs.
void EnvelopeModule::setAttack (float ms) noexcept
{
    attackMs = std::max (0.001f, ms);
    baseAttackCoefficient = coefficientFor (attackMs);
}

void EnvelopeModule::setDecay (float ms) noexcept
{
    decayMs = std::max (0.1f, ms);
    baseDecayCoefficient = coefficientFor (decayMs);
}

void EnvelopeModule::setRelease (float ms) noexcept
{
    // Below 10 ms a release clicks.
    releaseMs = std::max (10.0f, ms);
    baseReleaseCoefficient = coefficientFor (releaseMs);
}

// Stores the values unchecked; loadStage and the end tests read them from the next block on. An
// attack factor above 1, positive undershoots or a positive threshold are what let the glides
// reach their end tests.
void EnvelopeModule::configure (int32_t attackSmooth, int32_t decaySmooth, int32_t releaseSmooth,
                                int32_t triggerModeValue, int32_t holdModeValue, double attackTargetFactor,
                                double decayUndershootLevel, double releaseUndershootLevel,
                                double endThreshold) noexcept
{
    attackSmoothing = attackSmooth;
    decaySmoothing = decaySmooth;
    releaseSmoothing = releaseSmooth;
    triggerMode = triggerModeValue;
    holdMode = holdModeValue;
    attackFactor = attackTargetFactor;
    decayUndershoot = decayUndershootLevel;
    releaseUndershoot = releaseUndershootLevel;
    threshold = endThreshold;
}

// ---------------------------------------------------------------------------
// Ports

InputBus* EnvelopeModule::bus (int local) noexcept
{
    // local uses the module's own numbering, so firstInput is taken off to index the array. Other
    // numbers give null, which is why the callers below test the range before dereferencing.
    const int index = local - firstInput;
    return index >= 0 && index < numInputs ? &inputs[static_cast<size_t> (index)] : nullptr;
}

const InputBus* EnvelopeModule::inputBus (int local) const noexcept
{
    const int index = local - firstInput;
    return index >= 0 && index < numInputs ? &inputs[static_cast<size_t> (index)] : nullptr;
}

// Clamps instead of failing, so an unknown number yields the first or last output and the
// reference is valid in every case.
const OutputPort& EnvelopeModule::outputPort (int local) const noexcept
{
    const int index = std::clamp (local - firstOutput, 0, numOutputs - 1);
    return outputs[static_cast<size_t> (index)];
}

int32_t EnvelopeModule::connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                                      int32_t flag) noexcept
{
    // Returns 0 for a refused connection, otherwise whatever the bus reports.
    if (local < sustainInput || local > amountInput || source == nullptr)
        return 0;
    return bus (local)->add (connectionId, source, kind, flag);
}

void EnvelopeModule::disconnectInput (int local, int32_t connectionId) noexcept
{
    if (local >= sustainInput && local <= amountInput)
        bus (local)->remove (connectionId);
}

void EnvelopeModule::setInputAmount (int32_t connectionId, int local, float newAmount) noexcept
{
    if (local >= sustainInput && local <= amountInput)
        bus (local)->setAmount (connectionId, newAmount);
}

void EnvelopeModule::connectTrigger (int local, const OutputPort* source, int32_t connectionId) noexcept
{
    if (local >= triggerInput && local <= quickReleaseInput && source != nullptr)
        bus (local)->add (connectionId, source, 0, 0);
}

// Releases the note whichever of these buses loses a connection, even if others remain on it.
void EnvelopeModule::disconnectTrigger (int local, int32_t connectionId) noexcept
{
    if (local < triggerInput || local > quickReleaseInput)
        return;
    bus (local)->remove (connectionId);
    // A note whose gate is taken away must not hang.
    release();
}

// Registers the caller as a user, which is what makes run process the envelope and
// writeDerivedOutputs fill that output, so each call needs a matching releaseOutput. An unknown
// number returns null and registers nothing.
OutputPort* EnvelopeModule::getOutput (int local) noexcept
{
    const int index = local - firstOutput;
    if (index < 0 || index >= numOutputs)
        return nullptr;
    users.take (index);
    return &outputs[static_cast<size_t> (index)];
}

void EnvelopeModule::releaseOutput (int local) noexcept
{
    const int index = local - firstOutput;
    if (index >= 0 && index < numOutputs)
        users.release (index);
}

// ---------------------------------------------------------------------------
// Events

int32_t EnvelopeModule::takeEventCount() noexcept
{
    // Reading clears the flag, and several triggers between two calls still report 1.
    const int32_t events = eventFlag;
    eventFlag = 0;
    return events;
}

// Changes the stage alone: the buffers keep their contents until they are next written, and a
// later trigger starts from restLevel.
void EnvelopeModule::forceIdle (int32_t flag) noexcept
{
    if (flag != 0)
        state = idleState;
}

void EnvelopeModule::clearState() noexcept
{
    triggerSum = gateSum = quickReleaseSum = 0.0f;
    if (prepared)
        fill (scaledOutput, 0.0f);
    state = idleState;
    running = 0;
    sustainEnabled = 0;
    quickReleaseLatch = 0;
    users.cancelClearPending();
    // Makes the next idle block write the rest values to the buffers.
    idleFresh = 1;
}

void EnvelopeModule::fill (int local, float value) noexcept
{
    auto& buffer = buffers[static_cast<size_t> (local - firstOutput)];
    std::fill (buffer.begin(), buffer.end(), value);
}

// Ends the envelope at rest. An idle state stays idle, so the next trigger still gets its start
// block; any other becomes finished, from which a trigger goes straight to the delay.
void EnvelopeModule::fillOutput() noexcept
{
    const double restValue = flushStage (rest);
    fill (envelopeOutput, static_cast<float> (restValue));
    running = 0;
    sustainEnabled = 0;
    holdCounter = 0;
    quickReleaseLatch = 0;
    y1 = y2 = restValue;
    if (state != idleState)
        state = finishedState;
}

// Starts or restarts a note. Outside idle, y1 and y2 are kept, so a retrigger rises from the
// current level unless retriggerMode drops it to rest at the end of the delay.
void EnvelopeModule::trigger() noexcept
{
    eventFlag = 1;
    if (state == idleState)
    {
        // From rest the first block is spent at the rest level.
        y1 = y2 = restLevel;
        state = startState;
    }
    else
    {
        delayCounter = delaySamples;
        state = delayState;
    }
    // Must come before peak is read, since it refreshes effectivePeak. peak then stays fixed for
    // the note, while the sustain level keeps following its modulation.
    updateModulation();
    peak = static_cast<double> (effectivePeak);
    rest = restLevel;
    fill (envelopeOutput, static_cast<float> (rest));
    quickReleaseLatch = 0;
    running = 1;
}

// Sends a sounding envelope into its release from the present level; a finished or idle one is
// just rewritten at rest.
void EnvelopeModule::release() noexcept
{
    if (state != finishedState && state != idleState)
        state = releaseState;
    else if (prepared)
        fillOutput();
    running = 0;
    sustainEnabled = holdMode != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Processing

int32_t EnvelopeModule::run() noexcept
{
    if (!prepared)
        return state;

    if (users.isInUse())
    {
        processBlock();
        return state;
    }

    // With no users left, a pending clear writes the rest level and parks the state at idle;
    // otherwise nothing is computed.
    if (users.takeClearPending())
    {
        fillOutput();
        state = idleState;
        idleFresh = 0;
        return idleState;
    }
    return state;
}

// The order counts: the quick release is tested after trigger and gate, so it overrides a note
// started in the same block, and modulation is refreshed before the stages so that they use this
// block's values.
void EnvelopeModule::processBlock() noexcept
{
    auto& triggers = inputs[static_cast<size_t> (triggerInput - firstInput)];
    auto& gates = inputs[static_cast<size_t> (gateInput - firstInput)];
    auto& quickReleases = inputs[static_cast<size_t> (quickReleaseInput - firstInput)];
    triggerSum = triggers.sumFirstValues();
    gateSum = gates.sumFirstValues();
    quickReleaseSum = quickReleases.sumFirstValues();

    if (!triggers.empty())
    {
        // Tests the level of the sum, so each block above 0.4 starts the envelope over.
        if (triggerSum > highThreshold)
        {
            trigger();
            sustainEnabled = 1;
        }
        // The gate is looked at every block: once it falls the sustain stage
        // may no longer hold, but attack and decay still run to their ends
        // before the release begins.
        if (triggerMode == 0)
        {
            // Here the gate has no middle band: 0.3 clears both flags, even in the block that
            // triggered, and the note then passes through sustain without holding.
            if (gateSum > highThreshold)
                running = 1;
            else
                running = sustainEnabled = 0;
        }
        else if (gateSum < lowThreshold)
        {
            // sustainEnabled is left alone because a nonzero triggerMode never holds in sustain
            // anyway.
            running = 0;
        }
    }
    else if (!gates.empty() && triggerMode == 0)
    {
        // Without trigger connections the gate starts notes itself, and running keeps a steady
        // high gate from retriggering a note in progress.
        sustainEnabled = 1;
        if (running == 0 && gateSum > highThreshold)
            trigger();
        else if (running != 0 && gateSum < lowThreshold)
            release();
    }

    // The latch makes a signal that stays high act once; a new trigger clears it.
    if (!quickReleases.empty() && quickReleaseSum > highThreshold && quickReleaseLatch == 0)
    {
        quickReleaseLatch = 1;
        if (state != finishedState && state != idleState)
            state = quickReleaseState;
    }

    if (state == finishedState || state == idleState)
    {
        // Only the first idle block after an active one writes the rest values. Later ones return
        // at once, as the buffers still hold them.
        if (idleFresh != 0)
        {
            fillOutput();
            fill (scaledOutput, 0.0f);
            fill (bipolarOutput, -1.0f);
            fill (scaledBipolarOutput, -amountBase);
            idleFresh = 0;
        }
        return;
    }

    updateModulation();
    // startState lasts for this block alone, and the delay is counted from the next one, so even a
    // zero delay leaves a block at rest.
    if (state == startState)
    {
        fill (envelopeOutput, static_cast<float> (y1));
        delayCounter = delaySamples;
        state = delayState;
    }
    else
    {
        runStateMachine();
    }

    writeDerivedOutputs();
    idleFresh = 1;
}

// Takes one value per source and block, so levels and times change in steps at block rate. A
// nonzero modulationVariant sums the level sources around 1, zero multiplies them; the time inputs
// work the same in both.
void EnvelopeModule::updateModulation() noexcept
{
    const auto& sustainMods = inputs[static_cast<size_t> (sustainInput - firstInput)];
    const auto& attackMods = inputs[static_cast<size_t> (attackTimeInput - firstInput)];
    const auto& decayMods = inputs[static_cast<size_t> (decayTimeInput - firstInput)];
    const auto& releaseMods = inputs[static_cast<size_t> (releaseTimeInput - firstInput)];
    const auto& peakMods = inputs[static_cast<size_t> (peakInput - firstInput)];
    const auto& holdMods = inputs[static_cast<size_t> (holdTimeInput - firstInput)];
    const auto& afterHoldMods = inputs[static_cast<size_t> (afterReleaseHoldInput - firstInput)];
    const auto& amountMods = inputs[static_cast<size_t> (amountInput - firstInput)];

    // Unipolar sources (kind 1) swing the level both ways around 1.
    auto levelSum = [] (const InputBus& list)
    {
        // A kind 1 source at 0.5 changes nothing; with amount 0.3 it gives 1.3 at x = 1 and 0.7 at
        // x = 0.
        float u = 1.0f;
        for (const auto& c : list)
        {
            const float x = c.source->firstValue();
            u += c.kind == 1 ? (2.0f * x - 1.0f) * c.amount : x * c.amount;
        }
        return u;
    };
    auto levelProduct = [] (const InputBus& list)
    {
        // Each factor is x times its amount, so one source at 0 silences the level. Sources at 0.5
        // and 0.8 with amount 1 give 0.4.
        float u = 1.0f;
        for (const auto& c : list)
            u *= c.source->firstValue() * c.amount;
        return std::max (0.0f, u);
    };

    if (modulationVariant != 0)
    {
        if (!amountMods.empty())
        {
            float s = 0.0f;
            for (const auto& c : amountMods)
            {
                const float x = c.source->firstValue();
                s += c.kind == 1 ? 2.0f * x - 1.0f : x * c.amount;
            }
            const float lastAmount = amountMods[amountMods.size() - 1].amount;
            amount = std::min (1.0f, std::max (0.0f, 1.0f + lastAmount * s)) * amountBase;
        }
        else
        {
            amount = amountBase;
        }

        effectivePeak = peakMods.empty() ? static_cast<float> (peakLevel)
                                         : std::max (0.0f, levelSum (peakMods)) * static_cast<float> (peakLevel);
        // Capped at 1, unlike the peak: sustain 0.8 with a sum of 1.5 would be 1.2 and is held at
        // 1.
        effectiveSustain =
            sustainMods.empty() ? sustain : std::min (1.0f, std::max (0.0f, levelSum (sustainMods)) * sustain);
    }
    else
    {
        if (!amountMods.empty())
        {
            // Connection order matters when flags are mixed: adding 0.5 and then multiplying by
            // 0.5 gives 0.75, the other way round gives 1.
            float m = 1.0f;
            for (const auto& c : amountMods)
            {
                const float x = c.source->firstValue();
                if (c.flag != 1)
                    m *= x * c.amount;
                else
                    m += c.kind == 1 ? (2.0f * x - 1.0f) * c.amount : x * c.amount;
            }
            amount = std::max (0.0f, m);
        }
        else
        {
            amount = amountBase;
        }
        effectivePeak = peakMods.empty() ? static_cast<float> (peakLevel)
                                         : levelProduct (peakMods) * static_cast<float> (peakLevel);
        effectiveSustain = sustainMods.empty() ? sustain : levelProduct (sustainMods) * sustain;
    }

    // Time modulation: each unit of x a is eight octaves of time.
    auto modulatedTime = [] (double ms, double v) { return ms * std::exp2 (8.0 * v); };

    // A sum of 0.25 is two octaves, turning 100 ms into 400 ms; -0.125 halves it to 50 ms. A sum
    // of 0 uses the ready base coefficient.
    const float va = attackMods.sumFirstValuesTimesAmount();
    attackCoefficient = (!attackMods.empty() && va != 0.0f)
                            ? coefficientFor (std::max (minModulatedAttack, modulatedTime (attackMs, va)))
                            : baseAttackCoefficient;

    const float vd = decayMods.sumFirstValuesTimesAmount();
    decayCoefficient = (!decayMods.empty() && vd != 0.0f)
                           ? coefficientFor (std::max (minModulatedDecay, modulatedTime (decayMs, vd)))
                           : baseDecayCoefficient;

    // Hold times shift linearly, by a second per unit: 20 ms with 0.05 becomes 70 ms, and with
    // -0.05 stops at 0.
    auto holdFor = [this] (const InputBus& list, double ms)
    {
        const float v = list.sumFirstValuesTimesAmount();
        if (!list.empty() && v != 0.0f)
            return static_cast<int32_t> (std::floor (samplesPerMs * std::max (0.0, ms + 1000.0 * v)));
        return static_cast<int32_t> (std::floor (samplesPerMs * ms));
    };
    holdSamples = holdFor (holdMods, holdMs);
    afterReleaseHoldSamples = holdFor (afterHoldMods, afterReleaseHoldMs);

    // Release is limited on both sides, so strong modulation cannot stretch it past
    // maxModulatedRelease.
    const float vr = releaseMods.sumFirstValuesTimesAmount();
    releaseCoefficient = (!releaseMods.empty() && vr != 0.0f)
                             ? coefficientFor (std::min (maxModulatedRelease,
                                                         std::max (minModulatedRelease, modulatedTime (releaseMs, vr))))
                             : baseReleaseCoefficient;
}

// Has to run after each change of state, or the old target stays in force, and at each block start
// to pick up new modulation. A coefficient of 1 makes its filter pass its input straight through,
// 0 freezes it.
void EnvelopeModule::loadStage() noexcept
{
    switch (state)
    {
        case attackState:
            // Aiming past the peak makes the level cross it while still rising: with peak 1 and
            // factor 1.4 the target is 1.4, and the stage ends above 0.9999.
            target = peak * attackFactor;
            if (attackSmoothing != 0)
            {
                c1 = attackCoefficient;
                c2 = secondStageRatio * attackCoefficient;
            }
            else
            {
                // The first filter jumps to the target and the second does the gliding, the
                // reverse of the other unsmoothed stages.
                c1 = 1.0;
                c2 = attackCoefficient;
            }
            break;
        case decayState:
            // Sustain 0.5 with undershoot 0.1 aims at 0.4, so the level is still falling when it
            // passes 0.5001 and is set to 0.5.
            target = static_cast<double> (effectiveSustain) - decayUndershoot;
            c1 = decayCoefficient;
            c2 = decaySmoothing != 0 ? secondStageRatio * c1 : 1.0;
            break;
        case sustainState:
            target = effectiveSustain;
            // The 2 ms glide smooths a sustain level that changes between blocks.
            c1 = smoothing2ms;
            c2 = 1.0;
            break;
        case releaseState:
            // The end test sets the level to rest before the sample is stored, so the target below
            // rest is never output.
            target = rest - releaseUndershoot;
            c1 = releaseCoefficient;
            c2 = releaseSmoothing != 0 ? secondStageRatio * c1 : 1.0;
            break;
        case quickReleaseState:
            target = rest - releaseUndershoot;
            c1 = smoothing10ms;
            c2 = releaseSmoothing != 0 ? secondStageRatio * c1 : 1.0;
            break;
        case holdState:
            target = peak;
            c1 = c2 = 0.0;
            break;
        case delayState:
            target = y2;
            c1 = c2 = 0.0;
            break;
        default: // finished, idle: held at rest
            target = rest;
            c1 = c2 = 0.0;
            break;
    }
}

void EnvelopeModule::runStateMachine() noexcept
{
    loadStage();
    // An unsmoothed attack leaves y1 at its target, say 1.4, while y2 may be at 0.6. A release
    // entered between blocks would jump to 1.4 if y1 did not restart from y2.
    if (c2 == 1.0)
        y1 = y2;

    float* out = buffers[0].data();
    const double endSustain = static_cast<double> (effectiveSustain);

    for (int n = 0; n < blockSize; ++n)
    {
        const double previousY1 = y1;
        const double previousY2 = y2;
        const int32_t previousState = state;
        y1 = flushStage (y1 + (target - y1) * c1);
        y2 = flushStage (y2 + (y1 - y2) * c2);

        switch (state)
        {
            case attackState:
                if (y2 > peak - threshold)
                {
                    y1 = y2 = peak;
                    if (holdSamples >= 1)
                    {
                        holdCounter = holdSamples;
                        state = holdState;
                    }
                    else
                    {
                        state = decayState;
                    }
                    loadStage();
                }
                break;
            case decayState:
                // If sustain is no lower than the level decay starts from, this is true on the
                // first sample and the level goes straight to sustain.
                if (y2 < endSustain + threshold)
                {
                    y1 = y2 = endSustain;
                    state = sustainState;
                    loadStage();
                }
                break;
            case sustainState:
                // Holding needs sustainEnabled set and both modes at 0; otherwise the release
                // begins with the next sample.
                if (sustainEnabled == 0 || triggerMode != 0 || holdMode != 0)
                {
                    state = releaseState;
                    loadStage();
                }
                break;
            case releaseState:
            case quickReleaseState:
                if (y2 < rest + threshold)
                {
                    y1 = y2 = rest;
                    state = finishedState;
                    running = 0;
                    sustainEnabled = 0;
                    loadStage();
                }
                break;
            case holdState:
                // A count of 3 holds for three samples after the one that reached the peak.
                if (--holdCounter <= 0)
                {
                    holdCounter = 0;
                    y1 = y2 = peak;
                    state = decayState;
                    loadStage();
                }
                break;
            case delayState:
                // Counts to below 0, so a delay of 3 holds four samples and a delay of 0 holds
                // one.
                if (--delayCounter < 0)
                {
                    delayCounter = 0;
                    if (retriggerMode != 0)
                        y1 = y2 = rest;
                    state = attackState;
                    loadStage();
                }
                break;
            default:
                break;
        }
        out[n] = static_cast<float> (y2);

        // Both stages stood still and the stage did not end: each later step
        // of this block repeats this one exactly (the ends of the level-driven
        // stages test y2 only, the sustain's test reads flags fixed here), so
        // the rest of the block holds this value. Hold and delay count down.
        if (y1 == previousY1 && y2 == previousY2 && state == previousState && state != holdState && state != delayState)
        {
            std::fill (out + n + 1, out + blockSize, out[n]);
            break;
        }
    }

    y1 = flushStage (y1);
    y2 = flushStage (y2);
}

// Needs the finished envelope in buffers[0]. Outputs without users are skipped and keep old
// contents. A level of 0.75 with amount 0.5 gives 0.375, 0.5 and 0.25.
void EnvelopeModule::writeDerivedOutputs() noexcept
{
    const float* e = buffers[0].data();
    const int length = blockSize;
    if (users.users (scaledOutput - firstOutput) > 0)
    {
        float* out = buffers[1].data();
        for (int n = 0; n < length; ++n)
            out[n] = e[n] * amount;
    }
    if (users.users (bipolarOutput - firstOutput) > 0)
    {
        float* out = buffers[2].data();
        for (int n = 0; n < length; ++n)
            out[n] = 2.0f * e[n] - 1.0f;
    }
    if (users.users (scaledBipolarOutput - firstOutput) > 0)
    {
        float* out = buffers[3].data();
        for (int n = 0; n < length; ++n)
            out[n] = (2.0f * e[n] - 1.0f) * amount;
    }
}
