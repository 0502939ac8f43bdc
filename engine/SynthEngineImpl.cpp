/*
 * Wires and configures the voices, the noise section and the keyboard controller behind
 * SynthEngine. prepare takes the rate, empties the router, builds the fixed patch voice by voice
 * and writes the default settings; the setters afterwards change values in the voices or make and
 * remove single routes. Switchable routes go through setOptionalRoute, which trusts a flag in
 * flags, so the flags and the router have to stay in step. The external unit counts decide which
 * built-in routes get made, so setExternalUnits has to run before prepare. Values that a voice
 * takes as a code or gain are converted through Conv on the way.
 */
#include "engine/SynthEngineImpl.h"

#include "engine/routing/InputPortNumber.h"
#include "engine/routing/OutputPortNumber.h"
#include "engine/voice/EngineSettingConversions.h"

#include <algorithm>

namespace
{
using Conv = EngineSettingConversions;
using Out = OutputPortNumber;
namespace InPorts = InputPortNumbers;
namespace OutPorts = OutputPortNumbers;

// The router and the port helpers work with plain ints, so the enum is converted here once rather
// than at each route.
constexpr int port (OutputPortNumber p) noexcept
{
    return OutPorts::toInt (p);
}

// The level stage whose input a level's signal enters, and the stage's output.
constexpr int levelInput (int stage) noexcept
{
    return InPorts::levelStage (stage, InPorts::levelSignal);
}

constexpr int levelOutput (int stage) noexcept
{
    return OutPorts::levelStage (stage);
}

// Level stages of VCO1, VCO2 and VCO3.
constexpr int oscillatorLevelStage[] = {EngineVoice::vco1LevelStage, EngineVoice::vco2LevelStage,
                                        EngineVoice::vco3LevelStage};
} // namespace

// Registering this object means the keyboard can call voiceMonophonicChanged from now on, also
// while prepare adds voices and sets the playing mode.
SynthEngine::Impl::Impl()
{
    keyboard().setVoiceModeListener (this);
}

SynthEngine::Impl::~Impl()
{
    // The members are destroyed after this body, voices before controls. Clearing the listener
    // first keeps the keyboard from calling into voices that are already gone.
    keyboard().setVoiceModeListener (nullptr);
}

// Called back by the keyboard controller. An index outside 0 to 15 is ignored, and the flag
// reaches the voice as 1 or 0.
void SynthEngine::Impl::voiceMonophonicChanged (int voice, bool monophonic)
{
    if (validVoice (voice))
        voices[static_cast<size_t> (voice)].setMonophonic (monophonic ? 1u : 0u);
}

//==============================================================================
// Set-up

void SynthEngine::Impl::setExternalUnits (int filters, int oscillators) noexcept
{
    // Just stores the counts; routes already made stay as they are. buildPatch reads them for the
    // fixed patch, and setFrequencyModulation, setRoutingSwitch and setOscillatorKeyboardOff read
    // them at each call to decide whether to do anything.
    externalFilters = filters;
    externalOscillators = oscillators;
}

// The order matters: the router is emptied before new routes are made, the control section is
// prepared before its ports are published, and the flags are cleared before buildPatch sets one of
// them. Parameter values written to the voices earlier are replaced by the defaults of setUpVoice,
// so the setters have to be called again afterwards.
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
        // Starting point for the comparison in processVoiceModulation: a first event count other
        // than 6 marks level stage 0 dirty, a count of 6 does not.
        lastEnvelopeEvents[static_cast<size_t> (v)] = 6;
    }
    // Drops the routes of an earlier prepare, so that buildPatch does not meet its own old
    // connections.
    router.clear();

    // Enough for the oversampling factors of this rate; reserveRate grows it.
    noise.prepare (rate, blockSize, 4.0 * rate);
    // The last argument above is the largest rate to make room for: preparing at 48000 Hz reserves
    // for 192000 Hz, which covers 4x oversampling.
    noise.setLevelScale (1.5f);
    controls.prepare (rate, blockSize, numVoices);
    router.publishControlPorts();
    // With the router emptied no switch route is left, so the flags start over too. A flag left at
    // true would make setOptionalRoute return early and the route would never be made again. This
    // has to come before buildPatch, which sets keyboardToOscillator.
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
    // The 0 is a mode in the controller's own numbering, unlike the argument of setPlayingMode
    // below, which is converted first.
    kb.setPlayingMode (0, 1, 1);

    for (auto& voice : voices)
        setUpVoice (voice);

    // Keyboard output 0 follows the gliding pitch, 1..3 the note itself.
    for (int v = 0; v < numVoices; ++v)
        for (int k = 0; k < KeyboardController::numKeyboardOutputs; ++k)
            kb.setKeyboardOutputFollowsGlide (v, k, k == 0);
}

