/*
 * Mixes up to three signals into one block of samples, each with its own smoothed gain and
 * optional modulation curve, then shapes the sum with an envelope curve and two more gains.
 * prepare() sizes the buffers and publishes the output, so it has to come before any processing;
 * setActive() then starts the gains at their settings. Each process() call builds the control
 * curves, moves the gains one smoothing step, and either takes the one-pass route of
 * processPlain() or goes signal by signal through the buffers.
 */
#include "dsp/modules/AmplifierModule.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
// Differences up to this size count as arrived, so a glide ends exactly on its target instead of
// creeping towards it.
constexpr float amountSnap = 0.0001f;

// Moves the applied amount one step per call, so its speed relies on one call a block. With a
// coefficient of 0.25, going from 0 to 1 gives 0.25, then 0.4375.
void glideAppliedAmount (PortConnection& connection, float blockCoefficient) noexcept
{
    if (std::abs (connection.amount - connection.appliedAmount) > amountSnap)
        connection.appliedAmount += (connection.amount - connection.appliedAmount) * blockCoefficient;
    else
        connection.appliedAmount = connection.amount;
}

template <typename Container> void zero (Container& buffer) noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
} // namespace

// Public indices 0, 1, 2, 6 and 7 fold into slots 0 to 4 of the gain arrays. Others give -1, which
// setGain() ignores and getCurrentGain() answers with 0.
int AmplifierModule::gainSlot (int index) noexcept
{
    switch (index)
    {
        case 0:
        case 1:
        case 2:
            return index;
        case envelopeGain:
            return 3;
        case outputGain:
            return 4;
        default:
            return -1;
    }
}

void AmplifierModule::prepare (double sampleRate, int blockLength)
{
    // At least one sample, which keeps the buffers non-empty and the division by the length in the
    // gain ramp valid.
    blockSize = std::max (1, blockLength);
    fs = sampleRate;
    const auto size = static_cast<size_t> (blockSize);
    outputBuffer.assign (size, 0.0f);
    envelopeCurve.assign (size, 0.0f);
    for (auto& buffer : signalBuffers)
        buffer.assign (size, 0.0f);
    for (auto& curve : gainCurves)
        curve.assign (size, 0.0f);

    gains.fill (1.0f);
    currentGains.fill (1.0f);
    scale = 1.0f;
    modeA = 0;
    multiplicative = 1;
    envelopeSwitch = 1;
    smoothing.update (fs, blockSize);

    // Published after the assign above, because that may reallocate and change the address that
    // readers get.
    output.publish (outputBuffer.data(), OutputPort::perSample, OutputPort::noPolarity);
    inputs.prepare (blockSize, OutputPort::noPolarity);
    for (auto& control : gainControls)
        control.reset();
    envelopeControl.reset();
    hadSignal.fill (0);

    users.clear();
    active = 0;
    prepared = 1;
}

void AmplifierModule::setSampleRate (double sampleRate) noexcept
{
    fs = sampleRate;
    smoothing.update (fs, blockSize);
}

void AmplifierModule::reset()
{
    prepared = 0;
    active = 0;
    output.data = nullptr;
    inputs.reset();
    // Swapping with an empty vector gives the memory back, which clear() need not do. prepare()
    // has to run again before process() does any work.
    std::vector<float>().swap (outputBuffer);
    std::vector<float>().swap (envelopeCurve);
    for (auto& buffer : signalBuffers)
        std::vector<float>().swap (buffer);
    for (auto& curve : gainCurves)
        std::vector<float>().swap (curve);
}

void AmplifierModule::setGain (float value, int index) noexcept
{
    const int slot = gainSlot (index);
    if (slot >= 0)
        gains[static_cast<size_t> (slot)] = value;
}

float AmplifierModule::getCurrentGain (int index) const noexcept
{
    const int slot = gainSlot (index);
    return slot >= 0 ? currentGains[static_cast<size_t> (slot)] : 0.0f;
}

void AmplifierModule::setModes (int32_t a, int32_t multiplicativeFlag) noexcept
{
    modeA = a;
    multiplicative = multiplicativeFlag;
}

