#include "processor/ParameterDispatch.h"

#include "processor/Consts.h"
#include "processor/ParameterTexts.h"

#include <cmath>
#include <cstring>

namespace
{
// Equal bit patterns: a NaN from a host counts as unchanged.
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// The settings every oscillator takes the same way. VCO3 has no range, width
// or wave group of its own: its shape group sets those.
enum OscillatorSetting
{
    range,
    gain,
    tune,
    width,
    wave,
    toF1,
    toF2,
    numOscillatorSettings
};

struct OscillatorGroups
{
    std::array<DispatchGroup, numOscillatorSettings> groups;
    std::array<FixedParameter, numOscillatorSettings> parameters;
};

using G = DispatchGroup;
using P = FixedParameter;
// clang-format off
constexpr std::array<OscillatorGroups, Synth::numOscillators> oscillatorGroups{{
    {{G::vco1Range, G::vco1Gain, G::vco1Tune, G::vco1Width, G::vco1Wave, G::vco1ToF1, G::vco1ToF2},
     {P::vco1Range, P::vco1Gain, P::vco1Tune, P::vco1Width, P::vco1Wave, P::vco1ToF1, P::vco1ToF2}},
    {{G::vco2Range, G::vco2Gain, G::vco2Tune, G::vco2Width, G::vco2Wave, G::vco2ToF1, G::vco2ToF2},
     {P::vco2Range, P::vco2Gain, P::vco2Tune, P::vco2Width, P::vco2Wave, P::vco2ToF1, P::vco2ToF2}},
    {{G::none,      G::vco3Gain, G::vco3Tune, G::none,      G::none,     G::vco3ToF1, G::vco3ToF2},
     {P::none,      P::vco3Gain, P::vco3Tune, P::none,      P::none,     P::vco3ToF1, P::vco3ToF2}},
}};
// clang-format on

// The Synth's switches 0..5 send VCO1, VCO2, VCO3 to filter 1 and filter 2
// in turn; 6 is the serial route from filter 1 into filter 2.
constexpr int routingSwitchOf (int oscillator, OscillatorSetting setting) noexcept
{
    return 2 * oscillator + (setting == toF2 ? 1 : 0);
}
constexpr int serialRoutingSwitch = 6;
} // namespace

ParameterDispatch::ParameterDispatch (Synth& synthToUse, DSPUnit& plate, ParameterValueMirror& mirror,
                                      const ParameterIndex& parameterIndex, ModMatrixState& matrix, Flags flagsToUse)
    : synth (synthToUse), plateUnit (plate), parameterValueMirror (mirror), parameters (parameterIndex),
      modMatrix (matrix), flags (flagsToUse)
{
    for (auto& flag : parameterEnabled)
        flag.store (true);
    semitoneRatio = std::pow (2.0, 1.0 / 12.0);

    for (int i = 0; i < ParameterIndex::numParameters; ++i)
    {
        const float value = parameters.valueAt (i).load();
        seenValues[(size_t)i].store (value);
        // From here on only real changes write the mirror: it starts on the
        // tree's values (clamped, snapped), every knob switched on.
        if (i < numFixedParameters)
            parameterValueMirror.set (static_cast<FixedParameter> (i), value);
    }
}

//==============================================================================
void ParameterDispatch::parameterChanged (const juce::String& parameterId, float newValue)
{
    const int index = parameters.indexOf (parameterId);
    if (index < 0)
        return;

    // The editor re-sends "VCA OUT" with its mirror, which holds 0 dB while the
    // knob is off: the parameter's own value is the tree's.
    if (index == (int)FixedParameter::vcaOut)
        newValue = parameters.valueAt (index).load();

    // Only a real change marks the preset modified, not a value already seen
    // (the editor's re-send of "VCA OUT").
    const float previous = seenValues[(size_t)index].exchange (newValue);
    if (previous != newValue && flags.touchesWatched.load (std::memory_order_acquire))
        flags.parameterTouched.store (true, std::memory_order_release);

    if (index >= numFixedParameters)
    {
        pendingParameters.markAmount (index - numFixedParameters);
        return;
    }

    const auto p = static_cast<FixedParameter> (index);
    const auto group = dispatchGroupOf (p);
    if (group == DispatchGroup::none)
        return; // InfoDump

    if (p == FixedParameter::vcaOut)
        publishVcaOut();
    else
        parameterValueMirror.set (p, newValue);

    if (p == FixedParameter::oversampling)
        flags.needsReprepare.store (true, std::memory_order_release);

    markForDispatch (p);
}

void ParameterDispatch::markForDispatch (FixedParameter p) noexcept
{
    const auto group = dispatchGroupOf (p);
    if (!isMirrorOnlyGroup (group))
        pendingParameters.markGroup (group);
    pendingParameters.markGroup (secondaryDispatchGroupOf (p));
}

