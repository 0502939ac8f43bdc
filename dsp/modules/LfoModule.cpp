/*
 * Advances one LFO by a whole block at a time. Setters store values and raise the dirty flag where
 * the rate or slopes depend on them; processBlock then reads the inputs, rebuilds rate, slopes and
 * amplitude, and generates the waves from two running positions: a sine table phase and a falling
 * ramp, from which triangle, square and the timing of the random wave follow. Outputs are counted
 * per port and per group, and a group with neither a reader nor its switch on is skipped. prepare
 * has to come first, as it puts settings and running state back to their defaults.
 */
#include "dsp/modules/LfoModule.h"

#include "dsp/core/Smoothing.h"
#include "dsp/modules/LfoAmplitudeModulation.h"
#include "dsp/modules/LfoSeedSequence.h"
#include "dsp/modules/ModuleSampleRate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Trigger and gate thresholds: above high is on, below low is off.
constexpr float highThreshold = 0.4f;
// Between the two a gate keeps its latched state, so a value hovering around 0.4 does not restart
// the fade.
constexpr float lowThreshold = 0.1f;

// Random wave: a logistic map kept off its fixed points 0 and 1.
constexpr double randomFactor = 4.0 * 0.999999999999999;
// The map sends 1 to 0 and 0 to itself, so without these limits the value could stick at 0 for
// good.
constexpr double randomLow = 1e-16;
constexpr double randomHigh = 0.9999999999999999;

// Semitone ratio, single precision as the rate modulation has always used it.
constexpr float semitone = 1.0594631f;

// Symmetry s and 1 - s are both divisors in recomputeSlopes, so neither may reach 0.
constexpr float minSymmetry = 0.01f;
constexpr float maxSymmetry = 0.99f;
constexpr float minFadeMs = 0.01f;
constexpr float amplitudeFloor = 1e-10f;

// The group each output belongs to, from sumOutput on.
constexpr int outputGroups[LfoModule::numOutputs] = {
    LfoModule::sumGroup,      LfoModule::sineGroup, LfoModule::randomGroup, LfoModule::squareGroup,
    LfoModule::triangleGroup, LfoModule::rampGroup, LfoModule::sineGroup,   LfoModule::sineGroup,
    LfoModule::squareGroup,   LfoModule::rampGroup, LfoModule::randomGroup};
} // namespace

LfoModule::LfoModule() : seed (LfoSeedSequence::next()) {}

void LfoModule::restartSeedSequence() noexcept
{
    LfoSeedSequence::restart();
}

int LfoModule::groupOf (int local) noexcept
{
    return local >= firstOutput && local < firstOutput + numOutputs ? outputGroups[local - firstOutput] : -1;
}

void LfoModule::prepare (double sampleRate, const double* sineTable, int blockLength, int32_t plainTriangleValue,
                         int32_t singleSineStepValue, int32_t fillRandomOutputs, int32_t additiveSymmetryValue)
{
    fs = ModuleSampleRate::clamp (sampleRate);
    blockSize = std::max (1, blockLength);
    table = sineTable;
    plainTriangle = plainTriangleValue;
    singleSineStep = singleSineStepValue;
    fillRandom = fillRandomOutputs;
    additiveSymmetry = additiveSymmetryValue;

    outputs.prepare (blockSize, OutputPort::blockConstant, OutputPort::bipolar);
    inputs.prepare (blockSize, OutputPort::bipolar);
    users.clear();
    groupUsers.fill (0);

    rateValue = 0.2f;
    syncFactor = 1.0;
    syncOn = 0;
    bpm = 120.0;
    rateScale = 1.0;
    r0 = std::max (minRate, 0.5 * static_cast<double> (rateValue) * rateScale);
    depth = 1.0f;
    symmetry = 0.5f;
    fadeMs = 1.0f;
    delayMs = 0.0f;
    waveSwitch.fill (0);
    rampPolarity = 1.0;
    anyPhaseWave = 0;
    updateCoefficients();

    // Start inside the first quarter cycle, at a point set by the seed.
    sinePhase = static_cast<float> (static_cast<double> (sineTableSize) * seed * 0.25);
    // Ramp, triangle and random all start at the seed itself, in the falling half, where the
    // square is 1.
    rampValue = seed;
    triangleValue = seed;
    randomState = seed;
    half = 0;
    squareValue = 1.0;
    heldRandom = scaledHeldRandom = 0.0;
    amplitude = depth;
    fade = 1.0f;
    gateLatch = restart = blockCounter = 0;
    smoothedSum = 0.0f;
    gateSum = rateModulation = symmetryModulation = 0.0f;
    rateModulated = symmetryModulated = 0;
    rate = r0;
    effectiveSymmetry = symmetry;
    recomputeSlopes();
    slopesPending = 0;
    dirty = 1;
    prepared = 1;
}

