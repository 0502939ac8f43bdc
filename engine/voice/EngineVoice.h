#pragma once

#include "dsp/modules/AmplifierModule.h"
#include "dsp/modules/EnvelopeModule.h"
#include "dsp/modules/LevelModule.h"
#include "dsp/modules/LfoModule.h"
#include "dsp/modules/OutputPort.h"
#include "engine/legacy/FilterModule.h"
#include "engine/legacy/ModuleShell.h"
#include "engine/legacy/OscillatorModule.h"
#include "engine/legacy/SingleInputModule.h"
#include "engine/routing/InputPortNumber.h"
#include "engine/routing/OutputPortNumber.h"
#include "engine/voice/VoicePortMap.h"

#include <array>
#include <cstdint>

// One voice of the engine's modulation and amplification network: three
// envelopes, seven level stages, two amplifiers, two LFOs and a few inactive
// shells, wired by the engine through numbered ports (InputPortNumber,
// OutputPortNumber). EG1 decides whether the voice sounds. The audible
// oscillators and filters are the engine's voice units, not part of this.
//
// Audio thread only after prepare, apart from the process-wide spread
// sequence, which engines advance while they prepare, from any thread.
class EngineVoice
{
public:
    static constexpr int blockLength = 44; // the engine's chunk
    static constexpr int numLevelStages = VoicePortMap::numLevelStages;
    static constexpr int numAmplifiers = VoicePortMap::numAmplifiers;
    static constexpr int numEnvelopes = VoicePortMap::numEnvelopes;
    static constexpr int numLfos = VoicePortMap::numLfos;
    static constexpr int numOscillators = 3; // legacy oscillator settings kept per index
    static constexpr int numLegacyFilters = 2;

    // Envelope states that count as "not running" for EG1.
    // The level stages, by what each one scales.
    enum LevelStage : int
    {
        vco2LevelStage = 0,
        noiseLevelStage = 1,
        fmAmountStage = 2,
        vcf1EnvelopeStage = 3,
        vcf2EnvelopeStage = 4,
        vco1LevelStage = 5,
        vco3LevelStage = 6
    };

    static constexpr int32_t envelopeDone = EnvelopeModule::finishedState;
    static constexpr int32_t envelopeIdle = EnvelopeModule::idleState;

    // 261.62 Hz as a 32-bit float: middle C of the legacy oscillator's tuning.
    static constexpr float middleC = 261.62f;
    // The logistic step of the shared spread sequence, and its clamp.
    static constexpr double spreadGrowth = 3.99996;
    static constexpr double spreadLow = 1e-13;
    static constexpr double spreadHigh = 0.9999999999999;
    static constexpr double spreadStart = 0.2;

    EngineVoice() = default;
    EngineVoice (const EngineVoice&) = delete;
    EngineVoice& operator= (const EngineVoice&) = delete;

    // Lifecycle. prepare allocates the modules' block buffers; lfoTable is the
    // engine's 8192-point sine table with one guard point.
    void prepare (double sampleRate, const double* lfoTable);
    void setSampleRate (double sampleRate) noexcept;
    void reset() noexcept;
    void freeBuffers();

    // Routing, dispatched by port number; ports that name no module input or
    // output of the voice change nothing (getOutput then yields nullptr).
    void connect (int32_t inputPort, int32_t connectionId, const OutputPort* source, int32_t kind,
                  int32_t flag) noexcept;
    // Sets the amount of the connections whose id is outputPort + slot.
    void setRouteParameter (int32_t inputPort, int32_t outputPort, int32_t slot, float amount) noexcept;
    void disconnect (int32_t inputPort, int32_t connectionId) noexcept;
    OutputPort* getOutput (int32_t outputPort) noexcept;
    void releaseOutput (int32_t outputPort) noexcept;

    // Processing, once per chunk.
    uint32_t processModulation() noexcept;
    void processLfo (int lfo) noexcept // 0 LFO1, 1 LFO2, anything else nothing
    {
        if (lfo >= 0 && lfo < numLfos)
            lfos[static_cast<size_t> (lfo)].process();
    }
    void processOutput() noexcept
    {
        if (active != 0)
            processModules();
        active = sounding;
    }