void ParameterDispatch::publishVcaOut() noexcept
{
    // While off the level is unity; switched back on it returns to the
    // parameter's own value (the tree's, not the 0 dB the mirror held).
    // The host's thread (after a change) and the editor's (after a switch)
    // both write this slot from the two sources. Each re-reads them after its
    // store and stores again if either moved, so the slot ends on the latest
    // pair in any interleaving; sequentially consistent, so a source changed
    // before the other side's store is seen. A retry means the other side has
    // just changed a source: lock-free.
    auto& tree = parameters.valueOf (FixedParameter::vcaOut);
    auto& enabled = parameterEnabled[(size_t)switchableKnobIndex (FixedParameter::vcaOut)];
    auto& slot = parameterValueMirror[FixedParameter::vcaOut];
    for (;;)
    {
        const float value = tree.load();
        const bool on = enabled.load();
        slot.store (on ? value : 0.0f);
        if (sameBits (tree.load(), value) && enabled.load() == on)
            return;
    }
}

void ParameterDispatch::applyPendingParameters() noexcept
{
    for (int g = 0; g < numDispatchGroups; ++g)
    {
        const auto group = static_cast<DispatchGroup> (g);
        if (!isMirrorOnlyGroup (group) && pendingParameters.takeGroup (group))
            applyGroup (group);
    }

    for (int a = 0; a < ParameterIndex::numAmountParameters; ++a)
        if (pendingParameters.takeAmount (a))
            modMatrix.applyAmount (a);
}

float ParameterDispatch::amountTaper (float x) noexcept
{
    if (x <= 0.7f)
    {
        const float t = juce::jlimit (0.0f, 1.0f, x / 0.7f);
        return 0.2f * std::pow (t, 1.5f);
    }
    const double t = juce::jlimit (0.0, 1.0, ((double)x - 0.7) / 0.3);
    return (float)((double)0.2f + (double)0.8f * t * t);
}

//==============================================================================
bool ParameterDispatch::applyOscillatorGroup (DispatchGroup group) noexcept
{
    if (group == DispatchGroup::none)
        return false; // marks the table's missing VCO3 settings
    for (int o = 0; o < Synth::numOscillators; ++o)
    {
        const auto& row = oscillatorGroups[(size_t)o];
        for (int s = 0; s < numOscillatorSettings; ++s)
        {
            if (row.groups[(size_t)s] != group)
                continue;
            const auto setting = static_cast<OscillatorSetting> (s);
            const float value = engineValue (row.parameters[(size_t)s]);
            switch (setting)
            {
                case range:
                    synth.setOscillatorRange (o, (int)(value + 1.0));
                    break;
                case gain:
                    synth.setOscillatorGain (o, value);
                    synth.setOscillatorEnabled (o, value > -40.0f);
                    break;
                case tune:
                    synth.setOscillatorTune (o, std::pow (semitoneRatio, (double)value));
                    break;
                case width:
                    synth.setOscillatorWidth (o, value);
                    break;
                case wave:
                    synth.setOscillatorWave (o, value);
                    break;
                case toF1:
                case toF2:
                    synth.setRoutingSwitch (routingSwitchOf (o, setting), (int)value != 0);
                    break;
                case numOscillatorSettings:
                    break;
            }
            return true;
        }
    }
    return false;
}