// The slopes need no update here: they are per second, and generateBlock works out the block's
// duration from fs each time. The running positions carry on.
void LfoModule::setSampleRate (double sampleRate) noexcept
{
    fs = ModuleSampleRate::clamp (sampleRate);
    updateCoefficients();
}

void LfoModule::reset()
{
    prepared = 0;
    outputs.reset();
    inputs.reset();
}

void LfoModule::updateCoefficients() noexcept
{
    const double samplesPerMs = fs / 1000.0;
    smoothing8ms = Smoothing::onePole (8.0, samplesPerMs);
    blockSmoothing8ms = Smoothing::onePole (8.0, samplesPerMs, blockSize);
    updateFade();
}

// At 48000 Hz with blocks of 64, a fade of 100 ms is 48 x 100 / 64 = 75 blocks, so the coefficient
// is 1 - exp(-1/75), about 0.0132. After 75 steps a fade from 0 has reached about 0.63.
void LfoModule::updateFade() noexcept
{
    const double samplesPerMs = fs / 1000.0;
    const double blocks = samplesPerMs * static_cast<double> (fadeMs) / static_cast<double> (blockSize);
    fadeCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / blocks));
    const double delay = std::floor (samplesPerMs * static_cast<double> (delayMs) / static_cast<double> (blockSize));
    // Limited before the cast, because converting a double beyond the int32_t range is undefined.
    delayBlocks = static_cast<int32_t> (std::min (delay, static_cast<double> (std::numeric_limits<int32_t>::max())));
}

// ---------------------------------------------------------------------------
// Settings

void LfoModule::setRate (float v, double q) noexcept
{
    rateValue = std::isfinite (v) ? v : 0.0f;
    syncFactor = std::isfinite (q) ? q : 1.0;
    r0 = std::max (minRate, 0.5 * static_cast<double> (rateValue) * rateScale);
    dirty = 1;
}

// While sync is on, the tempo replaces r0 in getBaseRate, so neither the rate value nor the rate
// scale counts.
void LfoModule::setSync (int32_t on, double newBpm) noexcept
{
    syncOn = on;
    bpm = std::isfinite (newBpm) ? newBpm : 120.0;
    dirty = 1;
}

void LfoModule::setDelay (float newDelayMs, float newFadeMs) noexcept
{
    delayMs = newDelayMs > 0.0f && std::isfinite (newDelayMs) ? newDelayMs : 0.0f;
    fadeMs = newFadeMs > minFadeMs && std::isfinite (newFadeMs) ? newFadeMs : minFadeMs;
    updateFade();
}

void LfoModule::setSymmetry (float s) noexcept
{
    symmetry = std::isfinite (s) ? std::clamp (s, minSymmetry, maxSymmetry) : 0.5f;
    dirty = 1;
    slopesPending = 1;
}

void LfoModule::setRateScale (float w) noexcept
{
    // Spreads the rates of instances by their seeds: w = 1 with a seed of 0.5 gives 0.9, a rate 10
    // % slower.
    rateScale = 1.0 - 0.2 * static_cast<double> (w) * seed;
    r0 = std::max (minRate, 0.5 * static_cast<double> (rateValue) * rateScale);
    dirty = 1;
}

void LfoModule::setWaveFlags (int32_t sine, int32_t triangle, int32_t rampPlus, int32_t rampMinus, int32_t square,
                              int32_t random) noexcept
{
    // A group somebody reads from stays as it is.
    if (groupUsers[sineGroup] == 0)
        waveSwitch[sineGroup] = sine != 0 ? 1 : 0;
    if (groupUsers[triangleGroup] == 0)
        waveSwitch[triangleGroup] = triangle != 0 ? 1 : 0;
    if (groupUsers[rampGroup] == 0)
    {
        waveSwitch[rampGroup] = rampPlus != 0 || rampMinus != 0 ? 1 : 0;
        if (rampPlus != 0)
            rampPolarity = 1.0;
        else if (rampMinus != 0)
            rampPolarity = -1.0;
    }
    if (groupUsers[squareGroup] == 0)
        waveSwitch[squareGroup] = square != 0 ? 1 : 0;
    if (groupUsers[randomGroup] == 0)
        waveSwitch[randomGroup] = random != 0 ? 1 : 0;
    // The sine is left out, as it has its own phase and needs no ramp walk.
    anyPhaseWave =
        waveSwitch[triangleGroup] || waveSwitch[rampGroup] || waveSwitch[squareGroup] || waveSwitch[randomGroup] ? 1
                                                                                                                 : 0;
}

