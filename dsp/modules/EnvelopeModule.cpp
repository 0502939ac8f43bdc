/*
 * Generates an envelope block by block and derives a scaled, a bipolar and a scaled bipolar signal
 * from it. processBlock() reads the trigger and gate inputs once at its start, and they start or
 * release a state machine running through delay, attack, hold, decay, sustain and release. The
 * level passes through two one-pole stages in series, y1 and y2, of which y2 is the output;
 * loadStage() sets their target and coefficients for each state. prepare() must run first, since
 * it sizes the ports and sets the rates that the coefficients depend on.
 */
#include "dsp/modules/EnvelopeModule.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
// The envelope flushes its stages at a finer limit than the other modules.
constexpr double stageFlush = 1e-38;
// Second-stage smoothing, when switched on, runs at this fraction of the first.
constexpr double secondStageRatio = 0.75;

// Magnitudes below 1e-38, close to the smallest normal float, become exactly 0, so a level falling
// towards zero gets there instead of lingering at ever smaller values.
double flushStage (double v) noexcept
{
    return std::abs (v) < stageFlush ? 0.0 : v;
}
} // namespace

void EnvelopeModule::prepare (double sampleRate, int blockLength)
{
    blockSize = std::max (1, blockLength);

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
    // Has to follow the time settings and msRate, and precede the copies below, which hand its
    // base coefficients to the modulation as starting values.
    updateRates();
    modulation.attackCoefficient = baseAttackCoefficient;
    modulation.decayCoefficient = baseDecayCoefficient;
    modulation.releaseCoefficient = baseReleaseCoefficient;
    modulation.effectiveSustain = sustain;
    modulation.effectivePeak = static_cast<float> (peakLevel);
    modulation.amount = amountBase;
    peak = peakLevel;
    rest = restLevel;

    outputs.prepare (blockSize, OutputPort::perSample,
                     {OutputPort::unipolar, OutputPort::unipolar, OutputPort::bipolar, OutputPort::bipolar});
    inputs.prepare (blockSize, OutputPort::unipolar);
    users.clear();

    state = idleState;
    y1 = y2 = 0.0;
    target = c1 = c2 = 0.0;
    delayCounter = holdCounter = 0;
    running = sustainEnabled = quickReleaseLatch = idleFresh = eventFlag = 0;
    triggerSum = gateSum = quickReleaseSum = 0.0f;
    prepared = 1;
}

void EnvelopeModule::reset()
{
    prepared = 0;
    outputs.reset();
    inputs.reset();
}

float EnvelopeModule::coefficientFor (double ms) const noexcept
{
    return Smoothing::onePole (ms, samplesPerMs);
}

void EnvelopeModule::updateRates() noexcept
{
    // A larger time scale means more samples per ms and so longer stages: at 48 kHz and a scale of
    // 1.1, 10 ms become 528 samples instead of 480. The fixed 2 ms and 10 ms smoothers stretch
    // along with them.
    samplesPerMs = msRate * static_cast<double> (timeScale);
    baseAttackCoefficient = coefficientFor (attackMs);
    baseDecayCoefficient = coefficientFor (decayMs);
    baseReleaseCoefficient = coefficientFor (releaseMs);
    smoothing2ms = coefficientFor (2.0);
    smoothing10ms = coefficientFor (10.0);
    modulation.holdSamples = static_cast<int32_t> (std::floor (samplesPerMs * holdMs));
    delaySamples = static_cast<int32_t> (std::floor (samplesPerMs * delayMs));
    modulation.afterReleaseHoldSamples = static_cast<int32_t> (std::floor (samplesPerMs * afterReleaseHoldMs));
}

void EnvelopeModule::setSampleRate (double sampleRate) noexcept
{
    fs = sampleRate;
    msRate = sampleRate / 1000.0;
    updateRates();
}

void EnvelopeModule::setTimeScale (float v) noexcept
{
    timeScale = 1.0f + 0.1f * v;
    updateRates();
}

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

const OutputPort& EnvelopeModule::outputPort (int local) const noexcept
{
    // An index out of range is clamped to the nearest output, because a reference has to refer to
    // something.
    return *outputs.port (std::clamp (local, firstOutput, firstOutput + numOutputs - 1));
}

int32_t EnvelopeModule::connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                                      int32_t flag) noexcept
{
    if (local < sustainInput || local > amountInput)
        return 0;
    return inputs.connect (local, source, connectionId, kind, flag);
}

void EnvelopeModule::disconnectInput (int local, int32_t connectionId) noexcept
{
    if (local >= sustainInput && local <= amountInput)
        inputs.disconnect (local, connectionId);
}

void EnvelopeModule::setInputAmount (int32_t connectionId, int local, float newAmount) noexcept
{
    if (local >= sustainInput && local <= amountInput)
        inputs.setAmount (local, connectionId, newAmount);
}