// Makes the routes one voice starts with. The gates, triggers, amplifier envelope and noise are
// wired in any case; the oscillator and filter parts depend on the external unit counts.
void SynthEngine::Impl::buildPatch (int v)
{
    // Takes the source first and the input second, with key offset 0. A setter that later removes
    // one of these routes has to name the same source, input and key offset.
    auto make = [this, v] (int source, int input, float amount, int kind)
    { router.route (EngineRouter::routeConnect, source, input, amount, 0, v, kind); };
    using InPorts::amplifier;
    using InPorts::envelope;
    using InPorts::legacyFilter;
    using InPorts::legacyOscillator;
    using InPorts::lfo;

    for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
        make (port (Out::voiceGate), envelope (e, InPorts::envelopeGate), unityScale, 0);
    for (int l = 0; l < EngineVoice::numLfos; ++l)
        make (port (Out::voiceGate), lfo (l, InPorts::lfoGate), unityScale, 0);
    for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
        make (port (Out::voiceTrigger), envelope (e, InPorts::envelopeTrigger), unityScale, 0);
    for (int side = 0; side < EngineVoice::numAmplifiers; ++side) // EG1's level into both amplifiers
        make (OutPorts::envelope (0, OutPorts::envelopeLevel), amplifier (side, InPorts::amplifierEnvelope), unityScale,
              1);

    // With external oscillators none of these routes are made, and keyboardToOscillator stays
    // false to match.
    if (externalOscillators == 0)
    {
        for (int o = 0; o < 3; ++o)
        {
            make (port (Out::keyboard), InPorts::legacyOscillatorPitch (o), keyboardScale, 2);
            // The amount is in the same unit as keyboardScale. A bend signal of 1 gives 1 * 12 =
            // 12 semitones, as much as a keyboard signal of 0.25 gives with 0.25 * 48.
            make (port (Out::pitchBend), InPorts::legacyOscillatorPitch (o), 12.0f, 2);
        }
        // Records that the keyboard route of the second oscillator exists. Without it, the first
        // setOscillatorKeyboardOff with off set would see no change and leave the route in place.
        flags.keyboardToOscillator = true;
        make (OutPorts::legacyOscillator (0, 0), levelInput (EngineVoice::vco1LevelStage), unityScale, 0);
        make (OutPorts::legacyOscillator (2, 0), levelInput (EngineVoice::vco3LevelStage), unityScale, 0);
        make (OutPorts::legacyOscillator (0, 5), legacyOscillator (1, 6), unityScale, 0);
        make (OutPorts::legacyOscillator (1, 0), levelInput (EngineVoice::vco2LevelStage), unityScale, 0);
        // VCO2 also feeds the FM amount stage. The output of that stage is not connected here;
        // setFrequencyModulation picks its destination.
        make (OutPorts::legacyOscillator (1, 0), levelInput (EngineVoice::fmAmountStage), unityScale, 0);
    }
    if (externalFilters == 0)
    {
        // EG2 reaches the cutoff through two level stages, so setFilter can change the envelope
        // amount as a level without touching a route.
        const int eg2 = OutPorts::envelope (1, OutPorts::envelopeScaled);
        make (eg2, levelInput (EngineVoice::vcf1EnvelopeStage), unityScale, 1);
        make (eg2, levelInput (EngineVoice::vcf2EnvelopeStage), unityScale, 1);
        for (int f = 0; f < 2; ++f)
        {
            make (levelOutput (EngineVoice::vcf1EnvelopeStage), legacyFilter (f, 1), envelopeScale, 0);
            make (levelOutput (EngineVoice::vcf2EnvelopeStage), legacyFilter (f, 1), envelopeScale, 0);
            // The filters follow keyboard1 where the oscillators follow keyboard. As prepare lets
            // output 0 alone glide, the cutoff takes the new note at once while the pitch is still
            // gliding.
            make (port (Out::keyboard1), legacyFilter (f, 1), keyboardScale, 2);
        }
        // Fixed starting routes of the three oscillator levels into the input of the first filter.
        for (int stage : {EngineVoice::vco1LevelStage, EngineVoice::vco3LevelStage, EngineVoice::vco2LevelStage})
            make (levelOutput (stage), legacyFilter (0, 0), unityScale, 0);
        make (port (Out::legacyFilter), amplifier (0, InPorts::amplifierVcf1), unityScale, 0);
        make (port (Out::legacyFilter), amplifier (1, InPorts::amplifierVcf1), unityScale, 0);
    }
    make (port (Out::noise), levelInput (EngineVoice::noiseLevelStage), unityScale, 0); // noise into its level stage
    for (int side = 0; side < EngineVoice::numAmplifiers; ++side) // the noise level into both amplifiers
        make (levelOutput (EngineVoice::noiseLevelStage), amplifier (side, InPorts::amplifierNoise), unityScale, 0);
}

