/*
 * Holds the state behind SynthEngine and passes most calls straight to the part that does the
 * work: notes to the keyboard inside controls, wheel and pressure values to controls, routes to
 * router. The per-chunk steps are written inline and act on one voice at a time. In them voice 0
 * has a special part, as its LFO state is copied to the others once it has run, so it must be
 * processed first in a chunk. The switch setters share RouteFlags, which mirrors the routes they
 * have made.
 */
#pragma once

#include "dsp/modules/NoiseSection.h"
#include "engine/EngineRouter.h"
#include "engine/LookupTables.h"
#include "engine/SynthEngine.h"
#include "engine/keyboard/ControlSection.h"
#include "engine/voice/EngineVoice.h"

#include <array>
#include <cstdint>

// What SynthEngine forwards to: the lookup tables, the control section, the
// noise section and the sixteen voices, in that order (destroyed in reverse),
// plus the built-in patch and the switch routes it wires through its router.
// Audio thread only once constructed.
class SynthEngine::Impl : private KeyboardController::VoiceModeListener
{
public:
    static constexpr int numVoices = SynthEngine::numVoices;
    // The router is built on the voices array below, so its own voice count has to agree with this
    // one.
    static_assert (EngineRouter::numVoices == numVoices);
    static constexpr int blockSize = SynthEngine::blockSize;

    Impl();
    ~Impl() override;
    // Not copyable: the keyboard holds a pointer to this object as its listener, and a copy would
    // not be registered.
    Impl (const Impl&) = delete;
    Impl& operator= (const Impl&) = delete;

    // Set-up
    void prepare (double sampleRate);
    void setSampleRate (double sampleRate);
    // Only the noise section is told about the largest rate; the voices and the control section
    // get theirs through setSampleRate.
    void reserveRate (double largestRate) { noise.reserve (largestRate); }
    void resetAll();
    void resetVoices();
    void setExternalUnits (int filters, int oscillators) noexcept;
    // Off, for tests: resting envelopes run their whole block, the reference.
    void setEnvelopeRestSkipping (bool on) noexcept
    {
        for (auto& voice : voices)
            voice.setEnvelopeRestSkipping (on);
    }

    // Per chunk
    void tick() { controls.tick(); }
    // Inline, as the voice steps they call: Synth runs them for every voice,
    // idle or not, each chunk.
    void processVoiceModulation (int v)
    {
        if (!validVoice (v))
            return;
        // The count is taken after processModulation, so it covers the chunk just computed. A
        // count that differs from the last chunk's marks level stage 0 dirty: 2 after 2 does
        // nothing, 3 after 2 or 0 after 2 marks it.
        auto& voice = voices[static_cast<size_t> (v)];
        voice.processModulation();
        const int32_t events = voice.takeEnvelopeEventCount (0);
        if (events != lastEnvelopeEvents[static_cast<size_t> (v)])
            voice.markLevelDirty (0);
        // Stored even when nothing changed, so the next chunk is compared with this one and not
        // with an older count.
        lastEnvelopeEvents[static_cast<size_t> (v)] = events;
    }
    void setNoiseVoiceActive (int voice, bool on) { noise.setVoiceActive (voice, on); }
    void processNoise();
    void processVoiceOutput (int v)
    {
        if (!validVoice (v))
            return;
        auto& voice = voices[static_cast<size_t> (v)];
        voice.processLfo (0);
        voice.processLfo (1);
        // Placed after both LFOs of voice 0 have run and before its output. If another voice ran
        // earlier in the chunk, it would still work from the state copied in the chunk before.
        if (v == 0)
            copyLfoCycles();
        voice.processOutput();
    }
    bool isVoiceSounding (int voice) const noexcept
    {
        // The range test comes first, so an index outside 0 to 15 gives false and never reaches
        // the array.
        return validVoice (voice) && voices[static_cast<size_t> (voice)].isSounding() != 0;
    }
    bool isVoiceActive (int voice) const noexcept
    {
        return validVoice (voice) && voices[static_cast<size_t> (voice)].isActive() != 0;
    }
    void endBlock() { controls.endBlock(); }

