#include "engine/SynthEngineImpl.h"

#include "engine/EngineSettingConversions.h"
#include "engine/EngineSourceId.h"
#include "engine/EngineTargetId.h"

#include <algorithm>

namespace
{
using Conv = EngineSettingConversions;

// Output ports served by the engine itself.
constexpr int firstControlPort = 89;
constexpr int lastControlPort = 124;
constexpr int noisePort = 167;

// Output ports of the voice modules that the built-in patch reads.
constexpr int gatePort = 107;
constexpr int triggerPort = 106;
constexpr int controllerTriggerPort = 114;
constexpr int keyboardPort = 110;
constexpr int keyboard1Port = 111;
constexpr int pitchBendPort = 91;
constexpr int fmLevelPort = 44;
constexpr int legacyFilterOutput = 156;

// Engine inputs: the noise section's (361..367) and the fan-outs (368..373).
constexpr int firstNoiseInput = 361;
constexpr int lastNoiseInput = 367;
constexpr int firstFanOut = 368;
constexpr int lastFanOut = 373;
constexpr int lastInputPort = lastFanOut; // the fan-outs close the range

// LFO restart inputs (LFO input 3) of LFO1 and LFO2.
constexpr int lfo1Restart = 296;
constexpr int lfo2Restart = 301;

// Legacy oscillator inputs reached by the keyboard and FM switches.
constexpr int legacyOscillator1Pitch = 11;
constexpr int legacyOscillatorPitch = 0;
constexpr int legacyOscillatorLinearFm = 1;

// The section's input number for each of 361..367 (363 has none).
constexpr int noiseInputFor (int port) noexcept
{
    constexpr int map[] = {2, 1, -1, 3, 4, 5, 6};
    return port >= firstNoiseInput && port <= lastNoiseInput ? map[port - firstNoiseInput] : -1;
}

// The voice inputs a fan-out input feeds; the second of 371..373 is the
// right amplifier, which takes the amount negated so a pan moves both sides.
struct FanOut
{
    int count;
    int inputs[3];
    bool negateSecond;
};

constexpr FanOut fanOutFor (int port) noexcept
{
    switch (port)
    {
        case 368:
            return {3, {0, 11, 21}, false};
        case 369:
            return {2, {0, 11, 0}, false};
        case 370:
            return {2, {137, 144, 0}, false};
        case 371:
            return {2, {131, 138, 0}, true};
        case 372:
            return {2, {133, 140, 0}, true};
        case 373:
            return {2, {135, 142, 0}, true};
        default:
            return {0, {0, 0, 0}, false};
    }
}

// The control signal kind an engine output port carries, or -1.
constexpr int controlKindForPort (int port) noexcept
{
    switch (port)
    {
        case 89:
            return 10;
        case 90:
            return 11;
        case 91:
            return 12;
        case 92:
            return 13;
        case 94:
            return 15;
        case 101:
            return 0;
        case 105:
            return 9;
        case 106:
            return 3;
        case 107:
            return 4;
        case 108:
            return 2;
        case 110:
            return 5;
        case 111:
            return 6;
        case 112:
            return 7;
        case 113:
            return 8;
        default:
            return port >= 114 && port <= 119 ? port - 114 + 19 : -1;
    }
}

// Level stages of VCO1, VCO2 and VCO3.
constexpr int oscillatorLevelStage[] = {5, 0, 6};
} // namespace

SynthEngine::Impl::Impl()
{
    keyboard().setVoiceModeListener (this);
}

SynthEngine::Impl::~Impl()
{
    keyboard().setVoiceModeListener (nullptr);
}

void SynthEngine::Impl::voiceMonophonicChanged (int voice, bool monophonic)
{
    if (validVoice (voice))
        voices[static_cast<size_t> (voice)].setMonophonic (monophonic ? 1u : 0u);
}

template <typename Fn> void SynthEngine::Impl::forVoices (int voice, Fn&& fn)
{
    if (voice >= 0)
    {
        if (validVoice (voice))
            fn (voice);
        return;
    }
    const int count = voice == -1 ? numVoices : std::min (-voice, numVoices);
    for (int v = 0; v < count; ++v)
        fn (v);
}

