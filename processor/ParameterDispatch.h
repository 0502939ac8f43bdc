#pragma once

#include "dsp/DSPUnit.h"
#include "engine/Synth.h"
#include "processor/DispatchGroup.h"
#include "processor/ModMatrixState.h"
#include "processor/ParameterIndex.h"
#include "processor/ParameterValueMirror.h"
#include "processor/PendingParameters.h"
#include "processor/SwitchableKnobs.h"

#include <array>
#include <atomic>

// From parameter values to the voice layer. The parameter callback (any
// thread) marks what a change reaches; the audio thread takes the marks at
// block start and applies each marked group with every member's value, or a
// switched-off knob's off value.
class ParameterDispatch
{
public:
    // The processor's flags this writes or reads.
    struct Flags
    {
        std::atomic<bool>& parameterTouched;     // set by a real change while touches are watched
        std::atomic<bool>& needsReprepare;       // set by an "Oversampling" change
        const std::atomic<bool>& touchesWatched; // the preset-modified timer is running
    };

    ParameterDispatch (Synth& synth, DSPUnit& plate, ParameterValueMirror& mirror, const ParameterIndex& parameters,
                       ModMatrixState& modMatrix, Flags flags);

    // Parameter callback: any thread; writes atomics only.
    void parameterChanged (const juce::String& parameterId, float newValue);

    // Marks what a fixed parameter's value reaches, for the next block. Any thread.
    void markForDispatch (FixedParameter p) noexcept;
    // Everything reaches the engine again (a host preparation). Any thread.
    void markAll() noexcept { pendingParameters.markAll(); }
    // Audio thread: takes every pending mark and applies it.
    void applyPendingParameters() noexcept;

    // Knob switch-off: the flag of a switchable knob, null for others.
    std::atomic<bool>* parameterActive (FixedParameter p) noexcept;
    bool isParameterActive (FixedParameter p) const noexcept;
    // Flips the flag and marks the knob's group, so the next block gives the
    // engine the knob's value or its off value. Any thread.
    void setParameterActive (FixedParameter p, bool active);
    // The same by parameter ID: true for, and nothing done to, an ID that is
    // not one of the switchable knobs.
    bool isParameterActive (const juce::String& parameterId) const noexcept;
    void setParameterActive (const juce::String& parameterId, bool active);

    // The value the engine is to get for a fixed parameter now: the tree's raw
    // value (clamped to the range, finite), or the knob's off value while it
    // is switched off. Any thread; the dispatch reads it on the audio thread.
    float engineValue (FixedParameter p) const noexcept;

    bool isGroupPending (DispatchGroup g) const noexcept { return pendingParameters.isGroupPending (g); }
    bool isAmountPending (int amountIndex) const noexcept { return pendingParameters.isAmountPending (amountIndex); }

    // The knob curve of "VCO1 FM Amt" and "Glide Time": 0..1 onto 0..1, 0.2 at 0.7.
    static float amountTaper (float x) noexcept;
    // "Noise Level" at its floor (or switched off) reaches the engine as this:
    // the engine's 10^(dB/20) of it is exactly 0 in single precision, where
    // the -90 dB floor would still leak noise at 3e-5.
    static constexpr float noiseSilenceDb = -1000.0f;

private:
    // The fixed parameter of an ID, FixedParameter::none for any other ID.
    FixedParameter fixedParameterOf (const juce::String& parameterId) const noexcept;
    // The mirror of "VCA OUT" from its value and its switch. Any thread.
    void publishVcaOut() noexcept;
    void applyGroup (DispatchGroup group) noexcept;
    bool applyOscillatorGroup (DispatchGroup group) noexcept;
    void applyArpeggiator() noexcept;
    void applyLfo (int lfo) noexcept;
    void applyFilterFollowMode() noexcept;

    Synth& synth;
    DSPUnit& plateUnit;
    ParameterValueMirror& parameterValueMirror;
    const ParameterIndex& parameters;
    ModMatrixState& modMatrix;
    Flags flags;

    PendingParameters pendingParameters;
    // Knob switches: setParameterActive (editor, any thread) -> dispatch and
    // the mirror of "VCA OUT" (audio thread, parameter callback).
    std::array<std::atomic<bool>, switchableKnobs.size()> parameterEnabled;
    // Last value each parameter was given to the callback (any thread): only a
    // real change marks the preset modified.
    std::array<std::atomic<float>, ParameterIndex::numParameters> seenValues;

    double semitoneRatio = 1.0;
    int32_t filterFollowLatched = 0; // audio thread
    float appliedArpOn = -1.0f;      // audio thread: the ARP switches the sustain last followed
    float appliedArpKeyHold = -1.0f;
};