// Kind and flag are fixed at 0, as processBlock() uses only the plain sum of these sources'
// values.
void EnvelopeModule::connectTrigger (int local, const OutputPort* source, int32_t connectionId) noexcept
{
    if (local >= triggerInput && local <= quickReleaseInput)
        inputs.connect (local, source, connectionId, 0, 0);
}

void EnvelopeModule::disconnectTrigger (int local, int32_t connectionId) noexcept
{
    if (local < triggerInput || local > quickReleaseInput)
        return;
    inputs.disconnect (local, connectionId);
    // A note whose gate is taken away must not hang.
    release();
}

OutputPort* EnvelopeModule::getOutput (int local) noexcept
{
    auto* port = outputs.port (local);
    // Each successful call counts as a user and needs a matching releaseOutput(), since
    // writeDerivedOutputs() skips outputs without users.
    if (port != nullptr)
        users.take (local - firstOutput);
    return port;
}

void EnvelopeModule::releaseOutput (int local) noexcept
{
    if (outputs.has (local))
        users.release (local - firstOutput);
}

// ---------------------------------------------------------------------------
// Events

void EnvelopeModule::forceIdle (int32_t flag) noexcept
{
    // The levels are left alone here; the next trigger() sees the idle state and starts them from
    // the rest level.
    if (flag != 0)
        state = idleState;
}

void EnvelopeModule::clearState() noexcept
{
    triggerSum = gateSum = quickReleaseSum = 0.0f;
    if (prepared)
        outputs.fill (scaledOutput, 0.0f);
    state = idleState;
    running = 0;
    sustainEnabled = 0;
    quickReleaseLatch = 0;
    users.cancelClearPending();
    // Makes the next idle block in processBlock() write the rest values to the ports once more.
    idleFresh = 1;
}

// Ends a note at the rest level. An idle envelope stays idle and any other state becomes finished,
// a difference trigger() acts on: from finished it goes straight to the delay stage, without the
// start block.
void EnvelopeModule::fillOutput() noexcept
{
    const double restValue = flushStage (rest);
    outputs.fill (envelopeOutput, static_cast<float> (restValue));
    running = 0;
    sustainEnabled = 0;
    holdCounter = 0;
    quickReleaseLatch = 0;
    y1 = y2 = restValue;
    if (state != idleState)
        state = finishedState;
}

// A restart during a note keeps y1 and y2, so the attack can continue from the current level;
// runStateMachine() puts them back to rest only with retriggerMode set. Peak and rest are latched
// here, so later peak modulation does not move the level a running note aims at.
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
    updateModulation();
    peak = static_cast<double> (modulation.effectivePeak);
    rest = restLevel;
    outputs.fill (envelopeOutput, static_cast<float> (rest));
    quickReleaseLatch = 0;
    running = 1;
}

// Goes to the release stage from whatever stage is running, delay and attack included, so the fall
// starts at the current level. With no note running it only refreshes the rest output.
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

void EnvelopeModule::restUnused() noexcept
{
    fillOutput();
    state = idleState;
    idleFresh = 0;
}

