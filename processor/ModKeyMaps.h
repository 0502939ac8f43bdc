#pragma once

#include "engine/routing/ModMatrixIds.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The maps from positions in Consts::modSourceNames / Consts::modTargetNames
// into the Synth's index spaces. The positions are what the saved state and
// the editor talk in; the ids are what the voice layer understands.

static constexpr int numModSourceKeys = 13;
static constexpr int numModTargetKeys = 44;

// Source index (position in Consts::modSourceNames) -> ModSourceId.
static constexpr std::array<ModSourceId, numModSourceKeys> modSourceIdBySourceIndex{
    ModSourceId::none,      ModSourceId::eg1,       ModSourceId::eg2,         ModSourceId::eg3,
    ModSourceId::velocity,  ModSourceId::modWheel,  ModSourceId::aftertouch,  ModSourceId::keyboard,
    ModSourceId::vco2Audio, ModSourceId::vco3Audio, ModSourceId::arpeggiator, ModSourceId::lfo1,
    ModSourceId::lfo2,
};

// Target index (position in Consts::modTargetNames) -> ModTargetId.
static constexpr std::array<ModTargetId, numModTargetKeys> modTargetIdByTargetIndex{
    ModTargetId::none,      ModTargetId::vco1Tune,     ModTargetId::vco1TuneLinear, ModTargetId::vco1Gain,
    ModTargetId::vco1Wave,  ModTargetId::vco1Pwm,      ModTargetId::vco1Am,         ModTargetId::vco2Tune,
    ModTargetId::vco2Gain,  ModTargetId::vco2Wave,     ModTargetId::vco2Pwm,        ModTargetId::vco2Am,
    ModTargetId::vco3Gain,  ModTargetId::noiseLevel,   ModTargetId::noiseHpf,       ModTargetId::noiseLpf,
    ModTargetId::noisePan,  ModTargetId::vcaOut,       ModTargetId::vcf1Freq,       ModTargetId::vcf1Res,
    ModTargetId::vcf1Pan,   ModTargetId::vcf1EgAmount, ModTargetId::vcf2Freq,       ModTargetId::vcf2Res,
    ModTargetId::vcf2Pan,   ModTargetId::vcf2EgAmount, ModTargetId::fmAmount,       ModTargetId::lfo2Am,
    ModTargetId::lfo1Am,    ModTargetId::eg1Am,        ModTargetId::eg2Am,          ModTargetId::eg3Am,
    ModTargetId::lfo1Rate,  ModTargetId::lfo2Rate,     ModTargetId::noiseHpRes,     ModTargetId::noiseLpRes,
    ModTargetId::eg1Attack, ModTargetId::eg2Attack,    ModTargetId::eg3Attack,      ModTargetId::vco3Tune,
    ModTargetId::eg1Decay,  ModTargetId::eg2Decay,     ModTargetId::eg3Decay,       ModTargetId::masterTune,
};

// Inverse maps: the key position of an id, -1 for ids that have no processor key.
constexpr int sourceIndexOf (ModSourceId id) noexcept
{
    for (int i = 0; i < numModSourceKeys; ++i)
        if (modSourceIdBySourceIndex[(size_t)i] == id)
            return i;
    return -1;
}

constexpr int targetIndexOf (ModTargetId id) noexcept
{
    for (int i = 0; i < numModTargetKeys; ++i)
        if (modTargetIdByTargetIndex[(size_t)i] == id)
            return i;
    return -1;
}