// Writes the starting values straight to a voice, without the conversions the public setters use.
// EG1 starts with full sustain, because it drives both amplifiers; the other two envelopes start
// with sustain 0.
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
    // Parameters 0, 6 and 7 start at 1 in every stage. Later setOscillatorLevel, setFilter and
    // setFrequencyModulation overwrite parameter 0 of their stages, and setNoise overwrites
    // parameter 7 of the noise stage.
    for (int stage = 0; stage < EngineVoice::numLevelStages; ++stage)
        for (int parameter : {0, 6, 7})
            voice.setLevel (stage, 1.0f, parameter);
    for (int stage : {EngineVoice::vco1LevelStage, EngineVoice::vco2LevelStage, EngineVoice::vco3LevelStage,
                      EngineVoice::noiseLevelStage})
        voice.setLevelModes (stage, 1, 1);
    for (int stage : {EngineVoice::fmAmountStage, EngineVoice::vcf1EnvelopeStage, EngineVoice::vcf2EnvelopeStage})
        voice.setLevelModes (stage, 1, 0);
    for (int side = 0; side < EngineVoice::numAmplifiers; ++side)
    {
        // These are the gain slots that setPan selects with its channel argument; setNoise writes
        // slot 2.
        for (int gain : {0, 1, 2, 6, 7})
            voice.setPan (side, 1.0f, gain);
        voice.setAmplifierModes (side, 1, 1);
    }
    // Already codes in the voice's terms, so they skip the oscillatorRangeCode conversion that
    // setOscillatorRange makes.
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

// Changes the rate while routes, flags and parameter values stay. The three stored figures are
// derived together, for example 48000 Hz gives 48 samples per millisecond, so they must be updated
// together here and in prepare.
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

// Resets the voices and the controller's view of them together, so neither keeps notes the other
// has dropped. Routes and flags are left alone.
void SynthEngine::Impl::resetVoices()
{
    for (auto& voice : voices)
        voice.reset();
    controls.resetVoices();
}

//==============================================================================
// Per chunk

void SynthEngine::Impl::processNoise()
{
    noise.process();
    // Runs after process, so the change of the count cannot affect the chunk just rendered.
    noise.countActiveVoice (-1);
}

void SynthEngine::Impl::copyLfoCycles() noexcept
{
    // Voices 1..15 run their LFOs from voice 0's cycle (LFO2 only in mono),
    // so every voice's LFO keeps the same phase. Copying once after voice 0
    // has run gives what copying after every voice would: the later copies
    // would only write voice 0's unchanged state again.
    float phase = 0.0f, value = 0.0f;
    // The two integers are carried from voice 0 to the others unread, as part of the LFO state.
    int32_t a = 0, b = 0;
    // LFO1 is always shared. With lfo2Mono set the loop runs twice and writes 2 * 15 = 30 states,
    // otherwise 15.
    for (int lfo = 0; lfo < (lfo2Mono ? 2 : 1); ++lfo)
    {
        voices[0].getLfoState (lfo, phase, value, a, b);
        for (int other = 1; other < numVoices; ++other)
            voices[static_cast<size_t> (other)].setLfoState (lfo, phase, value, a, b);
    }
}