    // Notes and controllers
    void handleNoteEvent (NoteEvent ev) { keyboard().handleNoteEvent (ev); }
    // The pedal applies to all channels, unlike the wheel, bend and pressure calls below, which
    // carry a channel.
    void setSustain (bool on) { keyboard().setSustain (on, NoteEvent::anyChannel); }
    void setArpHoldMode (bool on) { keyboard().setHoldMode (on); }
    void setPitchBend (float value, int channel) { controls.setPitchBend (value, channel); }
    void setModWheel (float value, int channel) { controls.setModWheel (value, channel); }
    void setExpression (float value, int channel) { controls.setExpression (value, channel); }
    void setChannelPressure (float value, int channel) { controls.setChannelPressure (value, channel); }
    void setPolyPressure (float pressure, int note, int channel) { controls.setPolyPressure (pressure, note, channel); }
    // Goes through controls because the keyboard() accessor of this class is not const.
    int getArpStep() const noexcept { return controls.keyboard().getArpStep(); }

    // Routes by id and at port level: see EngineRouter.
    const OutputPort* acquireSourceBuffer (int sourceId, int voice)
    {
        return router.acquireSourceBuffer (sourceId, voice);
    }
    void releaseSourceBuffer (int sourceId, int voice) { router.releaseSourceBuffer (sourceId, voice); }
    bool connectMapped (int targetId, int sourceId, int keyOffset, const OutputPort* buffer, int voice, int kind)
    {
        return router.connectMapped (targetId, sourceId, keyOffset, buffer, voice, kind);
    }
    bool disconnectMapped (int targetId, int sourceId, int keyOffset, int voice)
    {
        return router.disconnectMapped (targetId, sourceId, keyOffset, voice);
    }
    void setRouteAmount (int targetId, int sourceId, int keyOffset, float amount, int voice)
    {
        router.setRouteAmount (targetId, sourceId, keyOffset, amount, voice);
    }
    const OutputPort* getOutput (int port, int voice) { return router.getOutput (port, voice); }
    void releaseOutput (int port, int voice) { router.releaseOutput (port, voice); }
    // Takes the input port before the source port, the reverse of the order used for router.route
    // in buildPatch.
    bool connect (int inputPort, int sourcePort, int keyOffset, int voice, int kind)
    {
        return router.connect (inputPort, sourcePort, keyOffset, voice, kind);
    }
    bool disconnect (int inputPort, int sourcePort, int keyOffset, int voice)
    {
        return router.disconnect (inputPort, sourcePort, keyOffset, voice);
    }

    // Parameter setters
    void setArpeggiator (int on, int mode, int octaves, double rate, int sync, double syncValue);
    // The steps are passed on unchanged; no copy is kept here.
    void setArpSteps (int lastStep, int s1, int s2, int s3, int s4, int s5)
    {
        keyboard().setArpSteps (lastStep, s1, s2, s3, s4, s5);
    }
    void setEnvelope (int envelope, int voice, float attack, float decay, float sustain, float release, int mode);
    void configureEnvelope (int envelope, int voice, int a, int b, int c, float d, float e, float f, float g);
    void setFilterFollow (bool on);
    void setFilter (int filter, int type, float frequency, float resonance, float keyTracking, float envelopeAmount,
                    float pan);
    void setGlide (float time, int glideType, int glideCurve);
    void setLfo (int lfo, int wave, float rate, float fade, int sync, double rateValue, int trigger, int mono);
    void setLfoDepth (int lfo, float value);
    void setMasterTune (float semitones);
    void setNoise (int type, float lowpassHz, float lowpassRes, float highpassHz, float highpassRes, float levelDb,
                   float pan);
    void setFrequencyModulation (int mode, float amount);
    void setRoutingSwitch (int routingSwitch, bool on);
    void setOscillatorLevel (int oscillator, float dB);
    void setOscillatorWave (int oscillator, float value);
    void setOscillatorRange (int oscillator, int range);
    void setOscillatorTune (int oscillator, float value);
    void setOscillatorWidth (int oscillator, float value);
    void setVoiceDetune (int voice, float ratio);
    void setOscillatorKeyboardOff (int oscillator, bool off);
    void setPan (int channel, float pan);
    void setPlayingMode (int mode, int voicesPerNote);
    void setTempo (double bpm);

