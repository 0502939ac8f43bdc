#pragma once

#include "dsp/effects/EffectSection.h"
#include "dsp/filters/FilterSection.h"
#include "dsp/oscillators/OscillatorSection.h"

#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>

// The one door to an oscillator, a filter or the output effect. The mode is
// fixed at construction; a call meant for another mode is ignored, so owners
// can hold units of every mode behind one type.
//
// Processing and setters run on the audio thread; prepare runs on the
// preparing thread (or on the audio thread after an oversampling change) and
// never while the unit processes.
class DSPUnit
{
public:
    enum Mode : int32_t
    {
        oscillatorMode = 1,
        filterMode = 2,
        effectMode = 3
    };

    // Only the section of the mode is built: 48 oscillator and 64 filter units
    // per instance should not each carry a plate reverb.
    explicit DSPUnit (int32_t mode);
    ~DSPUnit();

    DSPUnit (const DSPUnit&) = delete;
    DSPUnit& operator= (const DSPUnit&) = delete;

    int32_t getMode() const noexcept { return mode; }

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Oscillator mode.
    void processOscillator (float frequency, double& sawtooth, double& triangle, double& sine, double& square) noexcept;
    bool takeCycleWrapped() noexcept;
    // n samples at one frequency, only the waves asked for (OscillatorSection's
    // wave bits); see OscillatorSection::processChunk.
    void processOscillatorChunk (float frequency, uint32_t waves, int n, double* sawtooth, double* triangle,
                                 double* sine, double* square, bool* wrapped) noexcept;
    // The same chunk in three parts, so that the phases of several units can
    // be stepped side by side: see OscillatorSection::startRun. Null when the
    // run cannot be split; then nothing was done.
    OscillatorSection::PhaseRun* startOscillatorRun (float frequency, int n) noexcept;
    // The run's wrap bits (OscillatorSection::PhaseRun::wraps).
    uint64_t finishOscillatorRun (uint32_t waves, double* sawtooth, double* triangle, double* sine,
                                  double* square) noexcept;
    OscillatorSection::HeldSample holdOscillatorRunEnd() const noexcept;
    // See OscillatorSection::setDraws.
    void setOscillatorDraws (const int* draws) noexcept;
    const int* getOscillatorDrawCursor() const noexcept;
    bool isOscillatorReady() const noexcept;
    float getSquareWidth() const noexcept;
    void setSquareWidth (float w) noexcept;
    void newNoteOffset() noexcept;
    void resetPhases() noexcept;
    void setPhase (float v) noexcept;
    void setModelVariant (int32_t n) noexcept;
    void updateRates() noexcept;
    // See OscillatorSection::setBandLimitFactor; prepare keeps it.
    void setBandLimitFactor (double factor) noexcept;

    // Filter mode.
    void processFilter (double& sample) noexcept;
    // n samples in place; per-sample cutoff (Hz) and resonance targets, or null
    // to keep the set ones. See R_527C::FilterBlock::processChunk.
    void processFilterChunk (double* samples, int n, const float* cutoffTargets,
                             const float* resonanceTargets) noexcept;
    // The same chunk around a batch of filters stepped side by side; see
    // R_527C::FilterBlock::beginLanes. False outside filter mode.
    bool filterRunsInLanes() const noexcept;
    void beginFilterLanes (SVFilterLanes& lanes, int lane, const double* samples, int n, const float* cutoffTargets,
                           const float* resonanceTargets) noexcept;
    void endFilterLanes (const SVFilterLanes& lanes, int lane, double* samples, int n) noexcept;
    void setCutoff (float hz) noexcept;
    void setResonance (float r) noexcept;
    void setFilterModel (int32_t m) noexcept;
    void setFilterMode (int32_t t) noexcept;
    void resetFilter() noexcept;

    // Output-effect mode.
    void processEffect (juce::AudioBuffer<double>& buffer) noexcept;
    // See EffectSection::passSilence; false without an effect.
    bool passEffectSilence (int numChannels, int numSamples) noexcept;
    void setEffectAmount (float amount) noexcept;
    // Allocates up front what preparations up to this rate (Hz) need, so that a
    // later oversampling change only re-initialises.
    void reserveEffect (double largestRate);
    // The effect's warnings raised while it ran and not reported yet (any
    // thread), and their report: prints and clears them, off the audio thread.
    uint32_t getPendingEffectWarnings() const noexcept;
    void reportEffectWarnings();

    // The sections, for tests and displays; null outside their mode.
    const OscillatorSection* getOscillatorSection() const noexcept { return oscillator.get(); }
    const FilterSection* getFilterSection() const noexcept { return filter.get(); }
    const EffectSection* getEffectSection() const noexcept { return effect.get(); }

private:
    // Declared in the order the sections are built; destroyed effect first.
    std::unique_ptr<OscillatorSection> oscillator;
    std::unique_ptr<FilterSection> filter;
    std::unique_ptr<EffectSection> effect;
    const int32_t mode;
};
