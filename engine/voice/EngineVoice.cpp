/*
 * Runs one voice: port numbers from the routing tables are turned into calls on the module that
 * owns the port, and parameter setters are passed on to modules by index. For each chunk,
 * processModulation runs the envelopes and lets the first decide whether the voice sounds,
 * switching the level stages and amplifiers on or off; processModules then renders whichever of
 * those are active. Pitch is kept as separate factors in the voice, which
 * updateOscillatorFrequency multiplies together for the legacy oscillator. All voices in the
 * process share one spread sequence, so the order in which voices are prepared or spread decides
 * the values they get.
 */
#include "engine/voice/EngineVoice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>
#include <utility>

namespace
{
// Modules with a single output (level stages, amplifiers, most shells) take
// no output index; the others are addressed by their local output number.
template <typename Module, typename = void> struct HasSingleOutput : std::false_type
{
};
// This specialisation is chosen when calling getOutput() without arguments compiles for the
// module; otherwise substitution fails quietly and the false case above stands. A module that
// gains a getOutput() callable with no argument therefore moves to the single-output path, and
// then needs a releaseOutput() without arguments too.
template <typename Module>
struct HasSingleOutput<Module, std::void_t<decltype (std::declval<Module&>().getOutput())>> : std::true_type
{
};

template <typename Module> OutputPort* takeOutput (Module& module, int local) noexcept
{
    // The branch must be if constexpr: the discarded call would not compile for a module that
    // lacks that form of getOutput.
    if constexpr (HasSingleOutput<Module>::value)
        return module.getOutput();
    else
        return module.getOutput (local);
}

// Decides by the same test as takeOutput, so an output is given back through the same form of call
// that fetched it.
template <typename Module> void giveBackOutput (Module& module, int local) noexcept
{
    if constexpr (HasSingleOutput<Module>::value)
        module.releaseOutput();
    else
        module.releaseOutput (local);
}

// Only envelopes and LFOs have trigger inputs; the table never marks others.
template <typename Module> void addTrigger (Module&, int, const OutputPort*, int32_t) noexcept {}
// A plain function wins over the equally good template, so envelopes and LFOs get a real
// connection and other modules fall to the empty one. The empty template has to exist because the
// lambda in connect is compiled for every module type, with or without trigger inputs.
void addTrigger (EnvelopeModule& module, int local, const OutputPort* source, int32_t id) noexcept
{
    module.connectTrigger (local, source, id);
}

void addTrigger (LfoModule& module, int local, const OutputPort* source, int32_t id) noexcept
{
    module.connectTrigger (local, source, id);
}

template <typename Module> void removeTrigger (Module&, int, int32_t) noexcept {}
void removeTrigger (EnvelopeModule& module, int local, int32_t id) noexcept
{
    module.disconnectTrigger (local, id);
}
void removeTrigger (LfoModule& module, int local, int32_t id) noexcept
{
    module.disconnectTrigger (local, id);
}

// Gives null for an index outside 0..N-1, so the setters built on it ignore a bad index instead of
// touching a neighbouring module.
template <typename T, size_t N> T* instance (std::array<T, N>& modules, int index) noexcept
{
    return index >= 0 && static_cast<size_t> (index) < N ? &modules[static_cast<size_t> (index)] : nullptr;
}

// Shared by every voice of every instance in the process. Engines advance it
// only while they prepare, possibly from two threads at once (two plug-in
// instances); each step is one compare-and-exchange, so no step is lost.
std::atomic<double> voiceSpreadState{EngineVoice::spreadStart};
// A double that is not lock-free would put a hidden lock behind each step of the sequence, so such
// a platform is refused at compile time.
static_assert (std::atomic<double>::is_always_lock_free);

// Frequency multipliers of the legacy range codes 2..18 (code 11 is unity).
constexpr float rangeMultipliers[] = {1.0f / 128.0f, 1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f,
                                      0.375f,        0.5f,         0.75f,        1.0f,         1.5f,        2.0f,
                                      3.0f,          4.0f,         8.0f,         16.0f,        32.0f};
// The table index is the code minus 2, and the 17 entries end at code 18. Code 11 reads entry 9,
// which is 1.0; code 7 reads entry 5, a quarter of the reference pitch. Both bounds must change
// together with the table.
constexpr int firstRangeCode = 2;
constexpr int lastRangeCode = 18;
} // namespace

