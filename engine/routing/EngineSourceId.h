#pragma once

#include "engine/routing/OutputPortNumber.h"

#include <cstdint>

// The engine's names for route sources. Most are published outputs of a
// voice, the control section or the noise section (see outputPort); the voice
// units' outputs (5..11) are served by Synth itself and have no output port.
enum class EngineSourceId : int32_t
{
    amplifierLeft = 0,
    amplifierRight = 1,
    envelope1 = 2,
    envelope2 = 3,
    envelope3 = 4,
    vco1Audio = 5,
    vco2Audio = 6,
    vco3Audio = 7,
    vco1CycleStart = 8,
    vco2CycleStart = 9,
    vcf1Output = 10,
    vcf2Output = 11,
    keyboard = 12,
    velocity = 13,
    channelPressure = 14,
    modWheel = 15,
    expression = 16,
    pitchBend = 17,
    unused = 18,
    vco1Level = 19,
    vco2Level = 20,
    vco3Level = 21,
    fmLevel = 22,
    noise = 23,
    arpeggiator = 24,
    lfo1 = 25,
    lfo2 = 26,
    keyTracking = 27,
    vcf1EnvelopeAmount = 28,
    vcf2EnvelopeAmount = 29
};

namespace EngineSourceIds
{
static constexpr int32_t count = 30;
static constexpr int32_t noPort = -1;

// First and last id of the voice units' outputs (VCO audio, cycle start, VCF).
static constexpr int32_t firstUnitSource = 5;
static constexpr int32_t lastUnitSource = 11;

// Route keys of the unit sources. They have no output port, so they get
// keys of their own, far above every output port plus any slot offset Synth
// uses (7 x 169 and a further 169), so that their routes connect and
// disconnect exactly like those of a real port.
static constexpr int32_t unitSourceKeyBase = 4096;

constexpr int32_t toInt (EngineSourceId id) noexcept
{
    return static_cast<int32_t> (id);
}

// The OutputPortNumber of a source, or noPort.
constexpr int32_t outputPort (int32_t id) noexcept
{
    using Out = OutputPortNumber;
    using OutputPortNumbers::envelope;
    using OutputPortNumbers::envelopeScaled;
    using OutputPortNumbers::lfo;
    using OutputPortNumbers::lfoSum;
    using OutputPortNumbers::toInt;

    switch (static_cast<EngineSourceId> (id))
    {
        case EngineSourceId::amplifierLeft:
            return toInt (Out::amplifierLeft);
        case EngineSourceId::amplifierRight:
            return toInt (Out::amplifierRight);
        case EngineSourceId::envelope1:
            return envelope (0, envelopeScaled);
        case EngineSourceId::envelope2:
            return envelope (1, envelopeScaled);
        case EngineSourceId::envelope3:
            return envelope (2, envelopeScaled);
        case EngineSourceId::keyboard:
            return toInt (Out::keyboard);
        case EngineSourceId::velocity:
            return toInt (Out::velocity);
        case EngineSourceId::channelPressure:
            return toInt (Out::channelPressure);
        case EngineSourceId::modWheel:
            return toInt (Out::modWheel);
        case EngineSourceId::expression:
            return toInt (Out::expression);
        case EngineSourceId::pitchBend:
            return toInt (Out::pitchBend);
        case EngineSourceId::vco1Level:
            return toInt (Out::levelStage5);
        case EngineSourceId::vco2Level:
            return toInt (Out::levelStage0);
        case EngineSourceId::vco3Level:
            return toInt (Out::levelStage6);
        case EngineSourceId::fmLevel:
            return toInt (Out::levelStage2);
        case EngineSourceId::noise:
            return toInt (Out::noise);
        case EngineSourceId::arpeggiator:
            return toInt (Out::arpStepLevel);
        case EngineSourceId::lfo1:
            return lfo (0, lfoSum);
        case EngineSourceId::lfo2:
            return lfo (1, lfoSum);
        case EngineSourceId::keyTracking:
            return toInt (Out::keyboard1);
        case EngineSourceId::vcf1EnvelopeAmount:
            return toInt (Out::levelStage3);
        case EngineSourceId::vcf2EnvelopeAmount:
            return toInt (Out::levelStage4);
        default: // the voice units' outputs, the unused id and anything out of range
            return noPort;
    }
}

constexpr bool isUnitSource (int32_t id) noexcept
{
    return id >= firstUnitSource && id <= lastUnitSource;
}

// The base of a route's key: the output port, or the private key of a unit
// source; noPort for a source that can be routed by no means.
constexpr int32_t routeKeyBase (int32_t id) noexcept
{
    return isUnitSource (id) ? unitSourceKeyBase + (id - firstUnitSource) : outputPort (id);
}
} // namespace EngineSourceIds