    // State
    void setMonophonic (uint32_t on) noexcept;
    void setEnvelopeRestSkipping (bool on) noexcept
    {
        for (auto& envelope : envelopes)
            envelope.setRestSkipping (on);
    }
    int32_t takeEnvelopeEventCount (int envelope) noexcept
    {
        return envelope >= 0 && envelope < numEnvelopes ? envelopes[static_cast<size_t> (envelope)].takeEventCount()
                                                        : 0;
    }
    void markLevelDirty (int stage) noexcept;
    // The LFO's running cycle position (phase, ramp value, half, square), so
    // that the engine can make voices 1..15 follow voice 0.
    void getLfoState (int lfo, float& phase, float& value, int32_t& stateA, int32_t& stateB) const noexcept;
    void setLfoState (int lfo, float phase, float value, int32_t stateA, int32_t stateB) noexcept
    {
        if (lfo >= 0 && lfo < numLfos)
            lfos[static_cast<size_t> (lfo)].restoreState (phase, value, stateA, stateB);
    }

    // Settings forwarded to one module (the index names the instance; an index
    // out of range reaches nothing).
    void setEnvelopeAttack (int envelope, float ms) noexcept;
    void setEnvelopeDecay (int envelope, float ms) noexcept;
    void setEnvelopeSustain (int envelope, float level) noexcept;
    void setEnvelopeRelease (int envelope, float ms) noexcept;
    void setEnvelopeMode (int envelope, int32_t mode) noexcept;
    void setEnvelopeFlag (int envelope, int32_t flag) noexcept;
    void configureEnvelope (int envelope, int32_t attackSmooth, int32_t decaySmooth, int32_t releaseSmooth,
                            int32_t triggerMode, int32_t holdMode, float attackFactor, float decayUndershoot,
                            float releaseUndershoot, float threshold) noexcept;
    void setLfoDelay (int lfo, float delayMs, float fadeMs) noexcept;
    void setLfoRate (int lfo, float rate, double syncFactor) noexcept;
    void setLfoSync (int lfo, int32_t on, double bpm) noexcept;
    void setLfoWaveFlags (int lfo, int32_t sine, int32_t triangle, int32_t rampPlus, int32_t rampMinus, int32_t square,
                          int32_t random) noexcept;
    void setLfoShape (int lfo, float symmetry, float depth) noexcept;
    void setLevel (int stage, float value, int parameter) noexcept;
    void setLevelModes (int stage, int32_t a, int32_t multiplicative) noexcept;
    void setPan (int amplifier, float gain, int index) noexcept;
    void setAmplifierModes (int amplifier, int32_t a, int32_t multiplicative) noexcept;
    void applySpread (float amount) noexcept;

    // Legacy oscillator and filter settings: stored, never audible.
    void setOscillatorTune (int oscillator, float value) noexcept;
    void setOscillatorDetune (int oscillator, float ratio) noexcept;
    void setOscillatorRange (int oscillator, int32_t rangeCode) noexcept;
    void configureOscillator (int oscillator, const std::array<int32_t, 9>& values) noexcept;
    void setOscillatorParameter (int oscillator, float value, int which) noexcept;
    void setOscillatorWidth (int oscillator, float value, int32_t a, int32_t b) noexcept;
    void setOscillatorParameterB (int oscillator, float value) noexcept;
    int32_t getOscillatorMode() const noexcept { return legacyOscillator.getMode(); }
    void setPitchRatio (float ratio, float tuning) noexcept;
    void setLegacyFilter (int filter, double cutoff, float resonance, int32_t a, int32_t typeCode, float b, int32_t c,
                          int32_t d) noexcept;
    void setFilterFollow (uint32_t on) noexcept;

    // Words read by the engine.
    uint32_t isSounding() const noexcept { return sounding; }
    uint32_t isActive() const noexcept { return active; }
    uint32_t isMonophonic() const noexcept { return monophonic; }
    uint32_t isEnvelopeRunning() const noexcept { return envelopeRunning; }

    // Read-outs of the legacy fields.
    float getSpreadFactor() const noexcept { return spreadFactor; }
    double getTuningRatio() const noexcept { return tuningRatio; }
    float getPitchRatio() const noexcept { return pitchRatio; }
    float getPitchFactor() const noexcept { return pitchFactor; }
    float getReferencePitch() const noexcept { return referencePitch; }
    float getOscillatorTune (int oscillator) const noexcept;
    float getOscillatorDetune (int oscillator) const noexcept;
    int32_t getOscillatorRange (int oscillator) const noexcept;
    uint32_t getFilterFollow() const noexcept { return followFlag; }
    double getFollowCutoff() const noexcept { return followCutoff; }
    double getStoredCutoff (int filter) const noexcept;
    int getBlockLength() const noexcept { return blockSize; }