//==============================================================================
// Set-up

void SynthEngine::Impl::setExternalUnits (int filters, int oscillators) noexcept
{
    externalFilters = filters;
    externalOscillators = oscillators;
}

void SynthEngine::Impl::prepare (double rate)
{
    sampleRate = rate;
    samplesPerMs = rate * 0.001;
    inverseSampleRate = 1.0 / rate;
    keyboardScale = 48.0f;
    envelopeScale = 96.0f;
    unityScale = 1.0f;

    const double* lfoTable = tables[LookupTables::sine8192].values;
    for (int v = 0; v < numVoices; ++v)
    {
        voices[static_cast<size_t> (v)].prepare (rate, lfoTable);
        voiceEnabled[static_cast<size_t> (v)] = 0;
        lastEnvelopeEvents[static_cast<size_t> (v)] = 6;
        routes[static_cast<size_t> (v)].clear();
    }

    noise.prepare (rate, blockSize);
    noise.setLevelScale (1.5f);
    controls.prepare (rate, blockSize, numVoices);
    publishControlPorts();
    flags = RouteFlags{};
    lfo2Mono = false;

    for (int v = 0; v < numVoices; ++v)
        buildPatch (v);

    auto& kb = keyboard();
    for (int v = 0; v < numVoices; ++v)
    {
        kb.addVoice (v);
        voiceEnabled[static_cast<size_t> (v)] = 1;
    }
    kb.setKeyRange (12, 127, NoteEvent::anyChannel);
    kb.setPlayingMode (0, 1, 1);

    for (auto& voice : voices)
        setUpVoice (voice);

    // Keyboard output 0 follows the gliding pitch, 1..3 the note itself.
    for (int v = 0; v < numVoices; ++v)
        for (int k = 0; k < KeyboardController::numKeyboardOutputs; ++k)
            kb.setKeyboardOutputFollowsGlide (v, k, k == 0);
}

void SynthEngine::Impl::publishControlPorts()
{
    for (int v = 0; v < numVoices; ++v)
        for (int kind = 0; kind < ControlSignalKinds::numPerVoice; ++kind)
        {
            auto* signal = keyboard().getVoiceSignal (kind, v);
            auto& port = voiceSignalPorts[static_cast<size_t> (v)][static_cast<size_t> (kind)];
            port.publish (signal != nullptr ? signal->samples.data() : nullptr, OutputPort::blockConstant,
                          ControlSignalKinds::polarity (kind));
        }
    for (int slot = 0; slot < ControlSignalKinds::numControllerSlots; ++slot)
    {
        const int kind = slot + ControlSignalKinds::firstController;
        auto* signal = keyboard().getControllerSignal (kind);
        controllerSignalPorts[static_cast<size_t> (slot)].publish (signal != nullptr ? signal->samples.data() : nullptr,
                                                                   OutputPort::blockConstant,
                                                                   ControlSignalKinds::polarity (kind));
    }
}

void SynthEngine::Impl::buildPatch (int v)
{
    auto make = [this, v] (int source, int input, float amount, int kind)
    { route (routeConnect, source, input, amount, 0, v, kind); };

    for (int input : {217, 229, 241, 295, 300}) // EG1..EG3 gate, LFO1 and LFO2 gate
        make (gatePort, input, unityScale, 0);
    for (int input : {218, 230, 242}) // EG1..EG3 trigger
        make (triggerPort, input, unityScale, 0);
    for (int input : {137, 144}) // EG1's amplitude into both amplifiers
        make (65, input, unityScale, 1);

    if (externalOscillators == 0)
    {
        for (int input : {0, 11, 21})
        {
            make (keyboardPort, input, keyboardScale, 2);
            make (pitchBendPort, input, 12.0f, 2);
        }
        flags.keyboardToOscillator = true;
        make (0, 96, unityScale, 0);
        make (12, 99, unityScale, 0);
        make (5, 17, unityScale, 0);
        make (6, 81, unityScale, 0);
        make (6, 87, unityScale, 0);
    }
    if (externalFilters == 0)
    {
        make (70, 90, unityScale, 1);
        make (70, 93, unityScale, 1);
        for (int input : {329, 333})
        {
            make (45, input, envelopeScale, 0);
            make (46, input, envelopeScale, 0);
            make (keyboard1Port, input, keyboardScale, 2);
        }
        for (int source : {47, 48, 42})
            make (source, 328, unityScale, 0);
        make (legacyFilterOutput, 132, unityScale, 0);
        make (legacyFilterOutput, 139, unityScale, 0);
    }
    make (noisePort, 84, unityScale, 0); // noise into its level stage
    for (int input : {136, 143})         // the noise level into both amplifiers
        make (43, input, unityScale, 0);
}