// Calls fn with the module that a family and instance name. fn must be generic and must compile
// for every module type listed here, whichever one is picked at run time. The arrays are indexed
// without a check, so the instance has to be one that inputTarget or outputTarget supplies;
// families with a single module ignore it, and Family::none calls nothing.
template <typename Fn> void EngineVoice::withModule (Family family, int index, Fn&& fn)
{
    const auto i = static_cast<size_t> (index);
    switch (family)
    {
        case Family::levelStage:
            fn (levelStages[i]);
            break;
        case Family::fiveInput:
            fn (fiveInput);
            break;
        case Family::amplifier:
            fn (amplifiers[i]);
            break;
        case Family::nineInput:
            fn (nineInput);
            break;
        case Family::thirteenInput:
            fn (thirteenInput);
            break;
        case Family::envelope:
            fn (envelopes[i]);
            break;
        case Family::oscillator:
            fn (legacyOscillator);
            break;
        case Family::twoInput:
            fn (twoInput);
            break;
        case Family::singleInput:
            fn (singleInput);
            break;
        case Family::filter:
            fn (legacyFilter);
            break;
        case Family::lfo:
            fn (lfos[i]);
            break;
        case Family::none:
            break;
    }
}

// Trigger inputs take just the source and the id; kind and flag are dropped for them. A port that
// resolves to Family::none is ignored without notice, so the caller cannot tell from this call
// whether a route was made.
void EngineVoice::connect (int32_t inputPort, int32_t connectionId, const OutputPort* source, int32_t kind,
                           int32_t flag) noexcept
{
    const auto target = inputTarget (inputPort);
    withModule (target.family, target.instance,
                [&] (auto& module)
                {
                    if (target.trigger)
                        addTrigger (module, target.local, source, connectionId);
                    else
                        module.connectInput (target.local, source, connectionId, kind, flag);
                });
}

void EngineVoice::setRouteParameter (int32_t inputPort, int32_t outputPort, int32_t slot, float amount) noexcept
{
    // Inputs whose target takes no amount leave here, before a key is built or a module is looked
    // up.
    const auto target = inputTarget (inputPort);
    if (!target.takesAmount)
        return;
    // A route's key is its source port plus the slot offset.
    const int32_t connectionId = outputPort + slot;
    // The key must equal the connectionId that was given to connect. Source port 66 with slot
    // offset 0 is key 66; one step of OutputPortNumbers::count further, offset 169, it is 235, a
    // separate route between the same two ports.
    withModule (target.family, target.instance,
                [&] (auto& module) { module.setInputAmount (connectionId, target.local, amount); });
}

void EngineVoice::disconnect (int32_t inputPort, int32_t connectionId) noexcept
{
    // The trigger test must match the one in connect, because trigger routes and ordinary routes
    // are removed through different module calls.
    const auto target = inputTarget (inputPort);
    withModule (target.family, target.instance,
                [&] (auto& module)
                {
                    if (target.trigger)
                        removeTrigger (module, target.local, connectionId);
                    else
                        module.disconnectInput (target.local, connectionId);
                });
}

// Returns null when the number belongs to no module of the voice: fn is then not called and port
// keeps its initial value. Callers have to test the result before they use it as a source.
OutputPort* EngineVoice::getOutput (int32_t outputPort) noexcept
{
    const auto target = outputTarget (outputPort);
    OutputPort* port = nullptr;
    withModule (target.family, target.instance, [&] (auto& module) { port = takeOutput (module, target.local); });
    return port;
}

void EngineVoice::releaseOutput (int32_t outputPort) noexcept
{
    const auto target = outputTarget (outputPort);
    withModule (target.family, target.instance, [&] (auto& module) { giveBackOutput (module, target.local); });
}

// ---------------------------------------------------------------------------
// Lifecycle

void EngineVoice::prepare (double sampleRate, const double* lfoTable)
{
    // Set first, because each prepare call below is handed this length.
    blockSize = blockLength;
    for (auto& envelope : envelopes)
        envelope.prepare (sampleRate, blockSize);

    followFlag = 0;
    followCutoff = 500.0;
    storedCutoffs.fill (500.0);

    for (auto& stage : levelStages)
        stage.prepare (sampleRate, blockSize);
    for (auto& amplifier : amplifiers)
        amplifier.prepare (sampleRate, blockSize);
    // The synth's LFO variant: plain triangle, single sine step, filled random
    // outputs, additive symmetry modulation.
    for (auto& lfo : lfos)
        lfo.prepare (sampleRate, lfoTable, blockSize, 1, 1, 1, 1);

    // Only moves the shared sequence, so voices prepared later draw later values.
    advanceVoiceSpread();

    // These are neutral factors: with all of them at 1 and middleC as reference, the pitch depends
    // on tune, detune and range alone until setPitchRatio or applySpread changes them.
    tuningRatio = 1.0;
    spreadFactor = 1.0f;
    pitchRatio = 1.0f;
    pitchFactor = 1.0f;
    referencePitch = middleC;

    sounding = active = monophonic = envelopeRunning = 0;
}

