#pragma once

#include "dsp/modules/InputBus.h"

#include <cstdint>

// What the envelope's control inputs make of its settings, read once per
// block: the amount, the peak and sustain levels, the stage coefficients and
// the hold lengths. Audio thread.
struct EnvelopeModulation
{
    // The settings the modulation starts from.
    struct Settings
    {
        int32_t variant; // 1: levels add around 1; 0: they multiply
        float sustain;
        float attackMs, decayMs, releaseMs;
        double samplesPerMs; // includes the voice's time scale
        float baseAttackCoefficient, baseDecayCoefficient, baseReleaseCoefficient;
        double peakLevel;
        float amountBase;
        double holdMs, afterReleaseHoldMs;
    };

    // The envelope's control lists.
    struct Inputs
    {
        const InputBus& sustain;
        const InputBus& attackTime;
        const InputBus& decayTime;
        const InputBus& releaseTime;
        const InputBus& peak;
        const InputBus& holdTime;
        const InputBus& afterReleaseHold;
        const InputBus& amount;
    };

    // Modulated-time limits, ms.
    static constexpr double minModulatedAttack = 0.1;
    static constexpr double minModulatedDecay = 0.3;
    static constexpr double minModulatedRelease = 0.3;
    static constexpr double maxModulatedRelease = 20000.0;

    void update (const Inputs& inputs, const Settings& settings) noexcept;

    float amount = 1.0f, effectivePeak = 1.0f, effectiveSustain = 0.0f;
    float attackCoefficient = 1.0f, decayCoefficient = 1.0f, releaseCoefficient = 1.0f;
    int32_t holdSamples = 0, afterReleaseHoldSamples = 0;
};