void SynthEngine::Impl::setUpVoice (EngineVoice& voice)
{
    voice.setEnvelopeSustain (0, 1.0f);
    voice.setEnvelopeAttack (0, 1.0f);
    voice.setEnvelopeDecay (0, 0.0f);
    voice.setEnvelopeRelease (0, 10.0f);
    for (int e : {1, 2})
    {
        voice.setEnvelopeSustain (e, 0.0f);
        voice.setEnvelopeAttack (e, 0.5f);
        voice.setEnvelopeDecay (e, 0.0f);
        voice.setEnvelopeRelease (e, 10.0f);
    }
    for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
    {
        voice.configureEnvelope (e, 1, 1, 1, 0, 0, 1.4f, 0.8f, 0.8f, 0.001f);
        voice.setEnvelopeFlag (e, 1);
    }
    for (int stage = 0; stage < EngineVoice::numLevelStages; ++stage)
        for (int parameter : {0, 6, 7})
            voice.setLevel (stage, 1.0f, parameter);
    for (int stage : {5, 0, 6, 1})
        voice.setLevelModes (stage, 1, 1);
    for (int stage : {2, 3, 4})
        voice.setLevelModes (stage, 1, 0);
    for (int side = 0; side < EngineVoice::numAmplifiers; ++side)
    {
        for (int gain : {0, 1, 2, 6, 7})
            voice.setPan (side, 1.0f, gain);
        voice.setAmplifierModes (side, 1, 1);
    }
    static constexpr int32_t ranges[] = {11, 11, 7};
    static constexpr float widths[] = {0.0f, 0.0f, 0.5f};
    for (int o = 0; o < 3; ++o)
    {
        voice.setOscillatorRange (o, ranges[o]);
        voice.setOscillatorWidth (o, widths[o], 0, 0);
        voice.configureOscillator (o, {1, 1, 0, 1, 1, 0, 0, 0, 1});
        voice.setOscillatorParameter (o, 1.0f, 0);
        voice.setOscillatorTune (o, 1.0f);
    }
    voice.applySpread (0.2f);
}

void SynthEngine::Impl::setSampleRate (double rate)
{
    sampleRate = rate;
    samplesPerMs = rate * 0.001;
    inverseSampleRate = 1.0 / rate;
    for (auto& voice : voices)
        voice.setSampleRate (static_cast<float> (rate));
    controls.setSampleRate (static_cast<float> (rate));
    noise.setSampleRate (static_cast<float> (rate));
}

void SynthEngine::Impl::resetAll()
{
    for (auto& voice : voices)
        voice.freeBuffers();
    noise.reset();
    controls.freeBuffers();
}

void SynthEngine::Impl::resetVoices()
{
    for (auto& voice : voices)
        voice.reset();
    controls.resetVoices();
}

//==============================================================================
// Per chunk

void SynthEngine::Impl::processVoiceModulation (int v)
{
    if (!validVoice (v))
        return;
    auto& voice = voices[static_cast<size_t> (v)];
    voice.processModulation();
    const int32_t events = voice.takeEnvelopeEventCount (0);
    if (events != lastEnvelopeEvents[static_cast<size_t> (v)])
        voice.markLevelDirty (0);
    lastEnvelopeEvents[static_cast<size_t> (v)] = events;
}

void SynthEngine::Impl::processNoise()
{
    noise.process();
    noise.countActiveVoice (-1);
}

