/*
 * Names every place a route can end and turns such an id into the engine input port it feeds.
 * inputPort does this in one constexpr switch: a level stage, amplifier, envelope or LFO is picked
 * first and then a port within it, while an id without an engine input yields noPort. keyExtra
 * gives the offset that the target contributes to the route's key, so a route needs both answers
 * for the same id. Nothing here holds state, so the calls may come in any order. Ids arrive as
 * plain integers, which makes the numbers themselves part of the interface.
 */
#pragma once

#include "engine/routing/InputPortNumber.h"

#include <cstdint>

// The engine's names for route targets. 0..22 and 61 are inputs of Synth's
// voice units; the others name engine inputs (see inputPort). Ids 4..6 and
// 8..22 have no engine input.
enum class EngineTargetId : int32_t
{
    // Inputs of the voice units.
    vcf1Audio = 0,
    vcf1Cutoff = 1,
    vcf1Resonance = 2,
    // Has an engine input although its neighbours 0..2 have none: the modulation port of the level
    // stage that takes its signal from id 37.
    vcf1EnvelopeAmount = 3,
    vcf2Audio = 4,
    vcf2Cutoff = 5,
    vcf2Resonance = 6,
    // The same arrangement for the second filter, paired with id 38.
    vcf2EnvelopeAmount = 7,
    vco1Pitch = 8,
    vco1LinearFm = 9,
    vco1Pwm = 10,
    vco1Wave = 11,
    vco1Amplitude = 12,
    vco1Sync = 13,
    vco1Trigger = 14,
    vco2Pitch = 15,
    vco2Pwm = 16,
    vco2Wave = 17,
    vco2Amplitude = 18,
    vco2Sync = 19,
    vco2Trigger = 20,
    vco3Pitch = 21,
    vco3Trigger = 22,

    // Engine inputs.
    vco1LevelSignal = 23,
    // The signal ids run VCO 1, 3, 2 while the gains 33..35 run 1, 2, 3, so neither can be derived
    // from the other by an offset: 23 + 1 is VCO 3's signal, but 33 + 1 is VCO 2's gain.
    vco3LevelSignal = 24,
    vco2LevelSignal = 25,
    fmLevelSignal = 26,
    amplifierLeftVcf1 = 27,
    amplifierLeftVcf2 = 28,
    amplifierLeftNoise = 29,
    amplifierRightVcf1 = 30,
    amplifierRightVcf2 = 31,
    amplifierRightNoise = 32,
    vco1Gain = 33,
    vco2Gain = 34,
    vco3Gain = 35,
    // Reaches the modulation port of level stage 1; no id leads to that stage's signal port.
    noiseLevel = 36,
    vcf1EnvelopeSignal = 37,
    vcf2EnvelopeSignal = 38,
    vcf1Pan = 39,
    vcf2Pan = 40,
    noisePan = 41,
    outputLevel = 42,
    lfo1Amplitude = 43,
    lfo2Amplitude = 44,
    noiseLowpass = 45,
    noiseHighpass = 46,
    fmAmount = 47,
    envelope1Amplitude = 48,
    envelope2Amplitude = 49,
    envelope3Amplitude = 50,
    lfo1Rate = 51,
    lfo2Rate = 52,
    noiseLowpassResonance = 53,
    noiseHighpassResonance = 54,
    envelope1Attack = 55,
    envelope2Attack = 56,
    envelope3Attack = 57,
    envelope1Decay = 58,
    envelope2Decay = 59,
    envelope3Decay = 60,

    // Lies apart from the other voice unit ids, so a range test on 0..22 misses it; inputPort
    // answers noPort for it.
    masterTune = 61 // the pitch input of all three oscillator units
};

