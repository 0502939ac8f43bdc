/*
 * Translates a matrix route's source and target from the Synth's index spaces into engine ids,
 * then tells how the engine should treat that route. Two constant tables, indexed by the matrix
 * enums, do the translation. The amount scale and the route kind are then chosen from the engine
 * id, not from the matrix index, so callers translate first and pass the result on. Everything
 * here is constant data and pure functions, with no shared state and no required order beyond
 * that.
 */
#include "engine/routing/ModRouteMap.h"

#include "engine/routing/EngineSourceId.h"
#include "engine/routing/EngineTargetId.h"

#include <array>
#include <cstddef>

namespace
{
// Shortens the table rows and, being constexpr, can also serve in the case labels below. The
// result is a plain int32_t, so the compiler will not notice a target id placed in the source
// table or the reverse.
constexpr int32_t id (EngineSourceId source) noexcept
{
    return EngineSourceIds::toInt (source);
}

constexpr int32_t id (EngineTargetId target) noexcept
{
    return EngineTargetIds::toInt (target);
}

// The position of a row is its ModSourceId, so rows must keep the enum's order; the trailing
// comments name the enumerator. Velocity is enumerator 4 and therefore the fifth row. A row too
// many fails to compile, but a missing last row would silently become 0 instead of noId.
constexpr std::array<int32_t, ModRouteMap::numSources> engineSources{
    ModRouteMap::noId,                    // none
    id (EngineSourceId::envelope1),       // eg1
    id (EngineSourceId::envelope2),       // eg2
    id (EngineSourceId::envelope3),       // eg3
    id (EngineSourceId::velocity),        // velocity
    id (EngineSourceId::channelPressure), // aftertouch
    id (EngineSourceId::keyboard),        // keyboard
    id (EngineSourceId::modWheel),        // modWheel
    id (EngineSourceId::expression),      // engineSource16
    id (EngineSourceId::pitchBend),       // pitchBend
    id (EngineSourceId::vco1Audio),       // vco1Audio
    id (EngineSourceId::vco2Audio),       // vco2Audio
    id (EngineSourceId::vco3Audio),       // vco3Audio
    id (EngineSourceId::noise),           // engineSource23
    id (EngineSourceId::lfo1),            // lfo1
    id (EngineSourceId::arpeggiator),     // arpeggiator
    id (EngineSourceId::lfo2),            // lfo2
};

// Ordered by ModTargetId in the same way, from none at 0 to masterTune at 43. A target added in
// the middle of the enum needs its row at the same place, otherwise all later targets shift by
// one.
constexpr std::array<int32_t, ModRouteMap::numTargets> engineTargets{
    ModRouteMap::noId,                           // none
    id (EngineTargetId::vco1Pitch),              // vco1Tune
    id (EngineTargetId::vco1Pwm),                // vco1Pwm
    id (EngineTargetId::vco1Wave),               // vco1Wave
    id (EngineTargetId::vco1Gain),               // vco1Gain
    id (EngineTargetId::vco2Pitch),              // vco2Tune
    id (EngineTargetId::vco2Pwm),                // vco2Pwm
    id (EngineTargetId::vco2Wave),               // vco2Wave
    id (EngineTargetId::vco2Gain),               // vco2Gain
    id (EngineTargetId::vco3Gain),               // vco3Gain
    id (EngineTargetId::noiseLevel),             // noiseLevel
    id (EngineTargetId::vcf1Cutoff),             // vcf1Freq
    id (EngineTargetId::vcf1Resonance),          // vcf1Res
    id (EngineTargetId::vcf2Cutoff),             // vcf2Freq
    id (EngineTargetId::vcf2Resonance),          // vcf2Res
    id (EngineTargetId::vco1LinearFm),           // vco1TuneLinear
    id (EngineTargetId::vcf1Pan),                // vcf1Pan
    id (EngineTargetId::vcf2Pan),                // vcf2Pan
    id (EngineTargetId::noisePan),               // noisePan
    id (EngineTargetId::outputLevel),            // vcaOut
    id (EngineTargetId::vco1Amplitude),          // vco1Am
    id (EngineTargetId::vco2Amplitude),          // vco2Am
    id (EngineTargetId::lfo1Amplitude),          // lfo1Am
    id (EngineTargetId::lfo2Amplitude),          // lfo2Am
    id (EngineTargetId::noiseLowpass),           // noiseLpf
    id (EngineTargetId::noiseHighpass),          // noiseHpf
    id (EngineTargetId::fmAmount),               // fmAmount
    id (EngineTargetId::envelope1Amplitude),     // eg1Am
    id (EngineTargetId::envelope2Amplitude),     // eg2Am
    id (EngineTargetId::envelope3Amplitude),     // eg3Am
    id (EngineTargetId::vcf1EnvelopeAmount),     // vcf1EgAmount
    id (EngineTargetId::vcf2EnvelopeAmount),     // vcf2EgAmount
    id (EngineTargetId::lfo1Rate),               // lfo1Rate
    id (EngineTargetId::lfo2Rate),               // lfo2Rate
    id (EngineTargetId::noiseHighpassResonance), // noiseHpRes
    id (EngineTargetId::noiseLowpassResonance),  // noiseLpRes
    id (EngineTargetId::envelope1Attack),        // eg1Attack
    id (EngineTargetId::envelope2Attack),        // eg2Attack
    id (EngineTargetId::envelope3Attack),        // eg3Attack
    id (EngineTargetId::vco3Pitch),              // vco3Tune
    id (EngineTargetId::envelope1Decay),         // eg1Decay
    id (EngineTargetId::envelope2Decay),         // eg2Decay
    id (EngineTargetId::envelope3Decay),         // eg3Decay
    id (EngineTargetId::masterTune),             // masterTune
};
} // namespace