// Makes or removes a switchable route when the wanted state differs from the flag. Setters can
// therefore be called repeatedly with the same value without touching the router. One flag stands
// for the route in all voices, which is why the voice passed on is -1.
void SynthEngine::Impl::setOptionalRoute (bool& flag, bool on, int sourcePort, int inputPort, float amount)
{
    if (on == flag)
        return;
    router.route (on ? EngineRouter::routeConnect : EngineRouter::routeDisconnect, sourcePort, inputPort, amount, 0,
                  -1);
    flag = on;
}

//==============================================================================
// Parameter setters

void SynthEngine::Impl::setArpeggiator (int on, int mode, int octaves, double rate, int sync, double syncValue)
{
    // The on/off copy lives in the controller, which detects the switch.
    keyboard().setArpeggiator (on != 0, Arpeggiator::modeFromInt (mode), octaves, rate, sync != 0, syncValue);
}

// forVoices turns the voice argument into the indices the lambda is called with, so one call can
// set a single voice or all of them.
void SynthEngine::Impl::setEnvelope (int envelope, int voice, float attack, float decay, float sustain, float release,
                                     int mode)
{
    EngineRouter::forVoices (voice,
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
    // The two zeros are fixed arguments that callers cannot set; setUpVoice passes the same zeros
    // in its defaults.
    EngineRouter::forVoices (
        voice,
        [&] (int v) { voices[static_cast<size_t> (v)].configureEnvelope (envelope, a, b, c, 0, 0, d, e, f, g); });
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
    // Filter 0 uses the first envelope stage and any other index the second.
    const int stage = filter == 0 ? EngineVoice::vcf1EnvelopeStage : EngineVoice::vcf2EnvelopeStage;
    for (auto& voice : voices)
    {
        voice.setLegacyFilter (filter, frequency, q, 0, code, 1.0f, 0, 0);
        voice.setLevel (stage, envelopeAmount, 0);
    }
}

void SynthEngine::Impl::setGlide (float time, int glideType, int glideCurve)
{
    keyboard().setGlide (time, Glide::modeFromParameter (glideType));
    // The conversion gives no value for an unknown curve number. Time and mode have been applied
    // by then, so such a call still changes those two.
    if (const auto curve = Glide::curveFromParameter (glideCurve))
        keyboard().setGlideCurve (*curve);
}

void SynthEngine::Impl::setLfo (int lfo, int wave, float rate, float fade, int sync, double rateValue, int trigger,
                                int mono)
{
    // Any index other than 0 is treated as LFO2.
    const int index = lfo == 0 ? 0 : 1;
    const auto waveFlags = Conv::lfoWaveFlags (wave);
    for (auto& voice : voices)
    {
        voice.setLfoRate (index, rate, rateValue);
        // Uses the tempo stored last, so setTempo has to come before this call for a synced rate
        // to follow it.
        voice.setLfoSync (index, sync, tempo);
        voice.setLfoDelay (index, 0.0f, fade);
        // An unknown wave number has no flags; the wave then stays as it was while rate, sync and
        // fade are still updated.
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
        setOptionalRoute (flags.lfo1Trigger, trigger != 0, port (Out::controllerTrigger),
                          InPorts::lfo (0, InPorts::lfoRestart), unityScale);
        return;
    }
    // Stored for copyLfoCycles, which reads it in each chunk to decide whether LFO2 is shared.
    lfo2Mono = mono != 0;
    const int lfo2Restart = InPorts::lfo (1, InPorts::lfoRestart);
    // At most one of the two LFO2 routes is left on. With trigger 1, going from mono 0 to mono 1
    // makes the controller route and then removes the voice route; with trigger 0 both are
    // removed.
    setOptionalRoute (flags.lfo2MonoTrigger, trigger != 0 && mono != 0, port (Out::controllerTrigger), lfo2Restart,
                      unityScale);
    setOptionalRoute (flags.lfo2VoiceTrigger, trigger != 0 && mono == 0, port (Out::voiceTrigger), lfo2Restart,
                      unityScale);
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
        // The noise level goes to parameter 7 of its stage, unlike the oscillator levels, which
        // use parameter 0.
        voice.setLevel (EngineVoice::noiseLevelStage, level, 7);
        // Slot 2 is the noise gain of each amplifier, so setPan with channel 2 writes the same two
        // values and the later call wins.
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
    // The amount is set even with external oscillators; only the choice of route below depends on
    // the built-in ones.
    for (auto& voice : voices)
        voice.setLevel (EngineVoice::fmAmountStage, amount, 0);
    if (externalOscillators != 0)
        return;
    // The legacy oscillator's FM: the FM level into its pitch (X-MOD) or its
    // linear FM input (LIN).
    const bool linear = mode == 1;
    // Both destinations share this source. The two flags are set from opposite conditions, so one
    // route is on after the call and the other off.
    const int fmLevel = levelOutput (EngineVoice::fmAmountStage);
    setOptionalRoute (flags.frequencyModulation[0], !linear, fmLevel, InPorts::legacyOscillatorPitch (0),
                      keyboardScale);
    setOptionalRoute (flags.frequencyModulation[1], linear, fmLevel,
                      InPorts::legacyOscillator (0, InPorts::legacyOscillatorLinearFmPort), keyboardScale);
}

void SynthEngine::Impl::setRoutingSwitch (int routingSwitch, bool on)
{
    // The range test comes first because the number indexes both the flags and the sources table.
    // With external filters there is no built-in filter path to switch.
    if (routingSwitch < 0 || routingSwitch >= static_cast<int> (flags.routingSwitches.size()) || externalFilters != 0)
        return;
    // Switches 0..5: VCO1, VCO2, VCO3 level outputs into the legacy filter
    // inputs of VCF1 (even) and VCF2 (odd); 6: VCF1's output into VCF2.
    static constexpr int sources[] = {levelOutput (EngineVoice::vco1LevelStage),
                                      levelOutput (EngineVoice::vco1LevelStage),
                                      levelOutput (EngineVoice::vco2LevelStage),
                                      levelOutput (EngineVoice::vco2LevelStage),
                                      levelOutput (EngineVoice::vco3LevelStage),
                                      levelOutput (EngineVoice::vco3LevelStage),
                                      port (Out::legacyFilter)};
    // Switch 2 is even and below 6, so VCO2 goes to VCF1; switch 3 is odd, so VCO2 goes to VCF2.
    // Switch 6 is even too, and the second test sends it to VCF2.
    const int input = InPorts::legacyFilter (routingSwitch % 2 == 0 && routingSwitch < 6 ? 0 : 1, 0);
    setOptionalRoute (flags.routingSwitches[static_cast<size_t> (routingSwitch)], on, sources[routingSwitch], input,
                      routingSwitchAmount);
}

void SynthEngine::Impl::setOscillatorLevel (int oscillator, float dB)
{
    // Guards the three-entry stage table; other indices are ignored.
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
    // All three oscillators of the voice get the same ratio, so their tuning against one another
    // is kept.
    for (int o = 0; o < 3; ++o)
        voices[static_cast<size_t> (voice)].setOscillatorDetune (o, ratio);
}

void SynthEngine::Impl::setOscillatorKeyboardOff (int, bool off)
{
    if (externalOscillators != 0)
        return;
    // The flag says that the route exists, hence the inverted off. The pitch bend has a route of
    // its own into the same input, so bending still works with the keyboard route removed.
    setOptionalRoute (flags.keyboardToOscillator, !off, port (Out::keyboard), InPorts::legacyOscillatorPitch (1),
                      keyboardScale);
}

void SynthEngine::Impl::setPan (int channel, float pan)
{
    // The same pan position gives a separate gain for each side, written to the given slot of
    // amplifier 0 and amplifier 1.
    for (auto& voice : voices)
    {
        voice.setPan (0, Conv::panGain (0, pan), channel);
        voice.setPan (1, Conv::panGain (1, pan), channel);
    }
}

void SynthEngine::Impl::setPlayingMode (int mode, int voicesPerNote)
{
    // Engine modes and controller modes are numbered separately, so the mode is translated before
    // it reaches the controller.
    keyboard().setPlayingMode (KeyboardController::controllerModeForEngineMode (mode), voicesPerNote, 1);
}

void SynthEngine::Impl::setTempo (double bpm)
{
    // The keyboard hears of the new tempo at once. The LFOs are not touched here and take it with
    // the next setLfo.
    tempo = bpm;
    keyboard().setTempo (bpm);
}