bool LfoModule::isGroupOn (int group) const noexcept
{
    if (group < 0 || group >= numGroups)
        return false;
    const auto g = static_cast<size_t> (group);
    return groupUsers[g] > 0 || waveSwitch[g] != 0;
}

// Readers are checked afresh, because they come and go without anyPhaseWave being updated.
bool LfoModule::phaseWalkOn() const noexcept
{
    return anyPhaseWave != 0 || groupUsers[triangleGroup] > 0 || groupUsers[rampGroup] > 0 ||
           groupUsers[squareGroup] > 0 || groupUsers[randomGroup] > 0;
}

// The triangle value is not handed over; in the falling half it is taken from the ramp again.
void LfoModule::getState (float& phase, float& value, int32_t& halfOut, int32_t& square) const noexcept
{
    phase = sinePhase;
    value = static_cast<float> (rampValue);
    halfOut = half;
    square = static_cast<int32_t> (squareValue);
}

// ---------------------------------------------------------------------------
// Ports

int32_t LfoModule::connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                                 int32_t flag) noexcept
{
    if (local < rateInput || local > symmetryInput || source == nullptr)
        return 0;
    if (local == symmetryInput)
        dirty = 1;
    return inputs.connect (local, source, connectionId, kind, flag);
}

void LfoModule::disconnectInput (int local, int32_t connectionId) noexcept
{
    if (local < rateInput || local > symmetryInput)
        return;
    inputs.disconnect (local, connectionId);
    dirty = 1;
}

void LfoModule::setInputAmount (int32_t connectionId, int local, float amount) noexcept
{
    if (local < rateInput || local > symmetryInput)
        return;
    inputs.setAmount (local, connectionId, amount);
    if (local == symmetryInput)
        dirty = 1;
}

void LfoModule::connectTrigger (int local, const OutputPort* source, int32_t connectionId) noexcept
{
    if (local == restartInput || local == gateInput)
        inputs.connect (local, source, connectionId, 0, 0);
}

void LfoModule::disconnectTrigger (int local, int32_t connectionId) noexcept
{
    if (local != restartInput && local != gateInput)
        return;
    inputs.disconnect (local, connectionId);
    dirty = 1;
}

// Each successful call needs a matching releaseOutput, because the group count keeps the wave
// being computed. Outputs 6 and 11 both count for the sine group. The null test has to come first,
// as groupOf gives -1 for an unknown output.
OutputPort* LfoModule::getOutput (int local) noexcept
{
    auto* port = outputs.port (local);
    if (port == nullptr)
        return nullptr;
    users.take (local - firstOutput);
    ++groupUsers[static_cast<size_t> (groupOf (local))];
    return port;
}

void LfoModule::releaseOutput (int local) noexcept
{
    // A release without a take is ignored, so it cannot cancel the count of another reader in the
    // same group.
    if (!outputs.has (local) || users.users (local - firstOutput) <= 0)
        return;
    users.release (local - firstOutput);
    --groupUsers[static_cast<size_t> (groupOf (local))];
}

// ---------------------------------------------------------------------------
// Processing

double LfoModule::getBaseRate() const noexcept
{
    // At 120 bpm a factor of 0.5 gives 120 x 0.5 / 60 = 1 Hz, and one of -4 gives 120 / (60 x 4) =
    // 0.5 Hz.
    double base = r0;
    if (syncOn != 0)
        base = syncFactor >= 0.0 ? bpm * syncFactor / 60.0 : bpm / (60.0 * std::abs (syncFactor));
    // A tempo or sync factor of 0 would give a zero rate and an infinite
    // period (NaN breakpoint); hold it at the slowest rate instead.
    if (!(base >= minRate))
        base = minRate;
    else if (!std::isfinite (base))
        base = maxModulatedRate;
    return base;
}

// Falling takes 1 - s of a cycle and rising takes s. At 1 Hz with s = 0.25, down is 2.667, up is 8
// and breakpoint 0.333: the ramp falls from 1 to -1 in 0.75 s, wraps to 1 and reaches 0.333 after
// another 0.25 s, while the triangle climbs by 8 x 0.25 = 2.
void LfoModule::recomputeSlopes() noexcept
{
    inverseRate = 1.0 / rate;
    down = 2.0 * rate / (1.0 - effectiveSymmetry);
    up = 2.0 * rate / effectiveSymmetry;
    breakpoint = 1.0 - down * inverseRate * effectiveSymmetry;
}

