/*
 * Turns routing requests into connections repeated in each voice, through a small set of private
 * operations that pick a VoiceOscillator, a VoiceFilter or the engine from the target id. Fixed
 * routes use slot 0 and are mostly guarded by a flag, while matrix routes use their own slot and
 * the applied table, so both kinds can join the same source and target. Each connection takes a
 * source port and each removal gives it back, which is why the flags and the table must match what
 * is connected. The expected order is reset, then buildDefaultPatch, then the switch, amount and
 * matrix calls. Switch changes end in updateFilterOutputs, which decides which filters reach the
 * amplifier.
 */
#include "engine/SynthRouting.h"

#include <algorithm>
#include <cmath>

namespace
{
using S = EngineSourceId;
using T = EngineTargetId;

constexpr int id (EngineSourceId source) noexcept
{
    return EngineSourceIds::toInt (source);
}

constexpr int id (EngineTargetId target) noexcept
{
    return EngineTargetIds::toInt (target);
}

// Engine targets served by the units: which unit, which input.
struct UnitInput
{
    int oscillator = -1; // 0..2, or -1
    int filter = -1;     // 0..1, or -1
    // Numbered within the chosen unit's own class, so it means nothing without knowing which of
    // the two indices above is set.
    int input = -1;
};

// Exactly one of oscillator and filter is set for a listed target. The default result has both at
// -1, and the callers then do nothing, so a unit target without a case here is dropped silently.
UnitInput unitInputOf (int target) noexcept
{
    using VO = VoiceOscillator;
    using VF = VoiceFilter;
    switch (static_cast<EngineTargetId> (target))
    {
        case T::vcf1Audio:
            return {-1, 0, VF::audioInput};
        case T::vcf1Cutoff:
            return {-1, 0, VF::cutoffInput};
        case T::vcf1Resonance:
            return {-1, 0, VF::resonanceInput};
        case T::vcf2Audio:
            return {-1, 1, VF::audioInput};
        case T::vcf2Cutoff:
            return {-1, 1, VF::cutoffInput};
        case T::vcf2Resonance:
            return {-1, 1, VF::resonanceInput};
        case T::vco1Pitch:
            return {0, -1, VO::pitchInput};
        case T::vco1LinearFm:
            return {0, -1, VO::linearFmInput};
        case T::vco1Pwm:
            return {0, -1, VO::pwmInput};
        case T::vco1Wave:
            return {0, -1, VO::waveInput};
        case T::vco1Amplitude:
            return {0, -1, VO::amplitudeInput};
        case T::vco1Sync:
            return {0, -1, VO::syncInput};
        case T::vco1Trigger:
            return {0, -1, VO::triggerInput};
        case T::vco2Pitch:
            return {1, -1, VO::pitchInput};
        case T::vco2Pwm:
            return {1, -1, VO::pwmInput};
        case T::vco2Wave:
            return {1, -1, VO::waveInput};
        case T::vco2Amplitude:
            return {1, -1, VO::amplitudeInput};
        case T::vco2Sync:
            return {1, -1, VO::syncInput};
        case T::vco2Trigger:
            return {1, -1, VO::triggerInput};
        case T::vco3Pitch:
            return {2, -1, VO::pitchInput};
        case T::vco3Trigger:
            return {2, -1, VO::triggerInput};
        default:
            return {};
    }
}

// 0..22 without the two envelope amounts, and the master tune.
constexpr bool isUnitTarget (int t) noexcept
{
    // The range test relies on the order of the enum: a target inserted between vcf1Audio and
    // vco3Trigger counts as a unit target and also needs a case in unitInputOf. masterTune lies
    // outside that mapping, and callers handle it before they look up a unit.
    return (t >= id (T::vcf1Audio) && t <= id (T::vco3Trigger) && t != id (T::vcf1EnvelopeAmount) &&
            t != id (T::vcf2EnvelopeAmount)) ||
           t == id (T::masterTune);
}

// Switches 0..5: which level stage into which filter.
constexpr EngineSourceId switchSource[6] = {S::vco1Level, S::vco1Level, S::vco2Level,
                                            S::vco2Level, S::vco3Level, S::vco3Level};
// Read in parallel with switchSource: switch 3, for example, joins vco2Level to vcf2Audio.
// areWavesRead also searches the source table, so both must keep the same order.
constexpr EngineTargetId switchTarget[6] = {T::vcf1Audio, T::vcf2Audio, T::vcf1Audio,
                                            T::vcf2Audio, T::vcf1Audio, T::vcf2Audio};
} // namespace