void ParameterDispatch::applyGroup (DispatchGroup group) noexcept
{
    // Audio thread only, before the block renders. Every value comes from the
    // tree (clamped, finite) or is the knob's off value.
    if (applyOscillatorGroup (group))
        return;

    const auto v = [this] (P p) { return engineValue (p); };
    const auto i = [this] (P p) { return (int)engineValue (p); }; // truncates toward zero
    const auto on = [this] (P p) { return engineValue (p) != 0.0f; };
    auto& engine = synth.getEngine();

    const auto envelope = [&] (int e, P attack, P decay, P sustain, P release)
    { synth.setEnvelope (e, v (attack) / 1.2, v (decay) / 1.62, v (sustain), v (release) / 1.62); };
    const auto filter = [&] (int f, P type, P freq, P res, P keyB, P eg2, P pan)
    { synth.setFilter (f, i (type), v (freq), v (res), v (keyB), v (eg2), v (pan)); };

    switch (group)
    {
        case G::eg1:
            envelope (0, P::eg1Attack, P::eg1Decay, P::eg1Sustain, P::eg1Release);
            break;
        case G::eg2:
            envelope (1, P::eg2Attack, P::eg2Decay, P::eg2Sustain, P::eg2Release);
            break;
        case G::eg3:
            envelope (2, P::eg3Attack, P::eg3Decay, P::eg3Sustain, P::eg3Release);
            break;
        case G::vco1Fm:
            // A switched-off amount is 0 after the taper (engineValue gives 0).
            synth.setFrequencyModulation (i (P::vco1Fm), amountTaper (v (P::vco1FmAmt)));
            break;
        case G::vco2Trig:
            // Also re-applied by a "Playing Mode" change (see parameterChanged).
            synth.setOscillatorKeySync (on (P::vco2TrigSw) && on (P::playingMode));
            synth.setOscillatorTrigger (1, i (P::vco2SyncSw) != 0, i (P::vco2TrigSw) != 0);
            break;
        case G::vco2KeyOff:
            // After the VCO2 tune group (table order): the tune it restores is set.
            synth.setOscillatorKeyboardOff (1, i (P::vco2KeyOffSw) != 0);
            break;
        case G::vco3Shape:
        {
            const int r = i (P::vco3Range);
            const int index = (r == 0 || r == 2 || r == 3 || r == 4) ? r : 1;
            static constexpr double widths[] = {0.0, 0.33, 0.66, 1.0};
            const int shape = i (P::vco3Shape);
            const double w = shape >= 0 && shape <= 3 ? widths[shape] : 0.0;
            synth.setOscillatorWidth (2, 0.5); // engine and the 16 voice units
            synth.setOscillatorRange (2, index);
            synth.setOscillatorWave (2, w);
            break;
        }
        case G::vco3Trig:
            synth.setOscillatorTrigger (2, false, i (P::vco3TrigSw) != 0);
            break;
        case G::vcf1:
            filter (0, P::vcf1Type, P::vcf1Freq, P::vcf1Res, P::vcf1KeyB, P::vcf1Eg2Amt, P::vcf1Pan);
            applyFilterFollowMode();
            break;
        case G::vcf2:
            filter (1, P::vcf2Type, P::vcf2Freq, P::vcf2Res, P::vcf2KeyB, P::vcf2Eg2Amt, P::vcf2Pan);
            break;
        case G::noise:
        {
            // The floor (and the switched-off knob, which sends the floor) is silence.
            const float level = v (P::noiseLevel);
            const float floor = specOf (P::noiseLevel).start;
            engine.setNoise (i (P::noiseType), v (P::noiseLpf), v (P::noiseLpfRes), v (P::noiseHpf), v (P::noiseHpfRes),
                             level <= floor ? noiseSilenceDb : level, v (P::noisePan));
            break;
        }
        case G::arp:
            applyArpeggiator();
            break;
        case G::arpSteps:
            engine.setArpSteps ((int)(v (P::arpLastStep) - 1.0f), i (P::arpStep1), i (P::arpStep2), i (P::arpStep3),
                                i (P::arpStep4), i (P::arpStep5));
            break;
        case G::lfo1:
            applyLfo (0);
            break;
        case G::lfo2:
            applyLfo (1);
            break;
        case G::glide:
            engine.setGlide (amountTaper (v (P::glideTime)) * 3000.0f, i (P::glideType), i (P::glideCurve));
            break;
        case G::playingMode:
        {
            const bool poly = v (P::playingMode) != 0.0f;
            const bool unison = v (P::unison) > 0.0f;
            const double dB = unison ? (poly ? -5.0 : -1.0) : 0.0;
            synth.setPlayingMode (poly ? 3 : 2, i (P::unison) + 1, std::pow (10.0, dB / 20.0));
            break;
        }
        case G::voiceDetune:
            synth.setUnisonDetune (v (P::voiceDetune));
            break;
        case G::masterTune:
            synth.setMasterTune (v (P::masterTune) / 100.0);
            break;
        case G::pbRange:
            synth.setPitchBendRange (v (P::pbRange));
            break;
        case G::plate:
            plateUnit.setEffectAmount (100.0f * std::sqrt (std::max (0.0f, v (P::plate)) / 100.0f));
            break;
        default:
            break; // the oscillator table's groups (above) and the mirror-only ones
    }
}

void ParameterDispatch::applyFilterFollowMode() noexcept
{
    auto& engine = synth.getEngine();
    const int mode = (int)engineValue (P::vcf1ToF2Mode);
    if (mode == 2) // SERIAL
    {
        synth.setRoutingSwitch (serialRoutingSwitch, true);
        filterFollowLatched = 0;
        synth.setFilterFollow (false);
        engine.setFilterFollow (false);
    }
    else if (mode == 1) // FOLLOW: latched, so the reference is taken once
    {
        if (filterFollowLatched == 0)
        {
            filterFollowLatched = 1;
            synth.setFilterFollow (true);
            engine.setFilterFollow (true);
        }
        synth.setRoutingSwitch (serialRoutingSwitch, false);
    }
    else
    {
        filterFollowLatched = 0;
        synth.setFilterFollow (false);
        engine.setFilterFollow (false);
        synth.setRoutingSwitch (serialRoutingSwitch, false);
    }
}