void SynthEngine::Impl::processVoiceOutput (int v)
{
    if (!validVoice (v))
        return;
    auto& voice = voices[static_cast<size_t> (v)];
    voice.processLfo (0);
    voice.processLfo (1);
    // Voices 1..15 run their LFOs from voice 0's cycle (LFO2 only in mono),
    // so every voice's LFO keeps the same phase. Copying once after voice 0
    // has run gives what copying after every voice would: the later copies
    // would only write voice 0's unchanged state again.
    if (v == 0)
    {
        float phase = 0.0f, value = 0.0f;
        int32_t a = 0, b = 0;
        for (int lfo = 0; lfo < (lfo2Mono ? 2 : 1); ++lfo)
        {
            voice.getLfoState (lfo, phase, value, a, b);
            for (int other = 1; other < numVoices; ++other)
                voices[static_cast<size_t> (other)].setLfoState (lfo, phase, value, a, b);
        }
    }
    voice.processOutput();
}

bool SynthEngine::Impl::isVoiceSounding (int v) const noexcept
{
    return validVoice (v) && voices[static_cast<size_t> (v)].isSounding() != 0;
}

bool SynthEngine::Impl::isVoiceActive (int v) const noexcept
{
    return validVoice (v) && voices[static_cast<size_t> (v)].isActive() != 0;
}

//==============================================================================
// Routes by id

const OutputPort* SynthEngine::Impl::acquireSourceBuffer (int sourceId, int voice)
{
    const int port = EngineSourceIds::outputPort (sourceId);
    return port < 0 ? nullptr : getOutput (port, voice);
}

void SynthEngine::Impl::releaseSourceBuffer (int sourceId, int voice)
{
    const int port = EngineSourceIds::outputPort (sourceId);
    if (port >= 0)
        releaseOutput (port, voice);
}

bool SynthEngine::Impl::connectMapped (int targetId, int sourceId, int keyOffset, const OutputPort* buffer, int voice,
                                       int kind)
{
    const int input = EngineTargetIds::inputPort (targetId);
    const int keyBase = EngineSourceIds::routeKeyBase (sourceId);
    if (input < 0 || keyBase < 0)
        return false;
    return addRoute (input, keyBase + keyOffset + EngineTargetIds::keyExtra (targetId), buffer, voice, kind, 0);
}

bool SynthEngine::Impl::disconnectMapped (int targetId, int sourceId, int keyOffset, int voice)
{
    const int input = EngineTargetIds::inputPort (targetId);
    const int keyBase = EngineSourceIds::routeKeyBase (sourceId);
    if (input < 0 || keyBase < 0)
        return false;
    return removeRoute (input, keyBase + keyOffset + EngineTargetIds::keyExtra (targetId), voice);
}

void SynthEngine::Impl::setRouteAmount (int targetId, int sourceId, int keyOffset, float amount, int voice)
{
    const int input = EngineTargetIds::inputPort (targetId);
    const int keyBase = EngineSourceIds::routeKeyBase (sourceId);
    if (input >= 0 && keyBase >= 0)
        setPortRouteAmount (input, keyBase, keyOffset + EngineTargetIds::keyExtra (targetId), amount, voice);
}

//==============================================================================
// Port level

const OutputPort* SynthEngine::Impl::getOutput (int port, int voice)
{
    if (!validVoice (voice))
        return nullptr;
    if (port == noisePort)
        return noise.getOutput (NoiseSection::noiseOutput, voice);
    if (port >= firstControlPort && port <= lastControlPort)
    {
        const int kind = controlKindForPort (port);
        if (kind < 0 || controls.getVoiceSignal (kind, 0, voice) == nullptr)
            return nullptr;
        return ControlSignalKinds::isPerVoice (kind)
                   ? &voiceSignalPorts[static_cast<size_t> (voice)][static_cast<size_t> (kind)]
                   : &controllerSignalPorts[static_cast<size_t> (kind - ControlSignalKinds::firstController)];
    }
    return voices[static_cast<size_t> (voice)].getOutput (port);
}