// The flags have to be false before buildDefaultPatch runs. A flag left true would make
// addFixedRoute return early and leave that route out of the patch.
void SynthRouting::reset() noexcept
{
    for (auto& row : requested)
        row.fill (false);
    for (auto& row : applied)
        row.fill (false);
    oscillatorAudioRoutes = 0;
    oscillatorToFilter.fill (false);
    serialRoute = vcf1ToOutput = vcf2ToOutput = keyboardToVco2 = fmToPitch = fmToLinear = false;
}

// Only routes that are switched later carry a flag. The unflagged ones are added without a check,
// so running this twice without preparing the units and engine again would take their sources
// twice.
void SynthRouting::buildDefaultPatch()
{
    // VCO2 alone gets a flag here, because setKeyboardToVco2 can remove its keyboard route while
    // the other two oscillators keep theirs.
    for (auto t : {T::vco1Pitch, T::vco3Pitch, T::vco2Pitch})
        addFixedRoute (t == T::vco2Pitch ? &keyboardToVco2 : nullptr, t, S::keyboard, ModRouteMap::bipolarKind,
                       ModRouteMap::keyboardScale);
    for (auto t : {T::vco1Pitch, T::vco3Pitch, T::vco2Pitch})
        addFixedRoute (nullptr, t, S::pitchBend, ModRouteMap::bipolarKind, pitchBendDefaultRange);
    addFixedRoute (nullptr, T::vco1LevelSignal, S::vco1Audio, 0, 1.0);
    addFixedRoute (nullptr, T::vco3LevelSignal, S::vco3Audio, 0, 1.0);
    addFixedRoute (nullptr, T::vco2Sync, S::vco1CycleStart, 0, 1.0);
    addFixedRoute (nullptr, T::vco2LevelSignal, S::vco2Audio, 0, 1.0);
    addFixedRoute (nullptr, T::fmLevelSignal, S::vco2Audio, 0, 1.0);
    addFixedRoute (nullptr, T::vcf1EnvelopeSignal, S::envelope2, ModRouteMap::unipolarKind, 1.0);
    addFixedRoute (nullptr, T::vcf1Cutoff, S::vcf1EnvelopeAmount, ModRouteMap::unipolarKind,
                   ModRouteMap::envelopeScale);
    addFixedRoute (nullptr, T::vcf2EnvelopeSignal, S::envelope2, ModRouteMap::unipolarKind, 1.0);
    addFixedRoute (nullptr, T::vcf2Cutoff, S::vcf2EnvelopeAmount, ModRouteMap::unipolarKind,
                   ModRouteMap::envelopeScale);
    // Connected with amount 0 so that the route already exists when setFilterCutoffAmounts gives
    // it a value; that method changes amounts and makes no connections.
    addFixedRoute (nullptr, T::vcf1Cutoff, S::keyTracking, ModRouteMap::bipolarKind, 0.0);
    addFixedRoute (nullptr, T::vcf2Cutoff, S::keyTracking, ModRouteMap::bipolarKind, 0.0);
    // Switches 0, 4 and 2 put all three oscillators into VCF1. Nothing feeds VCF2 yet, so its
    // output stays unconnected until updateFilterOutputs finds an input for it.
    for (int sw : {0, 4, 2})
        addFixedRoute (&oscillatorToFilter[(size_t)sw], switchTarget[sw], switchSource[sw], 0, 1.0);
    // The flag on the left route stands for the left and right pair, so the two must be added and
    // removed together.
    addFixedRoute (&vcf1ToOutput, T::amplifierLeftVcf1, S::vcf1Output, 0, 1.0);
    addFixedRoute (nullptr, T::amplifierRightVcf1, S::vcf1Output, 0, 1.0);
}

//==============================================================================
// Route operations

