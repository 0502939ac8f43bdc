/*
 * Mixes the connected signals into one buffer and multiplies the mix by level A, level B and a
 * final gain, in that order. process does this once per block, with both control curves built
 * beforehand; amounts and levels glide towards their settings, and their current values carry over
 * between blocks. If every source is constant over the block, just one sample is computed and the
 * port's rate tells readers so. prepare has to run first, then setActive, before process produces
 * anything.
 */
#include "dsp/modules/LevelModule.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
// Applied amounts snap to their target within this distance.
constexpr float amountSnap = 0.0001f;

// One step of a one-pole glide per call: from 0 towards 1 with coefficient 0.25 it gives 0.25,
// then 0.4375. The snap ends the approach exactly on the target, so an amount set to 0 really
// reaches 0.
void glideAppliedAmount (PortConnection& connection, float blockCoefficient) noexcept
{
    if (std::abs (connection.amount - connection.appliedAmount) > amountSnap)
        connection.appliedAmount += (connection.amount - connection.appliedAmount) * blockCoefficient;
    else
        connection.appliedAmount = connection.amount;
}
} // namespace

void LevelModule::prepare (double sampleRate, int blockLength)
{
    // At least one sample, because process writes out[0] without checking the length.
    blockSize = std::max (1, blockLength);
    fs = sampleRate;
    const auto size = static_cast<size_t> (blockSize);
    outputBuffer.assign (size, 0.0f);
    curveA.assign (size, 0.0f);
    curveB.assign (size, 0.0f);

    // Settings and their current values start equal, so the first block has nothing to glide.
    levelA = levelB = finalGain = 1.0f;
    currentLevelA = currentLevelB = currentFinalGain = 1.0f;
    scale = 1.0f;
    unusedMode = 0;
    multiplicative = 0;
    smoothing.update (fs, blockSize);

    // Comes after the assign above, which may move the buffer and change the address handed to the
    // port.
    output.publish (outputBuffer.data(), OutputPort::perSample, OutputPort::bipolar);
    inputs.prepare (blockSize, OutputPort::bipolar);
    controlA.reset();
    controlB.reset();
    constantPart = 0.0f;

    users.clear();
    active = 0;
    dirty = 0;
    prepared = 1;
}

// Only the coefficients are recomputed. Buffer sizes depend on the block length alone, and glides
// under way continue from where they are.
void LevelModule::setSampleRate (double sampleRate) noexcept
{
    fs = sampleRate;
    smoothing.update (fs, blockSize);
}

void LevelModule::reset()
{
    prepared = 0;
    active = 0;
    // The port must not keep pointing at the buffer released below.
    output.data = nullptr;
    inputs.reset();
    std::vector<float>().swap (outputBuffer);
    std::vector<float>().swap (curveA);
    std::vector<float>().swap (curveB);
}

// Stores the target only; process moves the current value towards it. An unknown index is ignored.
void LevelModule::setParameter (float value, int index) noexcept
{
    if (index == levelAParameter)
        levelA = value;
    else if (index == levelBParameter)
        levelB = value;
    else if (index == finalGainParameter)
        finalGain = value;
}

void LevelModule::setModes (int32_t firstMode, int32_t multiplicativeFlag) noexcept
{
    unusedMode = firstMode;
    multiplicative = multiplicativeFlag;
}

ControlCurve::Rule LevelModule::ruleA() const noexcept
{
    return multiplicative != 0 ? ControlCurve::Rule::multiplicative : ControlCurve::Rule::additive;
}

void LevelModule::buildCurves() noexcept
{
    controlA.build (inputs[controlInputA], ruleA(), smoothing.perSample2ms, curveA.data(), blockSize);
    controlB.build (inputs[controlInputB], ruleA(), smoothing.perSample2ms, curveB.data(), blockSize);
}

void LevelModule::setActive (int32_t on) noexcept
{
    const bool switchOn = on != 0;
    // A repeated call with the same state must not restart the glides of a sounding voice.
    if (switchOn == (active != 0))
        return;
    // Recorded even when unprepared, but prepare clears it again, so activation has to follow
    // prepare.
    active = switchOn ? 1 : 0;

    if (!prepared)
        return;

    if (switchOn)
    {
        // A voice that starts must not glide in from stale amounts or levels.
        for (int local : {signalInput, controlInputA, controlInputB})
            for (auto& connection : inputs[local])
                connection.appliedAmount = connection.amount;
        currentLevelA = levelA;
        currentLevelB = levelB;
        currentFinalGain = finalGain;
        buildCurves();
        dirty = 1;
    }
    else
    {
        // process returns early from now on, so without this the last block would stay in the
        // buffer for its readers.
        std::fill (outputBuffer.begin(), outputBuffer.end(), 0.0f);
    }
}

