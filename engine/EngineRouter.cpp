/*
 * Turns connect, disconnect and amount commands into calls on the modules that own the ports. A
 * source is looked up by getOutput, which also takes a user of it; addRoute then enters the route
 * in the voice's registry and connects the buffer to a noise input, a voice input or the several
 * inputs of a fan-out. The calls by id translate their ids to ports and keys and end in the same
 * port-level methods. The registry decides whether a route exists, so it is asked before a module
 * is touched on connecting and disconnecting.
 */
#include "engine/EngineRouter.h"

#include "engine/routing/EngineSourceId.h"
#include "engine/routing/EngineTargetId.h"
#include "engine/routing/InputPortNumber.h"
#include "engine/routing/OutputPortNumber.h"

namespace
{
using In = InputPortNumber;
using Out = OutputPortNumber;
using InputPortNumbers::toInt;
using OutputPortNumbers::toInt;

// Engine inputs: the noise section's and the fan-outs.
constexpr int firstNoiseInput = toInt (In::noiseLevel);
constexpr int lastNoiseInput = toInt (In::noiseHighpassResonance);
// Each port from here to lastInputPort is handled as a fan-out. Ports in the noise range are
// tested for first, and those left over go to the voice under their own number.
constexpr int firstFanOut = toInt (In::fanOutAllPitches);
constexpr int lastInputPort = toInt (In::fanOutGain2);

// The section's input number for each noise input (noiseUnused has none).
constexpr int noiseInputFor (int port) noexcept
{
    using N = NoiseSection;
    // Indexed by distance from noiseLevel, so the entries must stay in the order of the port
    // numbers. The -1 makes addRoute refuse noiseUnused.
    constexpr int map[] = {N::levelInput,      N::generatorInput,  -1, N::lowpassInput, N::highpassInput,
                           N::lowpassResInput, N::highpassResInput};
    return port >= firstNoiseInput && port <= lastNoiseInput ? map[port - firstNoiseInput] : -1;
}

// The voice inputs a fan-out input feeds; the second of the gain fan-outs is
// the right amplifier, which takes the amount negated so a pan moves both sides.
struct FanOut
{
    // How many entries of inputs are in use; the zeros after them are padding, not port 0.
    int count;
    int inputs[3];
    bool negateSecond;
};

constexpr FanOut fanOutFor (int port) noexcept
{
    using namespace InputPortNumbers;
    // A port without a case gets count 0, so the loops over its inputs do nothing.
    switch (static_cast<InputPortNumber> (port))
    {
        case In::fanOutAllPitches:
            return {3, {legacyOscillatorPitch (0), legacyOscillatorPitch (1), legacyOscillatorPitch (2)}, false};
        case In::fanOutPitches:
            return {2, {legacyOscillatorPitch (0), legacyOscillatorPitch (1), 0}, false};
        case In::fanOutEnvelope:
            return {2, {amplifier (0, amplifierEnvelope), amplifier (1, amplifierEnvelope), 0}, false};
        case In::fanOutGain0:
            return {2, {amplifier (0, amplifierGain0), amplifier (1, amplifierGain0), 0}, true};
        case In::fanOutGain1:
            return {2, {amplifier (0, amplifierGain1), amplifier (1, amplifierGain1), 0}, true};
        case In::fanOutGain2:
            return {2, {amplifier (0, amplifierGain2), amplifier (1, amplifierGain2), 0}, true};
        default:
            return {0, {0, 0, 0}, false};
    }
}

constexpr int kind (ControlSignalKind k) noexcept
{
    return ControlSignalKinds::toInt (k);
}

// The control signal kind an engine output port carries, or -1.
constexpr int controlKindForPort (int port) noexcept
{
    using K = ControlSignalKind;
    // The named cases are mapped one by one, since their order needn't match that of the kinds.
    // The range in the default case relies on both enumerations running in step: the port two
    // after controllerTrigger gives 2 + 19 = 21.
    switch (static_cast<OutputPortNumber> (port))
    {
        case Out::modWheel:
            return kind (K::modWheel);
        case Out::modWheelBipolar:
            return kind (K::modWheelBipolar);
        case Out::pitchBend:
            return kind (K::pitchBend);
        case Out::expression:
            return kind (K::expression);
        case Out::sustainPedal:
            return kind (K::sustainPedal);
        case Out::polyPressure:
            return kind (K::polyPressure);
        case Out::channelPressure:
            return kind (K::channelPressure);
        case Out::voiceTrigger:
            return kind (K::trigger);
        case Out::voiceGate:
            return kind (K::gate);
        case Out::velocity:
            return kind (K::velocity);
        case Out::keyboard:
            return kind (K::keyboard0);
        case Out::keyboard1:
            return kind (K::keyboard1);
        case Out::keyboard2:
            return kind (K::keyboard2);
        case Out::keyboard3:
            return kind (K::keyboard3);
        default:
            // controllerTrigger .. arpSecondValue carry kinds 19..24 in order.
            return port >= toInt (Out::controllerTrigger) && port <= toInt (Out::arpSecondValue)
                       ? port - toInt (Out::controllerTrigger) + kind (K::controllerTrigger)
                       : -1;
    }
}

// Checks the far end of the range that is mapped by offset: an entry added between the ends of
// just one enumeration would shift it and stop the build.
static_assert (controlKindForPort (toInt (Out::arpSecondValue)) == kind (ControlSignalKind::arpSecondValue));
// Pins two fan-out targets to their port numbers, so that renumbering the voice inputs can't go
// unnoticed.
static_assert (fanOutFor (toInt (In::fanOutAllPitches)).inputs[2] == 21 &&
               fanOutFor (toInt (In::fanOutGain2)).inputs[1] == 142);
} // namespace

