/*
 * Maps each fixed parameter to the group whose engine action has to run when it changes.
 * dispatchGroupOf gives the main group and secondaryDispatchGroupOf adds one that also depends on
 * the parameter; none from either means there is nothing to apply on that side. Groups for which
 * isMirrorOnlyGroup holds need no action, as their value is read straight from the mirror. The
 * functions are constexpr and keep no state, so they can be called from any thread or at compile
 * time.
 */
#pragma once

#include "processor/FixedParameterTable.h"

// The groups in which fixed parameters reach the engine: one action per group
// reads all its members' mirrors, so any member's change re-applies the whole
// group. Listed in the order the audio thread applies them at block start.
enum class DispatchGroup : int
{
    // Values start at 0 and run without gaps, so a group can index an array of numDispatchGroups
    // entries.
    bypass,
    eg1,
    eg2,
    eg3,
    vco1Range,
    vco1Gain,
    vco1Tune,
    vco1Width,
    vco1Wave,
    vco1ToF1,
    vco1ToF2,
    vco1Fm,
    vco2Range,
    vco2Gain,
    vco2Tune,
    vco2Width,
    vco2Wave,
    vco2Trig,
    vco2KeyOff,
    vco2ToF1,
    vco2ToF2,
    vco3Shape,
    vco3Gain,
    vco3Tune,
    vco3Trig,
    vco3ToF1,
    vco3ToF2,
    vcf1,
    vcf2,
    noise,
    vcaOut,
    arp,
    // Apart from arp, so editing a step does not re-apply the rate, mode and hold settings.
    arpSteps,
    lfo1,
    lfo2,
    glide,
    playingMode,
    voiceDetune,
    masterTune,
    pbRange,
    plate,
    oversampling,
    // 42 with the groups above, oversampling being 41. A new group goes before this one, at the
    // place where it has to be applied.
    count,
    // Marks a parameter without a group; test for it before using the value as an index.
    none = -1
};

static constexpr int numDispatchGroups = static_cast<int> (DispatchGroup::count);

// Groups that only keep the mirror: the audio thread reads it directly.
constexpr bool isMirrorOnlyGroup (DispatchGroup g) noexcept
{
    // BlockPath::isBypassed, for one, asks the mirror itself, so a bypass change needs no engine
    // call.
    return g == DispatchGroup::bypass || g == DispatchGroup::vcaOut || g == DispatchGroup::oversampling;
}