// Unlike prepare, this leaves the voice's own state alone: pitch factors, spread, stored cutoffs
// and the sounding flags keep their values, and the shared spread sequence does not move.
void EngineVoice::setSampleRate (double sampleRate) noexcept
{
    for (auto& envelope : envelopes)
        envelope.setSampleRate (sampleRate);
    for (auto& stage : levelStages)
        stage.setSampleRate (sampleRate);
    for (auto& amplifier : amplifiers)
        amplifier.setSampleRate (sampleRate);
    for (auto& lfo : lfos)
        lfo.setSampleRate (sampleRate);
}

void EngineVoice::reset() noexcept
{
    for (auto& envelope : envelopes)
        envelope.clearState();
    // A monophonic voice keeps its modules switched on between notes, so only its envelopes are
    // cleared.
    if (monophonic != 0)
        return;
    if (sounding != 0)
        switchModules (0);
    sounding = 0;
}

void EngineVoice::freeBuffers()
{
    for (auto& envelope : envelopes)
        envelope.reset();
    for (auto& stage : levelStages)
        stage.reset();
    for (auto& amplifier : amplifiers)
        amplifier.reset();
    for (auto& lfo : lfos)
        lfo.reset();
}

// ---------------------------------------------------------------------------
// Processing

void EngineVoice::switchModules (int32_t on) noexcept
{
    for (auto& stage : levelStages)
        stage.setActive (on);
    for (auto& amplifier : amplifiers)
        amplifier.setActive (on);
}

uint32_t EngineVoice::processModulation() noexcept
{
    envelopeRunning = 0;
    // The envelopes run even while the voice is silent, because the state returned here is what
    // starts it. Any state other than done or idle counts as running, a release included.
    const int32_t state = envelopes[0].run();
    if (state != envelopeDone && state != envelopeIdle)
        envelopeRunning = 1;
    envelopes[1].run();
    envelopes[2].run();

    // With monophonic on, applyMonophonic has already switched the modules on and they must stay
    // on, so the envelope's end is reported to the caller but changes nothing here.
    if (monophonic != 0)
        return envelopeRunning;

    if (envelopeRunning != 0)
    {
        // Modules are switched on the change from silent to sounding, not in every chunk; sounding
        // remembers which side of that change the voice is on.
        if (sounding == 0)
            switchModules (1);
        active = 1;
        sounding = 1;
    }
    else if (sounding != 0)
    {
        // EG1 decides for all three: the others stop with it.
        for (auto& envelope : envelopes)
            envelope.forceIdle (1);
        switchModules (0);
        // Clearing sounding makes this branch run once per note end. If EG1 ends while EG2 is
        // still in a long release, EG2 is cut off here too. active is left at 1.
        sounding = 0;
    }
    return envelopeRunning;
}

// Meant to follow processModulation within a chunk: modules switched on there are then rendered in
// the same chunk, and after a switch-off a silent voice costs just the isActive tests.
void EngineVoice::processModules() noexcept
{
    // Amplifiers first: what a level stage writes reaches them a chunk later.
    for (auto& amplifier : amplifiers)
        if (amplifier.isActive() != 0)
            amplifier.process();
    for (auto& stage : levelStages)
        if (stage.isActive() != 0)
            stage.process();
}

// ---------------------------------------------------------------------------
// State

void EngineVoice::setMonophonic (uint32_t on) noexcept
{
    // Any non-zero value is stored as 1.
    monophonic = on != 0 ? 1 : 0;
    applyMonophonic (monophonic);
}

// Switching on starts the modules without waiting for a note. Switching off silences the voice at
// once, but if EG1 is still running the next processModulation finds sounding at 0 and switches
// the modules on again, so a held note goes on.
void EngineVoice::applyMonophonic (uint32_t on) noexcept
{
    if (on != 0)
    {
        if (sounding == 0)
            switchModules (1);
        active = 1;
        sounding = 1;
    }
    else
    {
        if (sounding != 0)
            switchModules (0);
        sounding = 0;
    }
}