// Empties the registries and nothing else: no module is disconnected and no user of a source is
// given back. A later disconnect of a forgotten route returns false and releases nothing.
void EngineRouter::clear() noexcept
{
    for (auto& registry : routes)
        registry.clear();
}

// getOutput hands out the addresses of these records. They are members of the router, so the
// addresses hold for as long as it lives. A missing signal is published with a null sample
// pointer.
void EngineRouter::publishControlPorts()
{
    auto& keyboard = controls.keyboard();
    for (int v = 0; v < numVoices; ++v)
        for (int k = 0; k < ControlSignalKinds::numPerVoice; ++k)
        {
            auto* signal = keyboard.getVoiceSignal (k, v);
            auto& port = voiceSignalPorts[static_cast<size_t> (v)][static_cast<size_t> (k)];
            port.publish (signal != nullptr ? signal->samples.data() : nullptr, OutputPort::blockConstant,
                          ControlSignalKinds::polarity (k));
        }
    for (int slot = 0; slot < ControlSignalKinds::numControllerSlots; ++slot)
    {
        // Controller kinds start at 9, so slot 0 holds kind 9 and slot 15 kind 24.
        const int k = slot + ControlSignalKinds::firstController;
        auto* signal = keyboard.getControllerSignal (k);
        controllerSignalPorts[static_cast<size_t> (slot)].publish (signal != nullptr ? signal->samples.data() : nullptr,
                                                                   OutputPort::blockConstant,
                                                                   ControlSignalKinds::polarity (k));
    }
}

//==============================================================================
// Routes by id

const OutputPort* EngineRouter::acquireSourceBuffer (int sourceId, int voice)
{
    const int port = EngineSourceIds::outputPort (sourceId);
    return port < 0 ? nullptr : getOutput (port, voice);
}

void EngineRouter::releaseSourceBuffer (int sourceId, int voice)
{
    const int port = EngineSourceIds::outputPort (sourceId);
    if (port >= 0)
        releaseOutput (port, voice);
}

// Unlike connect, this neither takes nor releases a user of the source, also when it returns
// false. That is left to acquireSourceBuffer and releaseSourceBuffer.
bool EngineRouter::connectMapped (int targetId, int sourceId, int keyOffset, const OutputPort* buffer, int voice,
                                  int kind)
{
    const int input = EngineTargetIds::inputPort (targetId);
    const int keyBase = EngineSourceIds::routeKeyBase (sourceId);
    if (input < 0 || keyBase < 0)
        return false;
    // The target's extra is part of the key, so several targets that share an input port can hold
    // separate routes from one source. disconnectMapped builds the same sum and needs the same
    // keyOffset to find the route.
    return addRoute (input, keyBase + keyOffset + EngineTargetIds::keyExtra (targetId), buffer, voice, kind, 0);
}

