/*
 * Turns the envelope's settings and the current values of its control inputs into the levels,
 * one-pole coefficients and sample counts for a block. The variant decides how level controls
 * combine, while times scale by octaves and hold lengths shift in milliseconds. An input without
 * connections leaves its setting as it is.
 */
#include "dsp/modules/EnvelopeModulation.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

void EnvelopeModulation::update (const Inputs& inputs, const Settings& settings) noexcept
{
    const auto& sustainMods = inputs.sustain;
    const auto& attackMods = inputs.attackTime;
    const auto& decayMods = inputs.decayTime;
    const auto& releaseMods = inputs.releaseTime;
    const auto& peakMods = inputs.peak;
    const auto& holdMods = inputs.holdTime;
    const auto& afterHoldMods = inputs.afterReleaseHold;
    const auto& amountMods = inputs.amount;
    const double samplesPerMs = settings.samplesPerMs;
    const auto coefficientFor = [samplesPerMs] (double ms) { return Smoothing::onePole (ms, samplesPerMs); };

    // Unipolar sources (kind 1) swing the level both ways around 1.
    auto levelSum = [] (const InputBus& list)
    {
        // A source at 0.75 with amount 0.4 gives 1 + 0.5 * 0.4 = 1.2 if its kind is 1, and 1 + 0.3
        // = 1.3 otherwise.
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
        float u = 1.0f;
        for (const auto& c : list)
            u *= c.source->firstValue() * c.amount;
        return std::max (0.0f, u);
    };

    if (settings.variant != 0)
    {
        // The factor is clamped to 0..1 before the base is applied, so modulation can lower the
        // amount but not lift it above amountBase. One source of kind 1 at 0.25 with amount 0.5
        // gives 1 - 0.25 = 0.75 of the base.
        if (!amountMods.empty())
        {
            float s = 0.0f;
            for (const auto& c : amountMods)
            {
                const float x = c.source->firstValue();
                s += c.kind == 1 ? 2.0f * x - 1.0f : x * c.amount;
            }
            const float lastAmount = amountMods[amountMods.size() - 1].amount;
            amount = std::min (1.0f, std::max (0.0f, 1.0f + lastAmount * s)) * settings.amountBase;
        }
        else
        {
            amount = settings.amountBase;
        }

        effectivePeak = peakMods.empty()
                            ? static_cast<float> (settings.peakLevel)
                            : std::max (0.0f, levelSum (peakMods)) * static_cast<float> (settings.peakLevel);
        effectiveSustain = sustainMods.empty()
                               ? settings.sustain
                               : std::min (1.0f, std::max (0.0f, levelSum (sustainMods)) * settings.sustain);
    }
    else
    {
        if (!amountMods.empty())
        {
            float m = 1.0f;
            for (const auto& c : amountMods)
            {
                const float x = c.source->firstValue();
                // The list order matters where both sorts of flag occur: from 1, a factor of 0.5
                // followed by an added 0.2 gives 0.7, the reverse order 0.6.
                if (c.flag != 1)
                    m *= x * c.amount;
                else
                    m += c.kind == 1 ? (2.0f * x - 1.0f) * c.amount : x * c.amount;
            }
            amount = std::max (0.0f, m);
        }
        else
        {
            amount = settings.amountBase;
        }
        effectivePeak = peakMods.empty() ? static_cast<float> (settings.peakLevel)
                                         : levelProduct (peakMods) * static_cast<float> (settings.peakLevel);
        effectiveSustain = sustainMods.empty() ? settings.sustain : levelProduct (sustainMods) * settings.sustain;
    }

    // Time modulation: each unit of x a is eight octaves of time.
    auto modulatedTime = [] (double ms, double v) { return ms * std::exp2 (8.0 * v); };

    // A sum of 0.125 doubles the time and -0.125 halves it. A sum of 0 keeps the base coefficient,
    // which skips the exponential and also the lower limit.
    const float va = attackMods.sumFirstValuesTimesAmount();
    attackCoefficient = (!attackMods.empty() && va != 0.0f)
                            ? coefficientFor (std::max (minModulatedAttack, modulatedTime (settings.attackMs, va)))
                            : settings.baseAttackCoefficient;

    const float vd = decayMods.sumFirstValuesTimesAmount();
    decayCoefficient = (!decayMods.empty() && vd != 0.0f)
                           ? coefficientFor (std::max (minModulatedDecay, modulatedTime (settings.decayMs, vd)))
                           : settings.baseDecayCoefficient;

    auto holdFor = [samplesPerMs] (const InputBus& list, double ms)
    {
        // A sum of 1 adds a full second, and a negative result is held at zero length. At 48
        // samples per ms, 20 ms and a sum of 0.25 make 270 ms, or 12960 samples.
        const float v = list.sumFirstValuesTimesAmount();
        if (!list.empty() && v != 0.0f)
            return static_cast<int32_t> (std::floor (samplesPerMs * std::max (0.0, ms + 1000.0 * v)));
        return static_cast<int32_t> (std::floor (samplesPerMs * ms));
    };
    holdSamples = holdFor (holdMods, settings.holdMs);
    afterReleaseHoldSamples = holdFor (afterHoldMods, settings.afterReleaseHoldMs);

    // Release has an upper limit too: 100 ms with a sum of 1 would be 25600 ms and is held at
    // 20000.
    const float vr = releaseMods.sumFirstValuesTimesAmount();
    releaseCoefficient =
        (!releaseMods.empty() && vr != 0.0f)
            ? coefficientFor (std::min (maxModulatedRelease,
                                        std::max (minModulatedRelease, modulatedTime (settings.releaseMs, vr))))
            : settings.baseReleaseCoefficient;
}