const OutputPort* SynthRouting::getSourceBuffer (int source, int v)
{
    // Returns the port that a connection reads from. Unit outputs come from the voice's own
    // oscillator or filter, everything else from the engine. Each call made for a connection is
    // matched by one clearTarget call when that connection goes.
    switch (static_cast<EngineSourceId> (source))
    {
        case S::vco1Audio:
        case S::vco2Audio:
        case S::vco3Audio:
            // Subtracting the first id of the group gives the unit index, so vco3Audio gives 2.
            // This needs the ids of a group to be consecutive, in unit order.
            return oscillator (source - id (S::vco1Audio), v).getOutput (VoiceOscillator::audioOutput);
        case S::vco1CycleStart:
        case S::vco2CycleStart:
            return oscillator (source - id (S::vco1CycleStart), v).getOutput (VoiceOscillator::cycleStartOutput);
        case S::vcf1Output:
        case S::vcf2Output:
            return filter (source - id (S::vcf1Output), v).getOutput();
        default:
            return engine.acquireSourceBuffer (source, v);
    }
}

// Takes a source id, not a target: it gives back what getSourceBuffer took for one connection. The
// two switches must list the same cases, or a port would be taken in one place and released in
// another.
void SynthRouting::clearTarget (int source, int v)
{
    switch (static_cast<EngineSourceId> (source))
    {
        case S::vco1Audio:
        case S::vco2Audio:
        case S::vco3Audio:
            oscillator (source - id (S::vco1Audio), v).releaseOutput (VoiceOscillator::audioOutput);
            break;
        case S::vco1CycleStart:
        case S::vco2CycleStart:
            oscillator (source - id (S::vco1CycleStart), v).releaseOutput (VoiceOscillator::cycleStartOutput);
            break;
        case S::vcf1Output:
        case S::vcf2Output:
            filter (source - id (S::vcf1Output), v).releaseOutput();
            break;
        default:
            engine.releaseSourceBuffer (source, v);
            break;
    }
}

// The key, source plus slot, identifies the connection at its input, and disconnect and
// setConnectionAmount must compute the same one to find it again. With matrixRouteSlot at 7 x 169
// = 1183, a matrix route from source 10 has key 1193, while a fixed route from it has key 10.
void SynthRouting::connect (int target, int source, int32_t slot, const OutputPort* port, int v, int32_t kind)
{
    if (!isUnitTarget (target))
    {
        engine.connectMapped (target, source, slot, port, v, kind);
        return;
    }
    if (target == id (T::masterTune))
    {
        // Master tune has no input of its own and becomes one connection at each oscillator's
        // pitch. The extra bank keeps it apart from a direct pitch route of the same source: for
        // source 10 in the matrix, 1193 is the direct key and 1362 the master tune key.
        for (int o = 0; o < numOscillators; ++o)
            oscillator (o, v).connect (VoiceOscillator::pitchInput, port, source + slot + routeKeyBank, kind);
        return;
    }
    const auto u = unitInputOf (target);
    if (u.oscillator >= 0)
        oscillator (u.oscillator, v).connect (u.input, port, source + slot, kind);
    else if (u.filter >= 0)
        filter (u.filter, v).connect (u.input, port, source + slot, kind);
}

void SynthRouting::disconnect (int target, int source, int32_t slot, int v)
{
    if (!isUnitTarget (target))
    {
        engine.disconnectMapped (target, source, slot, v);
        return;
    }
    if (target == id (T::masterTune))
    {
        // One master tune route was spread over all the oscillators, so it has to be taken away
        // from each of them with the same banked key.
        for (int o = 0; o < numOscillators; ++o)
            oscillator (o, v).disconnect (VoiceOscillator::pitchInput, source + slot + routeKeyBank);
        return;
    }
    const auto u = unitInputOf (target);
    if (u.oscillator >= 0)
        oscillator (u.oscillator, v).disconnect (u.input, source + slot);
    else if (u.filter >= 0)
        filter (u.filter, v).disconnect (u.input, source + slot);
}