void EnvelopeModule::processBlock() noexcept
{
    auto& triggers = inputs[triggerInput];
    auto& gates = inputs[gateInput];
    auto& quickReleases = inputs[quickReleaseInput];
    triggerSum = triggers.sumFirstValues();
    gateSum = gates.sumFirstValues();
    quickReleaseSum = quickReleases.sumFirstValues();

    // Connected trigger sources take precedence: the gate can then let a note end but not start
    // one. The test is on the level, so each block with a high trigger restarts the note.
    if (!triggers.empty())
    {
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
            if (gateSum > highThreshold)
                running = 1;
            else
                running = sustainEnabled = 0;
        }
        else if (gateSum < lowThreshold)
        {
            running = 0;
        }
    }
    else if (!gates.empty() && triggerMode == 0)
    {
        sustainEnabled = 1;
        // The two thresholds give hysteresis: a gate value between them neither starts nor
        // releases. The running flag keeps a held gate from starting the note again in every
        // block.
        if (running == 0 && gateSum > highThreshold)
            trigger();
        else if (running != 0 && gateSum < lowThreshold)
            release();
    }

    if (!quickReleases.empty() && quickReleaseSum > highThreshold && quickReleaseLatch == 0)
    {
        // The latch lets a quick release input that stays high act once in a note; trigger() opens
        // it again.
        quickReleaseLatch = 1;
        if (state != finishedState && state != idleState)
            state = quickReleaseState;
    }

    if (state == finishedState || state == idleState)
    {
        // The first resting block writes the rest values; later ones return at once, because the
        // ports still hold them.
        if (idleFresh != 0)
        {
            fillOutput();
            outputs.fill (scaledOutput, 0.0f);
            outputs.fill (bipolarOutput, -1.0f);
            outputs.fill (scaledBipolarOutput, -amountBase);
            idleFresh = 0;
        }
        return;
    }

    updateModulation();
    if (state == startState)
    {
        // This whole block stays at the starting level, so with a delay of 0 the attack first
        // moves the level at the second sample of the next block.
        outputs.fill (envelopeOutput, static_cast<float> (y1));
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

void EnvelopeModule::updateModulation() noexcept
{
    // Both braces fill their structs by position, so the order must follow the declarations of
    // Inputs and Settings. The inputs all share one type, and two of them swapped would still
    // compile.
    modulation.update ({inputs[sustainInput], inputs[attackTimeInput], inputs[decayTimeInput], inputs[releaseTimeInput],
                        inputs[peakInput], inputs[holdTimeInput], inputs[afterReleaseHoldInput], inputs[amountInput]},
                       {modulationVariant, sustain, attackMs, decayMs, releaseMs, samplesPerMs, baseAttackCoefficient,
                        baseDecayCoefficient, baseReleaseCoefficient, peakLevel, amountBase, holdMs,
                        afterReleaseHoldMs});
}

void EnvelopeModule::loadStage() noexcept
{
    switch (state)
    {
        case attackState:
            // The target lies beyond the peak because a one-pole only approaches its target. With
            // a peak of 1, a factor of 1.4 and a coefficient of 0.1, the unsmoothed level starting
            // at 0 passes 1 on the 12th step.
            target = peak * attackFactor;
            if (attackSmoothing != 0)
            {
                c1 = modulation.attackCoefficient;
                c2 = secondStageRatio * modulation.attackCoefficient;
            }
            else
            {
                // Here y1 jumps to the target and y2 draws the curve. The unsmoothed decay and
                // release work the other way round: y1 moves and y2 copies it.
                c1 = 1.0;
                c2 = modulation.attackCoefficient;
            }
            break;
        case decayState:
            // Aims below the sustain level so that the stage ends in finite time: a sustain of 0.5
            // and an undershoot of 0.1 aim at 0.4, and with a threshold of 0.0001 the stage ends
            // below 0.5001.
            target = static_cast<double> (modulation.effectiveSustain) - decayUndershoot;
            c1 = modulation.decayCoefficient;
            c2 = decaySmoothing != 0 ? secondStageRatio * c1 : 1.0;
            break;
        case sustainState:
            target = modulation.effectiveSustain;
            // A modulated sustain level is followed through the smoother, so its change from block
            // to block does not step.
            c1 = smoothing2ms;
            c2 = 1.0;
            break;
        case releaseState:
            target = rest - releaseUndershoot;
            c1 = modulation.releaseCoefficient;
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
    // With c2 at 1 the output takes over y1 at once. A release() during an unsmoothed attack
    // leaves y1 at the attack target, say 1.4 while y2 is 0.5, so y1 must restart from y2 or the
    // output would jump.
    if (c2 == 1.0)
        y1 = y2;

    float* out = outputs.data (envelopeOutput);
    const double endSustain = static_cast<double> (modulation.effectiveSustain);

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
                    // Setting both stages to the peak removes any overshoot and gives the next
                    // stage a common starting point.
                    y1 = y2 = peak;
                    if (modulation.holdSamples >= 1)
                    {
                        holdCounter = modulation.holdSamples;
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
                if (y2 < endSustain + threshold)
                {
                    y1 = y2 = endSustain;
                    state = sustainState;
                    loadStage();
                }
                break;
            case sustainState:
                // Without an enabled sustain, or with triggerMode or holdMode set, this stage
                // lasts a single sample and the release follows.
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
                // A hold of 3 samples counts 2, 1, 0 and loads the decay on the third, which still
                // puts out the peak.
                if (--holdCounter <= 0)
                {
                    holdCounter = 0;
                    y1 = y2 = peak;
                    state = decayState;
                    loadStage();
                }
                break;
            case delayState:
                // The test is for below zero, so a delay of 0 still uses one sample and a delay of
                // 2 uses three.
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

void EnvelopeModule::writeDerivedOutputs() noexcept
{
    const float* e = outputs.data (envelopeOutput);
    const int length = blockSize;
    // Derived signals are computed only for outputs in use. They read the finished envelope block,
    // so this has to run after the envelope output is filled.
    if (users.users (scaledOutput - firstOutput) > 0)
    {
        float* out = outputs.data (scaledOutput);
        for (int n = 0; n < length; ++n)
            out[n] = e[n] * modulation.amount;
    }
    if (users.users (bipolarOutput - firstOutput) > 0)
    {
        float* out = outputs.data (bipolarOutput);
        for (int n = 0; n < length; ++n)
            out[n] = 2.0f * e[n] - 1.0f;
    }
    if (users.users (scaledBipolarOutput - firstOutput) > 0)
    {
        float* out = outputs.data (scaledBipolarOutput);
        for (int n = 0; n < length; ++n)
            out[n] = (2.0f * e[n] - 1.0f) * modulation.amount;
    }
}