void SynthEngine::Impl::releaseOutput (int port, int voice)
{
    if (!validVoice (voice))
        return;
    if (port == noisePort)
        noise.releaseOutput (NoiseSection::noiseOutput);
    else if (port >= firstControlPort && port <= lastControlPort)
    {
        const int kind = controlKindForPort (port);
        if (kind >= 0)
            controls.releaseVoiceSignal (kind, 0, voice);
    }
    else
        voices[static_cast<size_t> (voice)].releaseOutput (port);
}

bool SynthEngine::Impl::addRoute (int inputPort, int key, const OutputPort* buffer, int voice, int kind, int flag)
{
    if (!validVoice (voice) || buffer == nullptr || inputPort < 0 || inputPort > lastInputPort)
        return false;
    const bool toNoise = inputPort >= firstNoiseInput && inputPort <= lastNoiseInput;
    if (toNoise && noiseInputFor (inputPort) < 0)
        return false;
    if (!routes[static_cast<size_t> (voice)].add (inputPort, key))
        return false;

    auto& v = voices[static_cast<size_t> (voice)];
    if (toNoise)
        noise.connectInput (noiseInputFor (inputPort), buffer, key, voice, kind, flag);
    else if (inputPort >= firstFanOut)
    {
        const auto fan = fanOutFor (inputPort);
        for (int i = 0; i < fan.count; ++i)
            v.connect (fan.inputs[i], key, buffer, kind, flag);
    }
    else
        v.connect (inputPort, key, buffer, kind, flag);
    return true;
}

bool SynthEngine::Impl::removeRoute (int inputPort, int key, int voice)
{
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

void SynthEngine::Impl::setPortRouteAmount (int inputPort, int sourcePort, int keyOffset, float amount, int voice)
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
        for (int i = 0; i < fan.count; ++i)
            v.setRouteParameter (fan.inputs[i], sourcePort, keyOffset, i == 1 && fan.negateSecond ? -amount : amount);
    }
    else
        v.setRouteParameter (inputPort, sourcePort, keyOffset, amount);
}

bool SynthEngine::Impl::connect (int inputPort, int sourcePort, int keyOffset, int voice, int kind)
{
    if (inputPort < 0 || sourcePort < 0 || !validVoice (voice))
        return false;
    if (routes[static_cast<size_t> (voice)].contains (inputPort, sourcePort + keyOffset))
        return false;
    const auto* buffer = getOutput (sourcePort, voice);
    if (buffer == nullptr)
        return false;
    if (!addRoute (inputPort, sourcePort + keyOffset, buffer, voice, kind, 0))
    {
        releaseOutput (sourcePort, voice);
        return false;
    }
    return true;
}

bool SynthEngine::Impl::disconnect (int inputPort, int sourcePort, int keyOffset, int voice)
{
    if (inputPort < 0 || sourcePort < 0)
        return false;
    if (!removeRoute (inputPort, sourcePort + keyOffset, voice))
        return false;
    releaseOutput (sourcePort, voice);
    return true;
}

void SynthEngine::Impl::route (int op, int sourcePort, int inputPort, float amount, int keyOffset, int voice, int kind)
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
                       if (connect (inputPort, sourcePort, keyOffset, v, kind))
                           setPortRouteAmount (inputPort, sourcePort, keyOffset, amount, v);
                   }
                   else if (op == routeSetAmount)
                       setPortRouteAmount (inputPort, sourcePort, keyOffset, amount, v);
               });
}

int SynthEngine::Impl::getRouteCount (int voice) const noexcept
{
    return validVoice (voice) ? routes[static_cast<size_t> (voice)].size() : 0;
}

bool SynthEngine::Impl::hasRoute (int inputPort, int key, int voice) const noexcept
{
    return validVoice (voice) && routes[static_cast<size_t> (voice)].contains (inputPort, key);
}

void SynthEngine::Impl::setOptionalRoute (bool& flag, bool on, int sourcePort, int inputPort, float amount)
{
    if (on == flag)
        return;
    route (on ? routeConnect : routeDisconnect, sourcePort, inputPort, amount, 0, -1);
    flag = on;
}

//==============================================================================
// Parameter setters