void SynthRouting::setConnectionAmount (int target, int source, int32_t slot, double amount, int v)
{
    // Units and engine take the amount as float; the callers do their scaling in double before
    // this point.
    const auto a = static_cast<float> (amount);
    if (!isUnitTarget (target))
    {
        engine.setRouteAmount (target, source, slot, a, v);
        return;
    }
    if (target == id (T::masterTune))
    {
        for (int o = 0; o < numOscillators; ++o)
            oscillator (o, v).setConnectionAmount (a, VoiceOscillator::pitchInput, source + slot + routeKeyBank);
        return;
    }
    const auto u = unitInputOf (target);
    if (u.oscillator >= 0)
        oscillator (u.oscillator, v).setConnectionAmount (a, u.input, source + slot);
    else if (u.filter >= 0)
        filter (u.filter, v).setConnectionAmount (a, u.input, source + slot);
}

// With a flag, a repeated call does nothing. With a null flag the caller must know that the route
// is absent, since each call connects again and takes the source once more per voice.
void SynthRouting::addFixedRoute (bool* flag, EngineTargetId target, EngineSourceId source, int32_t kind, double amount)
{
    if (flag != nullptr && *flag)
        return;
    for (int v = 0; v < numVoices; ++v)
    {
        connect (id (target), id (source), 0, getSourceBuffer (id (source), v), v, kind);
        // Follows connect because the amount is addressed by the key of the connection just made.
        setConnectionAmount (id (target), id (source), 0, amount, v);
    }
    if (flag != nullptr)
        *flag = true;
}

// With a null flag the caller must know that the route exists, otherwise a source would be
// released that this route never took.
void SynthRouting::removeFixedRoute (bool* flag, EngineTargetId target, EngineSourceId source)
{
    if (flag != nullptr && !*flag)
        return;
    for (int v = 0; v < numVoices; ++v)
    {
        // The input lets go of the port before the source is released, so that no connection still
        // refers to it.
        disconnect (id (target), id (source), 0, v);
        clearTarget (id (source), v);
    }
    if (flag != nullptr)
        *flag = false;
}

// Changes the amount only, for routes that are already connected. A NaN or infinite value is
// ignored and the previous amount stays.
void SynthRouting::setFixedAmount (EngineTargetId target, EngineSourceId source, double amount)
{
    if (!std::isfinite (amount))
        return;
    for (int v = 0; v < numVoices; ++v)
        setConnectionAmount (id (target), id (source), 0, amount, v);
}

//==============================================================================
// Switches

void SynthRouting::setKeyboardToVco2 (bool on)
{
    if (on)
        addFixedRoute (&keyboardToVco2, T::vco2Pitch, S::keyboard, ModRouteMap::bipolarKind,
                       ModRouteMap::keyboardScale);
    else
        removeFixedRoute (&keyboardToVco2, T::vco2Pitch, S::keyboard);
}

// Neither FM route is in the default patch, so the first call only adds one. A mode other than 0
// or 1 leaves the current routes as they are.
void SynthRouting::setFrequencyModulationMode (int mode)
{
    // Semitones of VCO1 pitch over the FM level's +-1.
    constexpr double fmScale = 48.0;
    if (mode == 0)
    {
        // The new route is added before the old one goes, so fmLevel stays in use throughout the
        // change. Setting the current mode again is harmless, as both flags already match.
        addFixedRoute (&fmToPitch, T::vco1Pitch, S::fmLevel, ModRouteMap::bipolarKind, fmScale);
        removeFixedRoute (&fmToLinear, T::vco1LinearFm, S::fmLevel);
    }
    else if (mode == 1)
    {
        addFixedRoute (&fmToLinear, T::vco1LinearFm, S::fmLevel, ModRouteMap::bipolarKind, fmScale);
        removeFixedRoute (&fmToPitch, T::vco1Pitch, S::fmLevel);
    }
}

bool SynthRouting::areWavesRead (int oscillator) const noexcept
{
    // Relies on consecutive level ids: oscillator 2 gives vco3Level, which the loop then finds at
    // switches 4 and 5.
    const auto level = (int)S::vco1Level + oscillator;
    // VCO2 needs no search, because the default patch feeds its audio to fmLevelSignal for good.
    if (level == (int)S::vco2Level)
        return true;
    for (size_t sw = 0; sw < oscillatorToFilter.size(); ++sw)
        if (oscillatorToFilter[sw] && (int)switchSource[sw] == level)
            return true;
    return false;
}