constexpr DispatchGroup dispatchGroupOf (FixedParameter p) noexcept
{
    using P = FixedParameter;
    using G = DispatchGroup;
    // There is no default label, so a compiler that warns about unhandled enumerators points to a
    // new parameter that lacks a case. Without one it would end at the none below and its changes
    // would reach no group.
    switch (p)
    {
        case P::infoDump:
            return G::none;
        case P::bypass:
            return G::bypass;
        case P::eg1Attack:
        case P::eg1Decay:
        case P::eg1Sustain:
        case P::eg1Release:
            return G::eg1;
        case P::eg2Attack:
        case P::eg2Decay:
        case P::eg2Sustain:
        case P::eg2Release:
            return G::eg2;
        case P::eg3Attack:
        case P::eg3Decay:
        case P::eg3Sustain:
        case P::eg3Release:
            return G::eg3;
        case P::vco1Range:
            return G::vco1Range;
        case P::vco1Gain:
            return G::vco1Gain;
        case P::vco1Tune:
            return G::vco1Tune;
        case P::vco1Width:
            return G::vco1Width;
        case P::vco1Wave:
            return G::vco1Wave;
        case P::vco1ToF1:
            return G::vco1ToF1;
        case P::vco1ToF2:
            return G::vco1ToF2;
        // Mode and amount go together: moving vco1FmAmt also re-applies the FM mode.
        case P::vco1Fm:
        case P::vco1FmAmt:
            return G::vco1Fm;
        case P::vco2Range:
            return G::vco2Range;
        case P::vco2Gain:
            return G::vco2Gain;
        case P::vco2Tune:
            return G::vco2Tune;
        case P::vco2Width:
            return G::vco2Width;
        case P::vco2Wave:
            return G::vco2Wave;
        case P::vco2TrigSw:
        case P::vco2SyncSw:
            return G::vco2Trig;
        case P::vco2KeyOffSw:
            return G::vco2KeyOff;
        case P::vco2ToF1:
            return G::vco2ToF1;
        case P::vco2ToF2:
            return G::vco2ToF2;
        // VCO3's range shares the shape group, whereas VCO1 and VCO2 have range groups of their
        // own.
        case P::vco3Range:
        case P::vco3Shape:
            return G::vco3Shape;
        case P::vco3Gain:
            return G::vco3Gain;
        case P::vco3TrigSw:
            return G::vco3Trig;
        case P::vco3Tune:
            return G::vco3Tune;
        case P::vco3ToF1:
            return G::vco3ToF1;
        case P::vco3ToF2:
            return G::vco3ToF2;
        // A sweep of vcf1Freq re-applies all seven members, type and resonance included.
        case P::vcf1Type:
        case P::vcf1Freq:
        case P::vcf1Res:
        case P::vcf1KeyB:
        case P::vcf1Eg2Amt:
        case P::vcf1ToF2Mode:
        case P::vcf1Pan:
            return G::vcf1;
        case P::vcf2Type:
        case P::vcf2Freq:
        case P::vcf2Res:
        case P::vcf2KeyB:
        case P::vcf2Eg2Amt:
        case P::vcf2Pan:
            return G::vcf2;
        case P::noiseType:
        case P::noiseHpf:
        case P::noiseHpfRes:
        case P::noiseLpf:
        case P::noiseLpfRes:
        case P::noiseLevel:
        case P::noisePan:
            return G::noise;
        case P::vcaOut:
            return G::vcaOut;
        case P::arpRate:
        case P::arpOn:
        case P::arpKeyHold:
        case P::arpHoldMode:
        case P::arpRange:
        case P::arpBpm:
        case P::arpMode:
            return G::arp;
        case P::arpLastStep:
        case P::arpStep1:
        case P::arpStep2:
        case P::arpStep3:
        case P::arpStep4:
        case P::arpStep5:
            return G::arpSteps;
        case P::lfo1Wave:
        case P::lfo1Rate:
        case P::lfo1Delay:
        case P::lfo1Depth:
        case P::lfo1Bpm:
        case P::lfo1Trig:
            return G::lfo1;
        case P::lfo2Wave:
        case P::lfo2Rate:
        case P::lfo2Delay:
        case P::lfo2Depth:
        case P::lfo2Bpm:
        case P::lfo2Trig:
        case P::lfo2Mono:
            return G::lfo2;
        case P::glideType:
        case P::glideTime:
        case P::glideCurve:
            return G::glide;
        case P::playingMode:
        // Unison has no group of its own; changing it re-applies the playing mode as well.
        case P::unison:
            return G::playingMode;
        case P::voiceDetune:
            return G::voiceDetune;
        case P::masterTune:
            return G::masterTune;
        case P::pbRange:
            return G::pbRange;
        case P::plate:
            return G::plate;
        case P::oversampling:
            return G::oversampling;
        // Not parameters; they are listed to keep the switch complete without a default label.
        case P::count:
        case P::none:
            break;
    }
    return G::none;
}

// A second group a parameter also re-applies. VCO2's key sync reads
// "Playing Mode", so a mode change must re-evaluate it too, or a patch sounds
// different before and after a project reload.
constexpr DispatchGroup secondaryDispatchGroupOf (FixedParameter p) noexcept
{
    // Unison shares playingMode's main group but does not trigger this second one. In group order
    // vco2Trig (17) comes before playingMode (36), so VCO2's trigger settings are applied ahead of
    // the mode.
    return p == FixedParameter::playingMode ? DispatchGroup::vco2Trig : DispatchGroup::none;
}