void EngineVoice::markLevelDirty (int stage) noexcept
{
    if (auto* module = instance (levelStages, stage))
        module->markDirty();
}

// For an index out of range the four references are left untouched, so the caller should
// initialise them. The range is tested by hand because instance does not accept the const array
// seen from a const method.
void EngineVoice::getLfoState (int lfo, float& phase, float& value, int32_t& stateA, int32_t& stateB) const noexcept
{
    if (lfo >= 0 && lfo < numLfos)
        lfos[static_cast<size_t> (lfo)].getState (phase, value, stateA, stateB);
}

// ---------------------------------------------------------------------------
// Settings

void EngineVoice::setLfoDelay (int lfo, float delayMs, float fadeMs) noexcept
{
    if (auto* module = instance (lfos, lfo))
        module->setDelay (delayMs, fadeMs);
}

void EngineVoice::setLfoRate (int lfo, float rate, double syncFactor) noexcept
{
    if (auto* module = instance (lfos, lfo))
        module->setRate (rate, syncFactor);
}

void EngineVoice::setLfoSync (int lfo, int32_t on, double bpm) noexcept
{
    if (auto* module = instance (lfos, lfo))
        module->setSync (on, bpm);
}

void EngineVoice::setLfoWaveFlags (int lfo, int32_t sine, int32_t triangle, int32_t rampPlus, int32_t rampMinus,
                                   int32_t square, int32_t random) noexcept
{
    if (auto* module = instance (lfos, lfo))
        module->setWaveFlags (sine, triangle, rampPlus, rampMinus, square, random);
}

void EngineVoice::setLfoShape (int lfo, float symmetry, float depth) noexcept
{
    if (auto* module = instance (lfos, lfo))
    {
        module->setSymmetry (symmetry);
        module->setDepth (depth);
    }
}

void EngineVoice::setEnvelopeAttack (int envelope, float ms) noexcept
{
    if (auto* module = instance (envelopes, envelope))
        module->setAttack (ms);
}

void EngineVoice::setEnvelopeDecay (int envelope, float ms) noexcept
{
    if (auto* module = instance (envelopes, envelope))
        module->setDecay (ms);
}

void EngineVoice::setEnvelopeSustain (int envelope, float level) noexcept
{
    if (auto* module = instance (envelopes, envelope))
        module->setSustain (level);
}

void EngineVoice::setEnvelopeRelease (int envelope, float ms) noexcept
{
    if (auto* module = instance (envelopes, envelope))
        module->setRelease (ms);
}

void EngineVoice::setEnvelopeMode (int envelope, int32_t mode) noexcept
{
    if (auto* module = instance (envelopes, envelope))
        module->setMode (mode);
}

void EngineVoice::setEnvelopeFlag (int envelope, int32_t flag) noexcept
{
    if (auto* module = instance (envelopes, envelope))
        module->setFlag (flag);
}

void EngineVoice::configureEnvelope (int envelope, int32_t attackSmooth, int32_t decaySmooth, int32_t releaseSmooth,
                                     int32_t triggerMode, int32_t holdMode, float attackFactor, float decayUndershoot,
                                     float releaseUndershoot, float threshold) noexcept
{
    if (auto* module = instance (envelopes, envelope))
        module->configure (attackSmooth, decaySmooth, releaseSmooth, triggerMode, holdMode, attackFactor,
                           decayUndershoot, releaseUndershoot, threshold);
}

void EngineVoice::setLevel (int stage, float value, int parameter) noexcept
{
    if (auto* module = instance (levelStages, stage))
        module->setParameter (value, parameter);
}

void EngineVoice::setLevelModes (int stage, int32_t a, int32_t multiplicative) noexcept
{
    if (auto* module = instance (levelStages, stage))
        module->setModes (a, multiplicative);
}

// Sets a gain on one side only; a pan position therefore takes one call for each amplifier, each
// with that side's gain.
void EngineVoice::setPan (int amplifier, float gain, int index) noexcept
{
    if (auto* module = instance (amplifiers, amplifier))
        module->setGain (gain, index);
}

void EngineVoice::setAmplifierModes (int amplifier, int32_t a, int32_t multiplicative) noexcept
{
    if (auto* module = instance (amplifiers, amplifier))
        module->setModes (a, multiplicative);
}