namespace EngineTargetIds
{
static constexpr int32_t noPort = -1;

// Route keys into the output level (target 42) go to the same amplifier
// envelope inputs as the built-in EG1 route; a further bank of one key per
// output port keeps them apart from it.
static constexpr int32_t routeKeyBank = 169;

constexpr int32_t toInt (EngineTargetId id) noexcept
{
    return static_cast<int32_t> (id);
}

// The InputPortNumber of a target, or noPort.
constexpr int32_t inputPort (int32_t id) noexcept
{
    using In = InputPortNumber;
    using InputPortNumbers::amplifier;
    using InputPortNumbers::envelope;
    using InputPortNumbers::lfo;
    using InputPortNumbers::toInt;
    // A level stage's port, from the stage's first port.
    const auto level = [] (In stage, InputPortNumbers::LevelPort port) { return toInt (stage) + port; };

    // The enum has a fixed underlying type, so casting any int32_t is well defined, and values
    // such as -1 or 62 simply reach the default.
    switch (static_cast<EngineTargetId> (id))
    {
        case EngineTargetId::vcf1EnvelopeAmount:
            return level (In::levelStage3, InputPortNumbers::levelModulation);
        case EngineTargetId::vcf2EnvelopeAmount:
            return level (In::levelStage4, InputPortNumbers::levelModulation);
        // Stage numbers don't follow VCO numbers: VCO 1, 2 and 3 use stages 5, 0 and 6.
        // EngineSourceIds::outputPort reads the VCO levels from the same stages, so a change here
        // must be made there too, or a level would be read from a stage its signal no longer
        // enters.
        case EngineTargetId::vco1LevelSignal:
            return level (In::levelStage5, InputPortNumbers::levelSignal);
        case EngineTargetId::vco3LevelSignal:
            return level (In::levelStage6, InputPortNumbers::levelSignal);
        case EngineTargetId::vco2LevelSignal:
            return level (In::levelStage0, InputPortNumbers::levelSignal);
        case EngineTargetId::fmLevelSignal:
            return level (In::levelStage2, InputPortNumbers::levelSignal);
        // The first argument is the side, 0 left and 1 right. A target covers one side, so feeding
        // a filter to both takes two routes, here ids 27 and 30.
        case EngineTargetId::amplifierLeftVcf1:
            return amplifier (0, InputPortNumbers::amplifierVcf1);
        case EngineTargetId::amplifierLeftVcf2:
            return amplifier (0, InputPortNumbers::amplifierVcf2);
        case EngineTargetId::amplifierLeftNoise:
            return amplifier (0, InputPortNumbers::amplifierNoise);
        case EngineTargetId::amplifierRightVcf1:
            return amplifier (1, InputPortNumbers::amplifierVcf1);
        case EngineTargetId::amplifierRightVcf2:
            return amplifier (1, InputPortNumbers::amplifierVcf2);
        case EngineTargetId::amplifierRightNoise:
            return amplifier (1, InputPortNumbers::amplifierNoise);
        case EngineTargetId::vco1Gain:
            return level (In::levelStage5, InputPortNumbers::levelModulation);
        case EngineTargetId::vco2Gain:
            return level (In::levelStage0, InputPortNumbers::levelModulation);
        case EngineTargetId::vco3Gain:
            return level (In::levelStage6, InputPortNumbers::levelModulation);
        case EngineTargetId::noiseLevel:
            return level (In::levelStage1, InputPortNumbers::levelModulation);
        case EngineTargetId::vcf1EnvelopeSignal:
            return level (In::levelStage3, InputPortNumbers::levelSignal);
        case EngineTargetId::vcf2EnvelopeSignal:
            return level (In::levelStage4, InputPortNumbers::levelSignal);
        case EngineTargetId::vcf1Pan:
            return toInt (In::fanOutGain0);
        case EngineTargetId::vcf2Pan:
            return toInt (In::fanOutGain1);
        case EngineTargetId::noisePan:
            return toInt (In::fanOutGain2);
        case EngineTargetId::outputLevel:
            return toInt (In::fanOutEnvelope);
        case EngineTargetId::lfo1Amplitude:
            return lfo (0, InputPortNumbers::lfoAmplitude);
        case EngineTargetId::lfo2Amplitude:
            return lfo (1, InputPortNumbers::lfoAmplitude);
        case EngineTargetId::noiseLowpass:
            return toInt (In::noiseLowpassCutoff);
        case EngineTargetId::noiseHighpass:
            return toInt (In::noiseHighpassCutoff);
        case EngineTargetId::fmAmount:
            return level (In::levelStage2, InputPortNumbers::levelModulation);
        // Envelope and LFO indices count from 0, one below the number in the name.
        case EngineTargetId::envelope1Amplitude:
            return envelope (0, InputPortNumbers::envelopeAmount);
        case EngineTargetId::envelope2Amplitude:
            return envelope (1, InputPortNumbers::envelopeAmount);
        case EngineTargetId::envelope3Amplitude:
            return envelope (2, InputPortNumbers::envelopeAmount);
        case EngineTargetId::lfo1Rate:
            return lfo (0, InputPortNumbers::lfoRate);
        case EngineTargetId::lfo2Rate:
            return lfo (1, InputPortNumbers::lfoRate);
        case EngineTargetId::noiseLowpassResonance:
            return toInt (In::noiseLowpassResonance);
        case EngineTargetId::noiseHighpassResonance:
            return toInt (In::noiseHighpassResonance);
        case EngineTargetId::envelope1Attack:
            return envelope (0, InputPortNumbers::envelopeAttackTime);
        case EngineTargetId::envelope2Attack:
            return envelope (1, InputPortNumbers::envelopeAttackTime);
        case EngineTargetId::envelope3Attack:
            return envelope (2, InputPortNumbers::envelopeAttackTime);
        case EngineTargetId::envelope1Decay:
            return envelope (0, InputPortNumbers::envelopeDecayTime);
        case EngineTargetId::envelope2Decay:
            return envelope (1, InputPortNumbers::envelopeDecayTime);
        case EngineTargetId::envelope3Decay:
            return envelope (2, InputPortNumbers::envelopeDecayTime);
        // Ids that end here are 0..2, 4..6, 8..22 and 61.
        default: // inputs of the voice units without an engine input, and anything out of range
            return noPort;
    }
}

// What the target adds to a route's key.
constexpr int32_t keyExtra (int32_t id) noexcept
{
    // For example, unit source 5 has key base 4096, which becomes 4096 + 169 = 4265 for this
    // target. That stays clear of the highest unit source base, 4102.
    return id == toInt (EngineTargetId::outputLevel) ? routeKeyBank : 0;
}
} // namespace EngineTargetIds