void SynthEngine::Impl::setArpeggiator (int on, int mode, int octaves, double rate, int sync, double syncValue)
{
    // The on/off copy lives in the controller, which detects the switch.
    keyboard().setArpeggiator (on != 0, Arpeggiator::modeFromInt (mode), octaves, rate, sync != 0, syncValue);
}

void SynthEngine::Impl::setEnvelope (int envelope, int voice, float attack, float decay, float sustain, float release,
                                     int mode)
{
    forVoices (voice,
               [&] (int v)
               {
                   auto& ev = voices[static_cast<size_t> (v)];
                   ev.setEnvelopeAttack (envelope, attack);
                   ev.setEnvelopeDecay (envelope, decay);
                   ev.setEnvelopeSustain (envelope, sustain);
                   ev.setEnvelopeRelease (envelope, release);
                   ev.setEnvelopeMode (envelope, mode);
               });
}

void SynthEngine::Impl::configureEnvelope (int envelope, int voice, int a, int b, int c, float d, float e, float f,
                                           float g)
{
    forVoices (voice, [&] (int v)
               { voices[static_cast<size_t> (v)].configureEnvelope (envelope, a, b, c, 0, 0, d, e, f, g); });
}

void SynthEngine::Impl::setFilterFollow (bool on)
{
    for (auto& voice : voices)
        voice.setFilterFollow (on ? 1u : 0u);
}

void SynthEngine::Impl::setFilter (int filter, int type, float frequency, float resonance, float, float envelopeAmount,
                                   float)
{
    const float q = Conv::filterResonance (resonance);
    const int32_t code = Conv::filterTypeCode (type);
    const int stage = filter == 0 ? 3 : 4; // the filter's envelope-amount stage
    for (auto& voice : voices)
    {
        voice.setLegacyFilter (filter, frequency, q, 0, code, 1.0f, 0, 0);
        voice.setLevel (stage, envelopeAmount, 0);
    }
}

void SynthEngine::Impl::setGlide (float time, int glideType, int glideCurve)
{
    keyboard().setGlide (time, Glide::modeFromParameter (glideType));
    if (const auto curve = Glide::curveFromParameter (glideCurve))
        keyboard().setGlideCurve (*curve);
}

void SynthEngine::Impl::setLfo (int lfo, int wave, float rate, float fade, int sync, double rateValue, int trigger,
                                int mono)
{
    const int index = lfo == 0 ? 0 : 1;
    const auto waveFlags = Conv::lfoWaveFlags (wave);
    for (auto& voice : voices)
    {
        voice.setLfoRate (index, rate, rateValue);
        voice.setLfoSync (index, sync, tempo);
        voice.setLfoDelay (index, 0.0f, fade);
        if (waveFlags)
        {
            const auto& w = *waveFlags;
            voice.setLfoWaveFlags (index, w[0], w[1], w[2], w[3], w[4], w[5]);
        }
    }

    // Key trigger: LFO1 restarts with the controller-wide trigger; LFO2 with
    // it in mono, else with the voice's own trigger.
    if (index == 0)
    {
        setOptionalRoute (flags.lfo1Trigger, trigger != 0, controllerTriggerPort, lfo1Restart, unityScale);
        return;
    }
    lfo2Mono = mono != 0;
    setOptionalRoute (flags.lfo2MonoTrigger, trigger != 0 && mono != 0, controllerTriggerPort, lfo2Restart, unityScale);
    setOptionalRoute (flags.lfo2VoiceTrigger, trigger != 0 && mono == 0, triggerPort, lfo2Restart, unityScale);
}

void SynthEngine::Impl::setLfoDepth (int lfo, float value)
{
    for (auto& voice : voices)
        voice.setLfoShape (lfo == 0 ? 0 : 1, 0.5f, value);
}

void SynthEngine::Impl::setMasterTune (float semitones)
{
    const float ratio = Conv::semitonesToRatio (semitones);
    for (auto& voice : voices)
        voice.setPitchRatio (ratio, 0.0f);
}