// ---------------------------------------------------------------------------
// Spread

double EngineVoice::voiceSpreadStep (double x) noexcept
{
    // This is the logistic map. Without the clamp, an x of 0 or 1 would give 0, and every later
    // step would stay there; the clamp also bounds each value that applySpread works with.
    return std::clamp (spreadGrowth * x * (1.0 - x), spreadLow, spreadHigh);
}

double EngineVoice::getVoiceSpreadState() noexcept
{
    return voiceSpreadState.load();
}

void EngineVoice::advanceVoiceSpread() noexcept
{
    double stored = voiceSpreadState.load();
    // When the exchange fails, stored is reloaded with the current value, and the condition
    // computes the step afresh from it. The weak form may also fail for no reason, which the loop
    // absorbs.
    while (!voiceSpreadState.compare_exchange_weak (stored, voiceSpreadStep (stored)))
    {
    }
}

// Affects every voice in the process, not just one engine: the next step taken anywhere starts
// from spreadStart.
void EngineVoice::restartVoiceSpread() noexcept
{
    voiceSpreadState.store (spreadStart);
}

void EngineVoice::applySpread (float amount) noexcept
{
    // Two steps of the shared sequence: the first sets the pitch spread, the
    // second (stored) the envelope and LFO time spread.
    double stored = voiceSpreadState.load();
    double x1 = 0.0, x2 = 0.0;
    // Both steps are published in one exchange, so no other thread can take a value between them.
    // On failure x1 and x2 are both recomputed from the reloaded state. An amount of 0 still uses
    // up two steps, so later draws do not depend on the amount.
    do
    {
        x1 = voiceSpreadStep (stored);
        x2 = voiceSpreadStep (x1);
    } while (!voiceSpreadState.compare_exchange_weak (stored, x2));

    // At most 0.1 % of detune per unit of amount.
    spreadFactor = static_cast<float> (1.0 - (2.0 * x1 * 0.001) * static_cast<double> (amount));
    // With amount 1 and x1 = x2 = 0.5, spreadFactor is 0.999, d is -1 and v is -0.25. The pitch
    // factor waits in the voice until updateOscillatorFrequency next runs, while the time scales
    // go to the modules at once.
    const float d = static_cast<float> (x2 * -2.0) * amount;
    const float v = d * 0.25f;

    for (auto& envelope : envelopes)
        envelope.setTimeScale (v);
    // The cast drops the fraction towards zero, so a small spread leaves the level stages and
    // amplifiers at step 0: d = -1 gives 0, d = -4 gives -1, and d = -7 still gives -1.
    const auto scaleStep = static_cast<int32_t> (d * 0.25f);
    for (auto& stage : levelStages)
        stage.setScale (scaleStep);
    for (auto& amplifier : amplifiers)
        amplifier.setScale (scaleStep);
    for (auto& lfo : lfos)
        lfo.setRateScale (v);
}

// ---------------------------------------------------------------------------
// Legacy oscillator and filter

float EngineVoice::getOscillatorTune (int oscillator) const noexcept
{
    return oscillator >= 0 && oscillator < numOscillators ? tunes[static_cast<size_t> (oscillator)] : 0.0f;
}

float EngineVoice::getOscillatorDetune (int oscillator) const noexcept
{
    return oscillator >= 0 && oscillator < numOscillators ? detunes[static_cast<size_t> (oscillator)] : 0.0f;
}

// The 0 returned for a bad index is also a valid range code, so it cannot serve as an error
// signal.
int32_t EngineVoice::getOscillatorRange (int oscillator) const noexcept
{
    return oscillator >= 0 && oscillator < numOscillators ? rangeCodes[static_cast<size_t> (oscillator)] : 0;
}

double EngineVoice::getStoredCutoff (int filter) const noexcept
{
    return filter >= 0 && filter < numLegacyFilters ? storedCutoffs[static_cast<size_t> (filter)] : 0.0;
}

// Tune, detune and range are stored first and the frequency is then rebuilt from all three, so the
// setters can be called in any order and the last call leaves the full result.
void EngineVoice::setOscillatorTune (int oscillator, float value) noexcept
{
    if (oscillator < 0 || oscillator >= numOscillators)
        return;
    tunes[static_cast<size_t> (oscillator)] = value;
    updateOscillatorFrequency (oscillator);
}