bool EngineRouter::disconnectMapped (int targetId, int sourceId, int keyOffset, int voice)
{
    const int input = EngineTargetIds::inputPort (targetId);
    const int keyBase = EngineSourceIds::routeKeyBase (sourceId);
    if (input < 0 || keyBase < 0)
        return false;
    return removeRoute (input, keyBase + keyOffset + EngineTargetIds::keyExtra (targetId), voice);
}

void EngineRouter::setRouteAmount (int targetId, int sourceId, int keyOffset, float amount, int voice)
{
    const int input = EngineTargetIds::inputPort (targetId);
    const int keyBase = EngineSourceIds::routeKeyBase (sourceId);
    // The key goes over in two parts, because a voice input takes the source and the offset
    // separately while the noise section takes their sum.
    if (input >= 0 && keyBase >= 0)
        setPortRouteAmount (input, keyBase, keyOffset + EngineTargetIds::keyExtra (targetId), amount, voice);
}

//==============================================================================
// Port level

const OutputPort* EngineRouter::getOutput (int port, int voice)
{
    if (!validVoice (voice))
        return nullptr;
    if (port == toInt (Out::noise))
        return noise.getOutput (NoiseSection::noiseOutput, voice);
    if (port >= toInt (Out::modWheel) && port <= toInt (Out::lastControl))
    {
        // The signal is requested to take a user, which releaseOutput gives back through
        // releaseVoiceSignal, and to learn whether there is one. The caller receives the published
        // record, not the signal itself.
        const int k = controlKindForPort (port);
        if (k < 0 || controls.getVoiceSignal (k, 0, voice) == nullptr)
            return nullptr;
        // Per-voice kinds have a record for each voice. Controller kinds have one that all voices
        // share, found by taking off firstController: kind 19 is in slot 10.
        return ControlSignalKinds::isPerVoice (k)
                   ? &voiceSignalPorts[static_cast<size_t> (voice)][static_cast<size_t> (k)]
                   : &controllerSignalPorts[static_cast<size_t> (k - ControlSignalKinds::firstController)];
    }
    return voices[static_cast<size_t> (voice)].getOutput (port);
}

void EngineRouter::releaseOutput (int port, int voice)
{
    if (!validVoice (voice))
        return;
    if (port == toInt (Out::noise))
        noise.releaseOutput (NoiseSection::noiseOutput);
    else if (port >= toInt (Out::modWheel) && port <= toInt (Out::lastControl))
    {
        const int k = controlKindForPort (port);
        if (k >= 0)
            controls.releaseVoiceSignal (k, 0, voice);
    }
    else
        voices[static_cast<size_t> (voice)].releaseOutput (port);
}

// Every reason to refuse is tested before the registry is changed, so a false return leaves no
// entry behind. The buffer's user stays with the caller in that case.
bool EngineRouter::addRoute (int inputPort, int key, const OutputPort* buffer, int voice, int kind, int flag)
{
    if (!validVoice (voice) || buffer == nullptr || inputPort < 0 || inputPort > lastInputPort)
        return false;
    const bool toNoise = inputPort >= firstNoiseInput && inputPort <= lastNoiseInput;
    if (toNoise && noiseInputFor (inputPort) < 0)
        return false;
    // Refuses a key already present on this input, before any module could be connected twice.
    if (!routes[static_cast<size_t> (voice)].add (inputPort, key))
        return false;

    auto& v = voices[static_cast<size_t> (voice)];
    // The noise section serves all voices, so it is told which voice the route belongs to; a
    // voice's own modules need no such number.
    if (toNoise)
        noise.connectInput (noiseInputFor (inputPort), buffer, key, voice, kind, flag);
    else if (inputPort >= firstFanOut)
    {
        // The registry holds one entry for the fan-out port, whatever the number of inputs behind
        // it. Removal has to walk the same list to undo each connection.
        const auto fan = fanOutFor (inputPort);
        for (int i = 0; i < fan.count; ++i)
            v.connect (fan.inputs[i], key, buffer, kind, flag);
    }
    else
        v.connect (inputPort, key, buffer, kind, flag);
    return true;
}