void ParameterDispatch::applyArpeggiator() noexcept
{
    auto& engine = synth.getEngine();
    const float rate = engineValue (P::arpRate);
    const float arpOn = engineValue (P::arpOn);
    const float keyHold = engineValue (P::arpKeyHold);

    static constexpr int engineModes[] = {0, 2, 1};
    const int mode = (int)engineValue (P::arpMode);
    const int engineMode = mode >= 0 && mode <= 2 ? engineModes[mode] : 0;
    const int division = ParameterTexts::arpDivisionIndex (rate);

    engine.setArpHoldMode ((int)engineValue (P::arpHoldMode) != 0);
    engine.setArpeggiator ((int)arpOn, engineMode, (int)engineValue (P::arpRange), rate, (int)engineValue (P::arpBpm),
                           Consts::arpSyncBeats[(size_t)division]);

    // This group is re-applied by every tempo change and host preparation: the
    // sustain follows the switches only when one of them changed, so a held
    // pedal survives a tempo ramp.
    if (arpOn == appliedArpOn && keyHold == appliedArpKeyHold)
        return;
    appliedArpOn = arpOn;
    appliedArpKeyHold = keyHold;
    const bool sustain = arpOn > 0.5f && (int)keyHold != 0;
    synth.setSustainState (sustain);
    engine.setSustain (sustain);
}

void ParameterDispatch::applyLfo (int lfo) noexcept
{
    const bool first = lfo == 0;
    const float rate = engineValue (first ? P::lfo1Rate : P::lfo2Rate);
    const int division = ParameterTexts::lfoDivisionIndex (rate);
    auto& engine = synth.getEngine();
    engine.setLfo (lfo, (int)engineValue (first ? P::lfo1Wave : P::lfo2Wave), 2.0f * rate,
                   engineValue (first ? P::lfo1Delay : P::lfo2Delay),
                   (int)engineValue (first ? P::lfo1Bpm : P::lfo2Bpm), Consts::lfoSyncBeats[(size_t)division],
                   (int)engineValue (first ? P::lfo1Trig : P::lfo2Trig), first ? 0 : (int)engineValue (P::lfo2Mono));
    engine.setLfoDepth (lfo, engineValue (first ? P::lfo1Depth : P::lfo2Depth));
}

//==============================================================================
std::atomic<bool>* ParameterDispatch::parameterActive (FixedParameter p) noexcept
{
    const int k = switchableKnobIndex (p);
    return k < 0 ? nullptr : &parameterEnabled[(size_t)k];
}

bool ParameterDispatch::isParameterActive (FixedParameter p) const noexcept
{
    const int k = switchableKnobIndex (p);
    return k < 0 || parameterEnabled[(size_t)k].load (std::memory_order_acquire);
}

void ParameterDispatch::setParameterActive (FixedParameter p, bool active)
{
    auto* flag = parameterActive (p);
    if (flag == nullptr)
        return;
    flag->store (active);
    // The knob's value has not changed: its mirror stays as the parameter
    // callback left it (a re-send of it could undo host automation arriving
    // meanwhile), only "VCA OUT" shows the switch in its mirror.
    if (p == FixedParameter::vcaOut)
        publishVcaOut();
    markForDispatch (p);
}

FixedParameter ParameterDispatch::fixedParameterOf (const juce::String& parameterId) const noexcept
{
    const int index = parameters.indexOf (parameterId);
    return index >= 0 && index < numFixedParameters ? static_cast<FixedParameter> (index) : FixedParameter::none;
}

bool ParameterDispatch::isParameterActive (const juce::String& parameterId) const noexcept
{
    return isParameterActive (fixedParameterOf (parameterId));
}

void ParameterDispatch::setParameterActive (const juce::String& parameterId, bool active)
{
    setParameterActive (fixedParameterOf (parameterId), active);
}

float ParameterDispatch::engineValue (FixedParameter p) const noexcept
{
    const int k = switchableKnobIndex (p);
    if (k >= 0 && !parameterEnabled[(size_t)k].load (std::memory_order_acquire))
        return switchableKnobs[(size_t)k].offValue;

    // The tree's raw value is the clamped one; a table default may lie off the
    // range (a 0..4 knob whose default reads 5), which the engine never sees.
    const auto& spec = specOf (p);
    const float raw = parameters.valueOf (p).load (std::memory_order_relaxed);
    if (!std::isfinite (raw))
        return juce::jlimit (spec.start, spec.end, spec.defaultValue);
    return juce::jlimit (spec.start, spec.end, raw);
}