int32_t ModRouteMap::engineSourceOf (int sourceId) noexcept
{
    // The range test comes before the cast, because a negative id turned into size_t would become
    // a huge index. ModSourceId::none is in range and gets noId from its own row.
    return sourceId >= 0 && sourceId < numSources ? engineSources[static_cast<std::size_t> (sourceId)] : noId;
}

int32_t ModRouteMap::engineTargetOf (int targetId) noexcept
{
    return targetId >= 0 && targetId < numTargets ? engineTargets[static_cast<std::size_t> (targetId)] : noId;
}

// Expects an id returned by engineTargetOf; a ModTargetId value passed here would be compared with
// the wrong numbers. The amount is multiplied but not clamped, so its sign and any excess beyond 1
// survive.
double ModRouteMap::scaleModulationAmount (int32_t engineTarget, double amount) noexcept
{
    switch (engineTarget)
    {
        case id (EngineTargetId::vcf1Cutoff):
        case id (EngineTargetId::vcf2Cutoff):
        case id (EngineTargetId::noiseLowpass):
        case id (EngineTargetId::noiseHighpass):
            // An amount of 0.5 becomes 48 semitones of cutoff.
            return amount * envelopeScale;
        case id (EngineTargetId::vco1Pitch):
        case id (EngineTargetId::vco2Pitch):
        case id (EngineTargetId::vco3Pitch):
        case id (EngineTargetId::lfo1Rate):
        case id (EngineTargetId::lfo2Rate):
        case id (EngineTargetId::masterTune):
            // An amount of 0.25 becomes 12 semitones, one octave. The LFO rates share the pitch
            // scale.
            return amount * keyboardScale;
        case id (EngineTargetId::vco1Pwm):
        case id (EngineTargetId::vco2Pwm):
            return amount * 0.5;
        default:
            // Levels, pans, resonances, envelope times and the like keep their amount, and so does
            // noId.
            return amount;
    }
}

// Works on the engine's source id, so keyTracking has a kind here although no row of the source
// table leads to it.
int32_t ModRouteMap::routeKind (int32_t engineSource) noexcept
{
    switch (engineSource)
    {
        case id (EngineSourceId::envelope1):
        case id (EngineSourceId::envelope2):
        case id (EngineSourceId::envelope3):
        case id (EngineSourceId::velocity):
        case id (EngineSourceId::channelPressure):
        case id (EngineSourceId::modWheel):
        case id (EngineSourceId::expression):
        case id (EngineSourceId::arpeggiator):
            return unipolarKind;
        case id (EngineSourceId::vco1Audio):
        case id (EngineSourceId::keyboard):
        case id (EngineSourceId::pitchBend):
        case id (EngineSourceId::noise):
        case id (EngineSourceId::lfo1):
        case id (EngineSourceId::lfo2):
        case id (EngineSourceId::keyTracking):
            return bipolarKind;
        default:
            // VCO2 and VCO3 audio end here while VCO1 audio is bipolar above; noId ends here too.
            return otherKind;
    }
}