bool SynthRouting::getRoutingSwitch (int routingSwitch) const noexcept
{
    if (routingSwitch == 6)
        return serialRoute;
    // An index out of range reads as off, whereas setRoutingSwitch clamps it to the nearest
    // switch. The range test must come first, as it protects the array access.
    return routingSwitch >= 0 && routingSwitch < 6 && oscillatorToFilter[(size_t)routingSwitch];
}

void SynthRouting::setRoutingSwitch (int routingSwitch, bool on)
{
    // Clamping turns -1 into switch 0 and 9 into switch 6, the serial route.
    const int sw = std::clamp (routingSwitch, 0, numRoutingSwitches - 1);
    if (sw < 6)
    {
        if (on)
            addFixedRoute (&oscillatorToFilter[(size_t)sw], switchTarget[sw], switchSource[sw], 0, 1.0);
        else
            removeFixedRoute (&oscillatorToFilter[(size_t)sw], switchTarget[sw], switchSource[sw]);
    }
    else if (on != serialRoute)
    {
        // VCF1 moves between the voice output and VCF2's input.
        if (on)
        {
            // The flag also speaks for the right-hand route, which is removed without a guard. If
            // no oscillator feeds VCF1, neither route exists and both removals must be skipped.
            if (vcf1ToOutput)
            {
                removeFixedRoute (&vcf1ToOutput, T::amplifierLeftVcf1, S::vcf1Output);
                removeFixedRoute (nullptr, T::amplifierRightVcf1, S::vcf1Output);
            }
            addFixedRoute (&serialRoute, T::vcf2Audio, S::vcf1Output, 0, 1.0);
        }
        else
            removeFixedRoute (&serialRoute, T::vcf2Audio, S::vcf1Output);
    }
    // Needed after every switch, since each one can give a filter its first input or take its
    // last. From the default patch, turning on switch 6 also connects VCF2 to the amplifier;
    // turning it off removes that and brings VCF1's output routes back.
    updateFilterOutputs();
}

// Compares what the switches call for with the output flags and acts only on a difference, so
// repeated calls change nothing. A filter without a switched input is disconnected from the
// amplifier.
void SynthRouting::updateFilterOutputs()
{
    // The odd switches lead into VCF2, and the serial route counts as an input too, even when VCF1
    // itself receives no oscillator.
    const bool anyIntoVcf2 = oscillatorToFilter[1] || oscillatorToFilter[3] || oscillatorToFilter[5] || serialRoute;
    if (anyIntoVcf2 && !vcf2ToOutput)
    {
        addFixedRoute (&vcf2ToOutput, T::amplifierLeftVcf2, S::vcf2Output, 0, 1.0);
        addFixedRoute (nullptr, T::amplifierRightVcf2, S::vcf2Output, 0, 1.0);
    }
    else if (!anyIntoVcf2 && vcf2ToOutput)
    {
        removeFixedRoute (&vcf2ToOutput, T::amplifierLeftVcf2, S::vcf2Output);
        removeFixedRoute (nullptr, T::amplifierRightVcf2, S::vcf2Output);
    }

    const bool anyIntoVcf1 = oscillatorToFilter[0] || oscillatorToFilter[2] || oscillatorToFilter[4];
    // In serial mode VCF1 is heard through VCF2, so its direct output must stay off or it would
    // sound twice.
    const bool vcf1Wanted = anyIntoVcf1 && !serialRoute;
    if (vcf1Wanted && !vcf1ToOutput)
    {
        addFixedRoute (&vcf1ToOutput, T::amplifierLeftVcf1, S::vcf1Output, 0, 1.0);
        addFixedRoute (nullptr, T::amplifierRightVcf1, S::vcf1Output, 0, 1.0);
    }
    else if (!vcf1Wanted && vcf1ToOutput)
    {
        removeFixedRoute (&vcf1ToOutput, T::amplifierLeftVcf1, S::vcf1Output);
        removeFixedRoute (nullptr, T::amplifierRightVcf1, S::vcf1Output);
    }
}