    // Read-outs for Synth and the tests.
    double getSampleRate() const noexcept { return sampleRate; }
    double getTempo() const noexcept { return tempo; }
    int getExternalFilters() const noexcept { return externalFilters; }
    int getExternalOscillators() const noexcept { return externalOscillators; }
    int getRouteCount (int voice) const noexcept { return router.getRouteCount (voice); }
    bool hasRoute (int inputPort, int key, int voice) const noexcept { return router.hasRoute (inputPort, key, voice); }
    // The index must be 0 to 15. Unlike the per-chunk steps, the two getVoice calls do not test
    // it.
    EngineVoice& getVoice (int voice) noexcept { return voices[static_cast<size_t> (voice)]; }
    const EngineVoice& getVoice (int voice) const noexcept { return voices[static_cast<size_t> (voice)]; }
    ControlSection& getControlSection() noexcept { return controls; }
    NoiseSection& getNoiseSection() noexcept { return noise; }
    const LookupTables& getLookupTables() const noexcept { return tables; }
    KeyboardController& keyboard() noexcept { return controls.keyboard(); }

    // Which optional routes the switch setters have made.
    struct RouteFlags
    {
        // Set by buildPatch when the built-in oscillators are in use, and from then on changed by
        // setOscillatorKeyboardOff.
        bool keyboardToOscillator = false;
        std::array<bool, 2> frequencyModulation{}; // X-MOD, LIN
        bool lfo1Trigger = false;                  // controller trigger -> LFO1 restart
        bool lfo2MonoTrigger = false;              // controller trigger -> LFO2 restart
        bool lfo2VoiceTrigger = false;             // voice trigger -> LFO2 restart
        // Indexed by the switch number of setRoutingSwitch, which also takes its upper limit from
        // this array's size.
        std::array<bool, 7> routingSwitches{};
    };
    const RouteFlags& getRouteFlags() const noexcept { return flags; }

private:
    void voiceMonophonicChanged (int voice, bool monophonic) override;
    void buildPatch (int voice);
    void setUpVoice (EngineVoice& voice);
    // The flag has to belong to exactly this pair of source and input, because it is taken as
    // proof that the route exists. Two routes sharing one flag would lose track of each other.
    void setOptionalRoute (bool& flag, bool on, int sourcePort, int inputPort, float amount);
    void copyLfoCycles() noexcept;
    static bool validVoice (int voice) noexcept { return voice >= 0 && voice < numVoices; }

    // The order of these members counts. The voices are given a pointer into the tables in
    // prepare, so the tables come first and are destroyed last.
    LookupTables tables;
    ControlSection controls;
    NoiseSection noise;
    std::array<EngineVoice, numVoices> voices;
    // Built from the three members named here, so it has to stay declared after them.
    EngineRouter router{voices, noise, controls};

    // The three rate figures start out matching 44100 Hz; prepare and setSampleRate replace them
    // together.
    double sampleRate = 44100.0;
    double samplesPerMs = 44.1;
    double inverseSampleRate = 1.0 / 44100.0;
    // Route amounts of the built-in patch: keyboard to pitch in semitones over
    // the keyboard signal's +-1 (48), filter envelope to cutoff (96), unity.
    float keyboardScale = 48.0f, envelopeScale = 96.0f, unityScale = 1.0f;
    std::array<int, numVoices> voiceEnabled{};
    // Event count of EG1 in each voice's last chunk, the reference for processVoiceModulation.
    std::array<int32_t, numVoices> lastEnvelopeEvents{};
    double tempo = 120.0; // BPM, for the next setArpeggiator and setLfo
    RouteFlags flags;
    // Shared by all seven routing switches.
    float routingSwitchAmount = 1.0f;
    bool lfo2Mono = false;
    // Zero means the built-in units are wired and their switches work; any other value turns off
    // that part of the patch.
    int externalFilters = 0;
    int externalOscillators = 0;
};