bool EngineRouter::removeRoute (int inputPort, int key, int voice)
{
    // Taking the entry out doubles as the check that the route exists. addRoute lets no unusable
    // port in, so the noise lookup below can't yield -1 for a route found here.
    if (!validVoice (voice) || !routes[static_cast<size_t> (voice)].remove (inputPort, key))
        return false;
    auto& v = voices[static_cast<size_t> (voice)];
    if (inputPort >= firstNoiseInput && inputPort <= lastNoiseInput)
        noise.disconnectInput (noiseInputFor (inputPort), key, voice);
    else if (inputPort >= firstFanOut)
    {
        const auto fan = fanOutFor (inputPort);
        for (int i = 0; i < fan.count; ++i)
            v.disconnect (fan.inputs[i], key);
    }
    else
        v.disconnect (inputPort, key);
    return true;
}

// The registry isn't consulted here, so the amount is passed on whether or not the route has been
// made.
void EngineRouter::setPortRouteAmount (int inputPort, int sourcePort, int keyOffset, float amount, int voice)
{
    if (!validVoice (voice) || inputPort < 0 || sourcePort < 0 || inputPort > lastInputPort)
        return;
    auto& v = voices[static_cast<size_t> (voice)];
    if (inputPort >= firstNoiseInput && inputPort <= lastNoiseInput)
    {
        if (noiseInputFor (inputPort) >= 0)
            noise.setInputAmount (sourcePort + keyOffset, noiseInputFor (inputPort), amount, voice);
    }
    else if (inputPort >= firstFanOut)
    {
        const auto fan = fanOutFor (inputPort);
        // For a gain fan-out, an amount of 0.3 sets 0.3 on amplifier 0 and -0.3 on amplifier 1.
        // Pitch and envelope fan-outs give each input the same amount.
        for (int i = 0; i < fan.count; ++i)
            v.setRouteParameter (fan.inputs[i], sourcePort, keyOffset, i == 1 && fan.negateSecond ? -amount : amount);
    }
    else
        v.setRouteParameter (inputPort, sourcePort, keyOffset, amount);
}

bool EngineRouter::connect (int inputPort, int sourcePort, int keyOffset, int voice, int kind)
{
    if (inputPort < 0 || sourcePort < 0 || !validVoice (voice))
        return false;
    // Asked before getOutput, so that a repeated connect takes no second user. Only the sum counts
    // as the key: source 5 with offset 2 and source 7 with offset 0 are the same route on one
    // input.
    if (routes[static_cast<size_t> (voice)].contains (inputPort, sourcePort + keyOffset))
        return false;
    const auto* buffer = getOutput (sourcePort, voice);
    if (buffer == nullptr)
        return false;
    if (!addRoute (inputPort, sourcePort + keyOffset, buffer, voice, kind, 0))
    {
        // getOutput has already counted a user, which must be given back when the route is
        // refused, for example for noiseUnused.
        releaseOutput (sourcePort, voice);
        return false;
    }
    return true;
}

bool EngineRouter::disconnect (int inputPort, int sourcePort, int keyOffset, int voice)
{
    if (inputPort < 0 || sourcePort < 0)
        return false;
    // The source is released only after a route was really removed; otherwise a repeated
    // disconnect would drop a user that belongs to another route.
    if (!removeRoute (inputPort, sourcePort + keyOffset, voice))
        return false;
    releaseOutput (sourcePort, voice);
    return true;
}

void EngineRouter::route (int op, int sourcePort, int inputPort, float amount, int keyOffset, int voice, int kind)
{
    if (sourcePort < 0 || inputPort < 0)
        return;
    forVoices (voice,
               [&] (int v)
               {
                   if (op == routeDisconnect)
                       disconnect (inputPort, sourcePort, keyOffset, v);
                   else if (op == routeConnect)
                   {
                       // The amount is set only for a new route. Connecting one that exists leaves
                       // its amount as it was, and changing that takes routeSetAmount.
                       if (connect (inputPort, sourcePort, keyOffset, v, kind))
                           setPortRouteAmount (inputPort, sourcePort, keyOffset, amount, v);
                   }
                   else if (op == routeSetAmount)
                       setPortRouteAmount (inputPort, sourcePort, keyOffset, amount, v);
               });
}

// Counts registry entries, so a fan-out to three inputs is one route. A voice out of range has 0.
int EngineRouter::getRouteCount (int voice) const noexcept
{
    return validVoice (voice) ? routes[static_cast<size_t> (voice)].size() : 0;
}

// key is the full sum that connect stores, sourcePort + keyOffset, not the source port alone.
bool EngineRouter::hasRoute (int inputPort, int key, int voice) const noexcept
{
    return validVoice (voice) && routes[static_cast<size_t> (voice)].contains (inputPort, key);
}