void LevelModule::process() noexcept
{
    if (!prepared || !active || !users.isInUse())
    {
        // Zeroes the buffers when a clear is pending rather than in each unused block. prepared is
        // tested first, as the buffers may not exist yet.
        if (prepared && users.takeClearPending())
        {
            std::fill (outputBuffer.begin(), outputBuffer.end(), 0.0f);
            std::fill (curveA.begin(), curveA.end(), 0.0f);
            std::fill (curveB.begin(), curveB.end(), 0.0f);
        }
        return;
    }

    // Done before the check for signal sources, so the curves are also updated in blocks without a
    // signal.
    buildCurves();

    auto& signal = inputs[signalInput];
    if (signal.empty())
    {
        // Amounts and levels do not glide in such a block; they resume from their current values
        // once a source is connected.
        std::fill (outputBuffer.begin(), outputBuffer.end(), 0.0f);
        return;
    }

    float* out = outputBuffer.data();
    const int length = blockSize;

    // With one per-sample source, no control curves and a settled final gain, each sample needs
    // nothing but fixed multiplications. Clearing onePass forces the general path.
    if (onePass != 0 && signal.size() == 1 && !signal[0].source->isBlockConstant() && !controlA.hasConnections() &&
        !controlB.hasConnections() && std::abs (currentFinalGain - finalGain) <= amountSnap)
    {
        processPlain (signal[0]);
        return;
    }

    bool anyPerSample = false;
    bool anyBlockConstant = false;
    float blockSum = 0.0f; // K
    for (auto& connection : signal)
    {
        glideAppliedAmount (connection, smoothing.perBlock10ms);
        const float a = connection.appliedAmount;
        const OutputPort& source = *connection.source;
        if (source.isBlockConstant())
        {
            // Constant sources are gathered into a single number and added after the loop, so
            // their position among the connections does not matter.
            blockSum += a * source.data[0];
            anyBlockConstant = true;
            continue;
        }
        const float* x = source.data;
        // The first per-sample source overwrites the buffer and later ones add to it, which saves
        // clearing it first.
        if (!anyPerSample)
            for (int n = 0; n < length; ++n)
                out[n] = a * x[n];
        else
            for (int n = 0; n < length; ++n)
                out[n] += a * x[n];
        anyPerSample = true;
    }

    int used = length; // samples the steps below work on
    if (anyPerSample)
    {
        if (anyBlockConstant)
        {
            // The per-block coefficient at every sample, as the stage has always done.
            int n = 0;
            while (n < length)
            {
                const float previous = constantPart;
                constantPart += (blockSum - constantPart) * smoothing.perBlock10ms;
                out[n++] += constantPart;
                // A step that left the part alone repeats for the rest of the block.
                if (constantPart == previous)
                    break;
            }
            for (; n < length; ++n)
                out[n] += constantPart;
        }
        output.rate = OutputPort::perSample;
        constantPart = out[0];
    }
    else
    {
        // Only element 0 is valid now; the rest still holds older samples, so readers must go by
        // the rate.
        out[0] = blockSum;
        output.rate = OutputPort::blockConstant;
        constantPart = blockSum;
        used = 1;
    }

    // Level A, with the stage's rule for its curve.
    currentLevelA = Smoothing::flush (currentLevelA + (levelA * scale - currentLevelA) * smoothing.perBlock10ms);
    // The level is fixed for the block while the curve varies per sample. With level 0.5 and curve
    // value 0.8 the gain is 0.4 if multiplicative, 1.3 if additive.
    if (controlA.hasConnections())
    {
        const float* g = curveA.data();
        if (multiplicative != 0)
            for (int n = 0; n < used; ++n)
                out[n] = currentLevelA * g[n] * out[n];
        else
            for (int n = 0; n < used; ++n)
                out[n] = (currentLevelA + g[n]) * out[n];
    }
    else
    {
        for (int n = 0; n < used; ++n)
            out[n] = currentLevelA * out[n];
    }

    // Level B always combines additively with its curve.
    currentLevelB = Smoothing::flush (currentLevelB + (levelB * scale - currentLevelB) * smoothing.perBlock10ms);
    if (controlB.hasConnections())
    {
        const float* g = curveB.data();
        for (int n = 0; n < used; ++n)
            out[n] = (currentLevelB + g[n]) * out[n];
    }
    else
    {
        for (int n = 0; n < used; ++n)
            out[n] = currentLevelB * out[n];
    }

    // Final gain, not scaled; skipped entirely while settled at 1.
    if (std::abs (currentFinalGain - finalGain) <= amountSnap)
    {
        // Removes the remaining difference of at most amountSnap, so the test against 1 below can
        // be exact.
        currentFinalGain = finalGain;
        if (finalGain != 1.0f)
            for (int n = 0; n < used; ++n)
                out[n] *= finalGain;
    }
    else if (output.rate == OutputPort::perSample)
    {
        // The gain moves at every sample and is kept in the member, so a long glide continues
        // across blocks without a step.
        for (int n = 0; n < length; ++n)
        {
            currentFinalGain += (finalGain - currentFinalGain) * smoothing.perSample10ms;
            out[n] *= currentFinalGain;
        }
    }
    else
    {
        // A single value per block leaves no room for a ramp, so the gain jumps to its target.
        currentFinalGain = finalGain;
        out[0] *= finalGain;
    }
}

// Relies on the conditions tested in process: it looks at neither the control curves nor the
// source's rate.
void LevelModule::processPlain (PortConnection& connection) noexcept
{
    // What the steps of process() do for this case, in one pass: each
    // sample's products are the same, taken in the same order.
    glideAppliedAmount (connection, smoothing.perBlock10ms);
    const float a = connection.appliedAmount;
    const float* x = connection.source->data;
    float* out = outputBuffer.data();
    const int length = blockSize;
    output.rate = OutputPort::perSample;
    // The value the general path takes from out[0] before any gain, so changing path between
    // blocks leaves the same state behind.
    constantPart = a * x[0];
    currentLevelA = Smoothing::flush (currentLevelA + (levelA * scale - currentLevelA) * smoothing.perBlock10ms);
    currentLevelB = Smoothing::flush (currentLevelB + (levelB * scale - currentLevelB) * smoothing.perBlock10ms);
    currentFinalGain = finalGain;
    const float gainA = currentLevelA;
    const float gainB = currentLevelB;
    const float gainFinal = finalGain;
    // Float multiplication is not associative: merging the gains into one factor first could round
    // differently from the general path.
    if (gainFinal != 1.0f)
        for (int n = 0; n < length; ++n)
            out[n] = gainB * (gainA * (a * x[n])) * gainFinal;
    else
        for (int n = 0; n < length; ++n)
            out[n] = gainB * (gainA * (a * x[n]));
}