void LfoModule::updateBlockParameters() noexcept
{
    // The level counts, not the edge: a sum held above 0.4 puts the cycle back to its start every
    // block.
    if (inputs[restartInput].sumFirstValues() > highThreshold)
    {
        sinePhase = 0.0f;
        rampValue = 1.0;
        half = 0;
        squareValue = 1.0;
        restart = 1;
    }
    gateSum = inputs[gateInput].sumFirstValues();

    rateModulation = inputs[rateInput].sumFirstValuesTimesAmount();
    symmetryModulation = inputs[symmetryInput].sumFirstValuesTimesAmount();

    if (!inputs[amInput].empty())
    {
        const float target = LfoAmplitudeModulation::read (inputs[amInput]) + depth;
        // Moves a fixed share of the remaining distance per block, so modulation does not step the
        // level; without connections depth applies at once.
        amplitude = amplitude - (amplitude - target) * blockSmoothing8ms;
        // Catches negative values too, so that modulation cannot turn the waves upside down.
        if (amplitude < amplitudeFloor)
            amplitude = 0.0f;
    }
    else
    {
        amplitude = depth;
    }

    const double base = getBaseRate();
    if (rateModulation != 0.0f)
    {
        // A modulation of 12 semitones doubles the rate. The slopes are rebuilt in every modulated
        // block, since the modulation may have moved.
        rate = std::clamp (base * static_cast<double> (std::pow (semitone, rateModulation)), minRate, maxModulatedRate);
        dirty = 1;
        rateModulated = 1;
    }
    else
    {
        // Back to the knob's rate once the modulation has returned to 0.
        if (rateModulated != 0)
            dirty = 1;
        rateModulated = 0;
        // Rate and tempo settings reach the running rate only through dirty, so a setter that
        // alters them must raise it.
        if (dirty != 0)
            rate = base;
    }

    if (symmetryModulation != 0.0f)
    {
        // With a modulation of 0.2 on a symmetry of 0.5, the sum gives 0.7 and the product 1.2 x
        // 0.5 = 0.6.
        const float s = additiveSymmetry != 0 ? symmetryModulation + symmetry : (symmetryModulation + 1.0f) * symmetry;
        effectiveSymmetry = std::isfinite (s) ? std::clamp (s, minSymmetry, maxSymmetry) : symmetry;
        dirty = 1;
        symmetryModulated = 1;
    }
    else
    {
        if (symmetryModulated != 0)
            dirty = 1;
        symmetryModulated = 0;
        effectiveSymmetry = symmetry;
    }

    if (dirty == 0)
        return;
    recomputeSlopes();
    dirty = 0;
}