void EngineVoice::setOscillatorDetune (int oscillator, float ratio) noexcept
{
    if (oscillator < 0 || oscillator >= numOscillators)
        return;
    detunes[static_cast<size_t> (oscillator)] = ratio;
    updateOscillatorFrequency (oscillator);
}

void EngineVoice::setOscillatorRange (int oscillator, int32_t rangeCode) noexcept
{
    if (oscillator < 0 || oscillator >= numOscillators)
        return;
    rangeCodes[static_cast<size_t> (oscillator)] = rangeCode;
    updateOscillatorFrequency (oscillator);
}

void EngineVoice::updateOscillatorFrequency (int oscillator) noexcept
{
    const auto i = static_cast<size_t> (oscillator);
    const int32_t range = rangeCodes[i];
    const float tune = tunes[i];
    const float detune = detunes[i];

    float frequency = 0.0f;
    // In range 0 the tune is used directly as the frequency, scaled by detune, and referencePitch
    // plays no part.
    if (range == 0)
        frequency = tune * detune;
    else if (range == 1)
        frequency = tune * 7.718f * detune - 1.8616f; // the legacy linear range
    else
    {
        // Codes outside 2..18, negative ones included, fall back to unity rather than reading past
        // the table. Code 13 reads entry 11, which is 2.0, so with tune and detune at 1 the result
        // is twice referencePitch.
        const float multiplier = range >= firstRangeCode && range <= lastRangeCode
                                     ? rangeMultipliers[static_cast<size_t> (range - firstRangeCode)]
                                     : 1.0f;
        frequency = detune * referencePitch * multiplier * tune;
    }
    // The voice's factors apply to all three kinds of range, and in range 1 they scale the
    // constant offset as well.
    frequency *= spreadFactor * pitchRatio * pitchFactor;

    // Only oscillator 0 has a module; 1 and 2 keep just the voice's fields.
    if (oscillator == 0)
        legacyOscillator.setParameterA (frequency);
}

// Unlike tune, detune and range, what this and the next three setters receive is not kept for
// oscillators 1 and 2; such a call does nothing.
void EngineVoice::configureOscillator (int oscillator, const std::array<int32_t, 9>& values) noexcept
{
    if (oscillator == 0)
        legacyOscillator.configure (values);
}

void EngineVoice::setOscillatorParameter (int oscillator, float value, int which) noexcept
{
    if (oscillator == 0)
        legacyOscillator.setParameter (value, which);
}

void EngineVoice::setOscillatorWidth (int oscillator, float value, int32_t a, int32_t b) noexcept
{
    if (oscillator == 0)
        legacyOscillator.setParameterC (value, a, b);
}

void EngineVoice::setOscillatorParameterB (int oscillator, float value) noexcept
{
    if (oscillator == 0)
        legacyOscillator.setParameterB (value);
}

// Stores the factors without pushing a frequency; updateOscillatorFrequency picks them up when it
// next runs. A tuning of 0 gives a ratio of 1, and a tuning of 4 gives 436 / 440, about 0.991, so
// a positive value lowers the reference pitch.
void EngineVoice::setPitchRatio (float ratio, float tuning) noexcept
{
    pitchRatio = ratio;
    // Tuning is an offset from A 440 Hz.
    tuningRatio = (440.0 - static_cast<double> (tuning)) / 440.0;
    referencePitch = static_cast<float> (tuningRatio * static_cast<double> (middleC));
}

void EngineVoice::setLegacyFilter (int filter, double cutoff, float resonance, int32_t a, int32_t typeCode, float b,
                                   int32_t c, int32_t d) noexcept
{
    if (filter < 0 || filter >= numLegacyFilters)
        return;
    // The cutoff is kept for either filter index so that getStoredCutoff can report it, although
    // the module is set for filter 0 alone.
    storedCutoffs[static_cast<size_t> (filter)] = cutoff;
    if (filter == 0)
        legacyFilter.setParameters (cutoff, resonance, a, typeCode, b, c, d);
}

void EngineVoice::setFilterFollow (uint32_t on) noexcept
{
    const uint32_t flag = on != 0 ? 1 : 0;
    // The cutoff must be captured on the change from off to on only. If follow goes on at a stored
    // cutoff of 800 and setLegacyFilter then sets 1200, a repeated "on" leaves followCutoff at
    // 800; switching off and on again takes 1200.
    if (flag == followFlag)
        return;
    if (flag != 0)
        followCutoff = storedCutoffs[0];
    followFlag = flag;
}