void SynthEngine::Impl::setNoise (int type, float lowpassHz, float lowpassRes, float highpassHz, float highpassRes,
                                  float levelDb, float pan)
{
    const float level = Conv::noiseLevel (levelDb);
    for (auto& voice : voices)
    {
        voice.setLevel (1, level, 7);
        voice.setPan (0, Conv::panGain (0, pan), 2);
        voice.setPan (1, Conv::panGain (1, pan), 2);
    }
    const int32_t code = Conv::noiseTypeCode (type);
    for (int v = 0; v < numVoices; ++v)
        noise.setNoiseType (code, v);
    noise.setFilters (lowpassHz, lowpassRes, highpassHz, highpassRes);
}

void SynthEngine::Impl::setFrequencyModulation (int mode, float amount)
{
    for (auto& voice : voices)
        voice.setLevel (2, amount, 0);
    if (externalOscillators != 0)
        return;
    // The legacy oscillator's FM: the FM level into its pitch (X-MOD) or its
    // linear FM input (LIN).
    const bool linear = mode == 1;
    setOptionalRoute (flags.frequencyModulation[0], !linear, fmLevelPort, legacyOscillatorPitch, keyboardScale);
    setOptionalRoute (flags.frequencyModulation[1], linear, fmLevelPort, legacyOscillatorLinearFm, keyboardScale);
}

void SynthEngine::Impl::setRoutingSwitch (int routingSwitch, bool on)
{
    if (routingSwitch < 0 || routingSwitch >= static_cast<int> (flags.routingSwitches.size()) || externalFilters != 0)
        return;
    // Switches 0..5: VCO1, VCO2, VCO3 level outputs into the legacy filter
    // inputs of VCF1 (even) and VCF2 (odd); 6: VCF1's output into VCF2.
    static constexpr int sources[] = {47, 47, 42, 42, 48, 48, legacyFilterOutput};
    const int input = routingSwitch % 2 == 0 && routingSwitch < 6 ? 328 : 332;
    setOptionalRoute (flags.routingSwitches[static_cast<size_t> (routingSwitch)], on, sources[routingSwitch], input,
                      routingSwitchAmount);
}

void SynthEngine::Impl::setOscillatorLevel (int oscillator, float dB)
{
    if (oscillator < 0 || oscillator > 2)
        return;
    const float level = Conv::oscillatorLevel (dB);
    for (auto& voice : voices)
        voice.setLevel (oscillatorLevelStage[oscillator], level, 0);
}

void SynthEngine::Impl::setOscillatorWave (int oscillator, float value)
{
    for (auto& voice : voices)
        voice.setOscillatorParameterB (oscillator, value);
}

void SynthEngine::Impl::setOscillatorRange (int oscillator, int range)
{
    const int32_t code = Conv::oscillatorRangeCode (range);
    for (auto& voice : voices)
        voice.setOscillatorRange (oscillator, code);
}

void SynthEngine::Impl::setOscillatorTune (int oscillator, float value)
{
    for (auto& voice : voices)
        voice.setOscillatorTune (oscillator, value);
}

void SynthEngine::Impl::setOscillatorWidth (int oscillator, float value)
{
    for (auto& voice : voices)
        voice.setOscillatorWidth (oscillator, value, 0, 0);
}

void SynthEngine::Impl::setVoiceDetune (int voice, float ratio)
{
    if (!validVoice (voice))
        return;
    for (int o = 0; o < 3; ++o)
        voices[static_cast<size_t> (voice)].setOscillatorDetune (o, ratio);
}

void SynthEngine::Impl::setOscillatorKeyboardOff (int, bool off)
{
    if (externalOscillators != 0)
        return;
    setOptionalRoute (flags.keyboardToOscillator, !off, keyboardPort, legacyOscillator1Pitch, keyboardScale);
}

void SynthEngine::Impl::setPan (int channel, float pan)
{
    for (auto& voice : voices)
    {
        voice.setPan (0, Conv::panGain (0, pan), channel);
        voice.setPan (1, Conv::panGain (1, pan), channel);
    }
}

void SynthEngine::Impl::setPlayingMode (int mode, int voicesPerNote)
{
    keyboard().setPlayingMode (KeyboardController::controllerModeForEngineMode (mode), voicesPerNote, 1);
}

void SynthEngine::Impl::setTempo (double bpm)
{
    tempo = bpm;
    keyboard().setTempo (bpm);
}