void LfoModule::generateBlock() noexcept
{
    const double dt = static_cast<double> (blockSize) / fs; // s per block
    const double a = static_cast<double> (fade) * static_cast<double> (amplitude);
    double sum = 0.0; // S

    if (isGroupOn (sineGroup))
    {
        constexpr float size = static_cast<float> (sineTableSize);
        const double step = static_cast<double> (sineTableSize) * dt * rate * (singleSineStep != 0 ? 1.0 : 2.0);
        float phase = sinePhase + static_cast<float> (step);
        // Removes whole cycles at once, so a step longer than the table still lands inside: 8200
        // becomes 8.
        phase -= size * std::trunc (phase / size);
        // Rounding can leave the wrapped phase a hair outside the cycle.
        if (phase < 0.0f)
            phase += size;
        // Written as a negation so that NaN is caught as well; it must not reach the cast to int.
        if (!(phase >= 0.0f && phase < size))
            phase = 0.0f;
        sinePhase = phase;
        const int i = std::min (static_cast<int> (phase), sineTableSize - 1);
        const double f = static_cast<double> (phase) - i;
        // Interpolates between neighbours; i is at most 8191, so i + 1 reaches no further than the
        // guard point.
        const double sine = table != nullptr ? (1.0 - f) * table[i] + f * table[i + 1] : 0.0;
        const double scaled = a * sine;
        // A group that runs only because somebody reads it also counts in the sum, whatever its
        // switch says.
        sum += scaled;
        if (groupUsers[sineGroup] > 0)
        {
            outputs.fill (sineOutput, static_cast<float> (scaled));
            outputs.fill (rawSineOutput, static_cast<float> (sine));
        }
    }

    bool cycleStart = false;
    if (phaseWalkOn())
    {
        // The ramp falls in both halves; half only decides how the triangle moves and which limit
        // ends the stretch.
        rampValue -= dt * down;
        if (half == 0)
        {
            // Copied before the wrap below, so the triangle keeps its low point and climbs from
            // there in the next block.
            triangleValue = rampValue;
            if (rampValue < -1.0)
            {
                // Adding 2 keeps the overshoot, -1.02 becoming 0.98, so the period does not drift.
                rampValue += 2.0;
                half = 1;
                squareValue = 0.0;
                cycleStart = true;
                if (slopesPending != 0)
                {
                    recomputeSlopes();
                    slopesPending = 0;
                }
            }
        }
        else
        {
            triangleValue += dt * up;
            if (rampValue < breakpoint)
            {
                rampValue = 1.0 - breakpoint + rampValue;
                half = 0;
                squareValue = 1.0;
            }
        }
    }

    if (isGroupOn (rampGroup))
    {
        const double ramp = rampValue * rampPolarity;
        const double scaled = a * ramp;
        sum += scaled;
        if (groupUsers[rampGroup] > 0)
        {
            outputs.fill (rampOutput, static_cast<float> (scaled));
            outputs.fill (rawRampOutput, static_cast<float> (ramp));
        }
    }

    if (isGroupOn (squareGroup))
    {
        const double square = 2.0 * (squareValue - 0.5);
        const double scaled = a * square;
        sum += scaled;
        if (groupUsers[squareGroup] > 0)
        {
            outputs.fill (squareOutput, static_cast<float> (scaled));
            outputs.fill (rawSquareOutput, static_cast<float> (square));
        }
    }

    if (isGroupOn (randomGroup))
    {
        // The map steps every block but is sampled only once a cycle: 0.3 goes to about 0.84,
        // which would be held as 0.68.
        randomState = std::clamp (randomFactor * randomState * (1.0 - randomState), randomLow, randomHigh);
        if (cycleStart)
        {
            heldRandom = 2.0 * randomState - 1.0;
            // Scaled once when drawn, so depth and fade changes reach this wave only with its next
            // value.
            scaledHeldRandom = a * heldRandom;
        }
        sum += scaledHeldRandom;
        if (groupUsers[randomGroup] > 0 && fillRandom != 0)
        {
            outputs.fill (randomOutput, static_cast<float> (scaledHeldRandom));
            outputs.fill (rawRandomOutput, static_cast<float> (heldRandom));
        }
    }

    if (isGroupOn (triangleGroup))
    {
        const double triangle = plainTriangle != 0 ? triangleValue : (triangleValue + 0.5) * 0.8;
        const double scaled = a * triangle;
        sum += scaled;
        if (groupUsers[triangleGroup] > 0)
            outputs.fill (triangleOutput, static_cast<float> (scaled));
    }

    if (groupUsers[sumGroup] > 0)
    {
        const float target = static_cast<float> (sum);
        float z = Smoothing::flush (smoothedSum);
        // With restart set, the sum jumps to its target instead of gliding there over 8 ms.
        if (restart != 0)
            z = target;
        float* out = outputs.data (sumOutput);
        for (int n = 0; n < blockSize; ++n)
        {
            z += (target - z) * smoothing8ms;
            out[n] = z;
        }
        smoothedSum = Smoothing::flush (z);
    }

    // Fade-in, driven by the gate; the new level is used from the next block.
    const InputBus& gate = inputs[gateInput];
    bool fadeStep = false;
    if (gate.empty())
    {
        fade = 1.0f;
        blockCounter = 0;
    }
    else if (gateSum > highThreshold)
    {
        restart = 1;
        // Only the opening of the gate zeroes the fade; while the gate stays open the fade keeps
        // climbing.
        if (gateLatch == 0)
            fade = 0.0f;
        gateLatch = 1;
        fadeStep = true;
    }
    else if (gateSum < lowThreshold)
    {
        restart = 0;
        gateLatch = 0;
        // fade is left alone here, so the level holds after the gate closes and drops to 0 when it
        // opens again.
        blockCounter = 0;
    }
    else
    {
        restart = gateLatch;
        if (gateLatch != 0)
            fadeStep = true;
        else
            blockCounter = 0;
    }
    if (fadeStep)
    {
        // Stops at the maximum, as signed overflow is undefined.
        if (blockCounter < std::numeric_limits<int32_t>::max())
            ++blockCounter;
        // With delayBlocks at 3 the first step comes in the fourth block of an open gate.
        if (blockCounter > delayBlocks)
            fade = Smoothing::flush (fade + (1.0f - fade) * fadeCoefficient);
    }
}

// Parameters come first: generateBlock relies on this block's rate, slopes, amplitude and gate
// sum.
void LfoModule::processBlock() noexcept
{
    updateBlockParameters();
    generateBlock();
}