void AmplifierModule::buildCurves() noexcept
{
    // With the flag clear the curves are additive terms (a mode the engine never selects).
    const auto rule = multiplicative != 0 ? ControlCurve::Rule::multiplicative : ControlCurve::Rule::additive;
    for (int i = 0; i < numSignals; ++i)
        gainControls[static_cast<size_t> (i)].build (inputs[firstGainInput + i], rule, smoothing.perSample2ms,
                                                     gainCurves[static_cast<size_t> (i)].data(), blockSize);
    envelopeControl.build (inputs[envelopeInput], rule, smoothing.perSample2ms, envelopeCurve.data(), blockSize);
}

void AmplifierModule::setActive (int32_t on) noexcept
{
    const bool switchOn = on != 0;
    if (switchOn == (active != 0))
        return;
    active = switchOn ? 1 : 0;

    if (!prepared)
        return;

    if (switchOn)
    {
        // Signal and pan inputs start at their amounts; the envelope input keeps its own.
        for (int local = 0; local < numInputs; ++local)
            if (local != envelopeInput)
                for (auto& connection : inputs[local])
                    connection.appliedAmount = connection.amount;
        // The gains jump to their settings as well, or a new start would glide from the levels the
        // last use left.
        currentGains = gains;
        buildCurves();
    }
    else
    {
        zero (outputBuffer);
    }
}

void AmplifierModule::process() noexcept
{
    if (!prepared || !active || !users.isInUse())
    {
        if (prepared && users.takeClearPending())
        {
            // The signal buffers can stay as they are: with these flags at 0, the next use
            // overwrites a buffer before reading it.
            hadSignal.fill (0);
            zero (outputBuffer);
            for (auto& curve : gainCurves)
                zero (curve);
            zero (envelopeCurve);
        }
        return;
    }

    // The curves come first because both routes below read them and ask the controls whether they
    // have connections, which build() updates.
    buildCurves();

    // The signal gains (the pans) move once a block; within it they are
    // ramped from where the last block left them, as a step there clicks.
    const auto previousGains = currentGains;
    for (int slot = 0; slot < numGains; ++slot)
    {
        // The scale reaches every slot, so an enveloped signal in multiplicative mode meets it
        // three times: a scale of 0.9 settles at 0.729 of the unscaled level.
        auto& current = currentGains[static_cast<size_t> (slot)];
        current =
            Smoothing::flush (current + (gains[static_cast<size_t> (slot)] * scale - current) * smoothing.perBlock10ms);
    }

    if (onePass != 0 && processPlain (previousGains))
        return;

    const int length = blockSize;
    float* out = outputBuffer.data();
    bool anySignal = false;

    for (int i = 0; i < numSignals; ++i)
    {
        const auto index = static_cast<size_t> (i);
        auto& input = inputs[firstSignalInput + i];
        float* buffer = signalBuffers[index].data();

        if (input.empty())
        {
            // Clear once when the last connection went, so a later reconnect starts clean.
            if (hadSignal[index] != 0)
            {
                zero (signalBuffers[index]);
                hadSignal[index] = 0;
            }
            continue;
        }

        // The first connection overwrites the buffer, which saves clearing it and drops what the
        // last block left there.
        bool first = true;
        for (auto& connection : input)
        {
            glideAppliedAmount (connection, smoothing.perBlock10ms);
            const float a = connection.appliedAmount;
            const OutputPort& source = *connection.source;
            for (int n = 0; n < length; ++n)
            {
                const float v = a * source.valueAt (n);
                buffer[n] = first ? v : buffer[n] + v;
            }
            first = false;
        }

        const auto& control = gainControls[index];
        const float* curve = gainCurves[index].data();
        // The gain comes in as a function of the sample index, so the same mode branches serve a
        // steady gain and a ramp. For a gain of 0.5 and an additive curve value of 0.2, modeA 0
        // gives 0.7 and modeA 1 gives 0.6; other values work like 1 but hold the factor at 0 where
        // curve + 1 is negative.
        const auto applyGain = [&] (auto gainAt)
        {
            if (!control.hasConnections())
            {
                for (int n = 0; n < length; ++n)
                    buffer[n] *= gainAt (n);
            }
            else if (multiplicative != 0)
            {
                for (int n = 0; n < length; ++n)
                    buffer[n] *= gainAt (n) * curve[n];
            }
            else if (modeA == 0)
            {
                for (int n = 0; n < length; ++n)
                    buffer[n] *= gainAt (n) + curve[n];
            }
            else if (modeA == 1)
            {
                for (int n = 0; n < length; ++n)
                    buffer[n] *= (curve[n] + 1.0f) * gainAt (n);
            }
            else
            {
                for (int n = 0; n < length; ++n)
                    buffer[n] *= std::max (0.0f, curve[n] + 1.0f) * gainAt (n);
            }
        };
        const float g = currentGains[index];
        const float from = previousGains[index];
        if (from == g)
        {
            applyGain ([g] (int) { return g; });
        }
        else
        {
            // Using n + 1 below makes the last sample land on g. From 0.5 to 0.6 over 4 samples
            // the gain runs 0.525, 0.55, 0.575, 0.6.
            const float slope = (g - from) / static_cast<float> (length);
            applyGain ([from, slope] (int n) { return from + slope * static_cast<float> (n + 1); });
        }
        hadSignal[index] = 1;

        if (!anySignal)
            std::copy (buffer, buffer + length, out);
        else
            for (int n = 0; n < length; ++n)
                out[n] += buffer[n];
        anySignal = true;
    }

    if (!anySignal)
    {
        zero (outputBuffer);
        return;
    }

    // The last two gains apply only in this branch; without a connected envelope the output is the
    // plain sum of the signals. In the additive form the first of them is a base level under the
    // envelope, not a factor.
    if (envelopeSwitch != 0 && envelopeControl.hasConnections())
    {
        const float* e = envelopeCurve.data();
        const float g6 = currentGains[3];
        const float g7 = currentGains[4];
        if (multiplicative != 0)
            for (int n = 0; n < length; ++n)
                out[n] = out[n] * e[n] * g6 * g7;
        else
            for (int n = 0; n < length; ++n)
                out[n] = out[n] * (e[n] + g6) * g7;
    }
}