// Any index other than 0 selects the second filter.
void SynthRouting::setFilterCutoffAmounts (int f, double keyTracking)
{
    const auto cutoff = f == 0 ? T::vcf1Cutoff : T::vcf2Cutoff;
    setFixedAmount (cutoff, f == 0 ? S::vcf1EnvelopeAmount : S::vcf2EnvelopeAmount, ModRouteMap::envelopeScale);
    // The parameter is a fraction of full tracking: 1.0 gives the same scale as the keyboard's
    // pitch routes, 0.5 half of it.
    setFixedAmount (cutoff, S::keyTracking, keyTracking * ModRouteMap::keyboardScale);
}

// Works on routes that buildDefaultPatch adds for good, so no flag is checked. The range replaces
// the default of 12 semitones.
void SynthRouting::setPitchBendRange (double semitones)
{
    for (auto t : {T::vco1Pitch, T::vco2Pitch, T::vco3Pitch})
        setFixedAmount (t, S::pitchBend, semitones);
}

//==============================================================================
// Matrix routes

bool SynthRouting::isMatrixRouteApplied (int sourceId, int targetId) const noexcept
{
    // The range tests come before the lookup and make an unknown id read as not applied.
    return sourceId >= 0 && sourceId < ModRouteMap::numSources && targetId >= 0 && targetId < ModRouteMap::numTargets &&
           applied[(size_t)sourceId][(size_t)targetId];
}

// Makes or removes one matrix route in all voices. The ids index the requested and applied tables,
// while the connections themselves use the engine ids they map to.
void SynthRouting::setModulationConnection (int sourceId, int targetId, double amount, bool connectRoute)
{
    if (sourceId < 0 || targetId < 0 || sourceId >= ModRouteMap::numSources || targetId >= ModRouteMap::numTargets)
        return;
    const int t = ModRouteMap::engineTargetOf (targetId);
    const int s = ModRouteMap::engineSourceOf (sourceId);
    // A negative result means that the matrix id has no engine counterpart, so nothing is recorded
    // for it.
    if (t < 0 || s < 0)
        return;
    // An amount that is not finite becomes 0 here, so the route is still made but adds nothing.
    // setModulationAmount ignores such a value instead.
    const double scaled = ModRouteMap::scaleModulationAmount (t, std::isfinite (amount) ? amount : 0.0);
    const int32_t kind = ModRouteMap::routeKind (s);
    requested[(size_t)sourceId][(size_t)targetId] = connectRoute;
    bool& isApplied = applied[(size_t)sourceId][(size_t)targetId];
    // Keeps a repeated request from taking or releasing the source twice. It also leaves the
    // amount of an existing route alone; setModulationAmount is the way to change that.
    if (isApplied == connectRoute)
        return;
    for (int v = 0; v < numVoices; ++v)
    {
        // Tests the old state, which must hold for the whole loop. Updating it inside would make
        // the second voice take the opposite branch.
        if (isApplied)
        {
            disconnect (t, s, matrixRouteSlot, v);
            clearTarget (s, v);
        }
        else
        {
            connect (t, s, matrixRouteSlot, getSourceBuffer (s, v), v, kind);
            setConnectionAmount (t, s, matrixRouteSlot, scaled, v);
        }
    }
    isApplied = connectRoute;
    // Reached only on a real change of state, so the count rises and falls evenly and
    // isOscillatorAudioRouted can rely on it being above zero.
    if (s == id (S::vco1Audio) || s == id (S::vco2Audio) || s == id (S::vco3Audio))
        oscillatorAudioRoutes += connectRoute ? 1 : -1;
}

// Scales by target just as setModulationConnection does, and leaves the connections and tables
// untouched. An amount that is not finite keeps the previous value.
void SynthRouting::setModulationAmount (int sourceId, int targetId, double amount)
{
    if (!std::isfinite (amount))
        return;
    const int t = ModRouteMap::engineTargetOf (targetId);
    const int s = ModRouteMap::engineSourceOf (sourceId);
    if (t < 0 || s < 0)
        return;
    const double scaled = ModRouteMap::scaleModulationAmount (t, amount);
    for (int v = 0; v < numVoices; ++v)
        setConnectionAmount (t, s, matrixRouteSlot, scaled, v);
}