    // The modules, for the engine's set-up checks and for tests.
    const EnvelopeModule& getEnvelope (int index) const noexcept { return envelopes[static_cast<size_t> (index)]; }
    const LevelModule& getLevelStage (int index) const noexcept { return levelStages[static_cast<size_t> (index)]; }
    const AmplifierModule& getAmplifier (int index) const noexcept { return amplifiers[static_cast<size_t> (index)]; }
    const LfoModule& getLfo (int index) const noexcept { return lfos[static_cast<size_t> (index)]; }
    const OscillatorModule& getLegacyOscillator() const noexcept { return legacyOscillator; }
    const FilterModule& getLegacyFilter() const noexcept { return legacyFilter; }
    const FiveInputModule& getFiveInputModule() const noexcept { return fiveInput; }
    const NineInputModule& getNineInputModule() const noexcept { return nineInput; }
    const ThirteenInputModule& getThirteenInputModule() const noexcept { return thirteenInput; }
    const TwoInputModule& getTwoInputModule() const noexcept { return twoInput; }
    const SingleInputModule& getSingleInputModule() const noexcept { return singleInput; }

    // The process-wide spread sequence shared by every voice of every
    // instance. One logistic step with the clamp; the stored value; one step
    // of the stored sequence (what every prepare does). Thread-safe.
    static double voiceSpreadStep (double x) noexcept;
    static double getVoiceSpreadState() noexcept;
    static void advanceVoiceSpread() noexcept;
    // Puts the sequence back at spreadStart, where a fresh process has it, so
    // that tests can render as if nothing had been prepared before them. No
    // running instance calls it.
    static void restartVoiceSpread() noexcept;

    // Which module a port number reaches, and how (see VoicePortMap).
    using Family = VoicePortMap::Family;
    using InputTarget = VoicePortMap::InputTarget;
    using OutputTarget = VoicePortMap::OutputTarget;
    static InputTarget inputTarget (int32_t inputPort) noexcept { return VoicePortMap::input (inputPort); }
    static OutputTarget outputTarget (int32_t outputPort) noexcept { return VoicePortMap::output (outputPort); }

private:
    template <typename Fn> void withModule (Family family, int instance, Fn&& fn);
    void switchModules (int32_t on) noexcept;
    void processModules() noexcept;
    void applyMonophonic (uint32_t on) noexcept;
    void updateOscillatorFrequency (int oscillator) noexcept;

    // Modules in construction order; destruction runs in reverse.
    std::array<LevelModule, numLevelStages> levelStages;
    FiveInputModule fiveInput;
    std::array<AmplifierModule, numAmplifiers> amplifiers;
    NineInputModule nineInput;
    ThirteenInputModule thirteenInput;
    std::array<EnvelopeModule, numEnvelopes> envelopes;
    OscillatorModule legacyOscillator;
    std::array<LfoModule, numLfos> lfos;
    TwoInputModule twoInput;
    SingleInputModule singleInput;
    FilterModule legacyFilter;

    // The two words the engine reads, plus the mono mark and EG1's last run.
    uint32_t sounding = 0;        // modules switched on: the output is summed
    uint32_t active = 0;          // the voice units run; follows `sounding` a chunk late
    uint32_t monophonic = 0;      // a mono-mode voice: processModulation leaves the words alone
    uint32_t envelopeRunning = 0; // EG1 neither done nor idle after the last run

    // Legacy oscillator settings per oscillator index.
    std::array<int32_t, numOscillators> rangeCodes{};
    std::array<float, numOscillators> tunes{};
    std::array<float, numOscillators> detunes{1.0f, 1.0f, 1.0f};
    float spreadFactor = 1.0f;
    double tuningRatio = 1.0;
    float pitchRatio = 1.0f;
    float pitchFactor = 1.0f; // a further factor that nothing sets
    float referencePitch = middleC;

    // Legacy filter settings.
    uint32_t followFlag = 0;
    double followCutoff = 500.0; // Hz
    std::array<double, numLegacyFilters> storedCutoffs{500.0, 500.0};

    int blockSize = blockLength;
};