// Every test that can refuse comes before the first change, because after a false process() glides
// the connection amount itself, and a glide already done here would then happen twice in one
// block.
bool AmplifierModule::processPlain (const std::array<float, numGains>& previousGains) noexcept
{
    // One signal from one per-sample source, its gain steady and not
    // modulated, the envelope multiplicative or off (a voice at rest): what
    // process() does in its passes, in one, each sample's products in the
    // same order. The signal's own buffer, which only process() reads and
    // always rewrites first, is left alone.
    int sole = -1;
    for (int i = 0; i < numSignals; ++i)
        if (!inputs[firstSignalInput + i].empty())
        {
            if (sole >= 0)
                return false;
            sole = i;
        }
    if (sole < 0)
        return false;
    const auto index = static_cast<size_t> (sole);
    auto& input = inputs[firstSignalInput + sole];
    const bool enveloped = envelopeSwitch != 0 && envelopeControl.hasConnections();
    if (input.size() != 1 || input[0].source->isBlockConstant() || gainControls[index].hasConnections() ||
        previousGains[index] != currentGains[index] || (enveloped && multiplicative == 0))
        return false;

    for (int i = 0; i < numSignals; ++i)
        if (i != sole && hadSignal[static_cast<size_t> (i)] != 0)
        {
            zero (signalBuffers[static_cast<size_t> (i)]);
            hadSignal[static_cast<size_t> (i)] = 0;
        }

    auto& connection = input[0];
    glideAppliedAmount (connection, smoothing.perBlock10ms);
    const float a = connection.appliedAmount;
    const float* x = connection.source->data;
    const float g = currentGains[index];
    float* out = outputBuffer.data();
    const int length = blockSize;
    if (enveloped)
    {
        const float* e = envelopeCurve.data();
        const float g6 = currentGains[3];
        const float g7 = currentGains[4];
        for (int n = 0; n < length; ++n)
            out[n] = a * x[n] * g * e[n] * g6 * g7;
    }
    else
    {
        for (int n = 0; n < length; ++n)
            out[n] = a * x[n] * g;
    }
    // Set although the signal's buffer was not written, so that an older block still in it is
    // cleared once the connection goes.
    hadSignal[index] = 1;
    return true;
}
