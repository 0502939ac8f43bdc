#pragma once

#include "dsp/OnePoleLP.h"
#include "dsp/Wavetable.h"

// Reads a band-limited wavetable at a phase, choosing the sub-table from the
// phase increment so that no harmonic passes the Nyquist frequency. It does
// not advance its own phase: the oscillator section drives it.
class WTableOsc : public stk::DSPClient
{
public:
    explicit WTableOsc (DSPHost* dspHost);

    // Back to the state of a new oscillator at the host's current rate:
    // phase, increment and width offset 0, no table, jitter smoother at rest.
    void reset() noexcept;

    void setWavetable (const Wavetable* table) noexcept
    {
        wavetable = table;
        updateSubTable();
    }
    const Wavetable* getWavetable() const noexcept { return wavetable; }

    void setIncrement (double x) noexcept; // cycles per sample, limited to -1..1
    double getIncrement() const noexcept { return increment; }
    void setSquareOffset (double x) noexcept; // cycles, limited to -1..1
    double getSquareOffset() const noexcept { return widthOffset; }
    void setPhase (double p) noexcept { phase = p; }
    double getPhase() const noexcept { return phase; }

    // The sub-table the increment selects, -1 without a wavetable.
    int selectSubTable() const noexcept { return subTable; }

    // The wave at the current phase; 0 without a wavetable.
    float tick() const noexcept;

    // The difference of two reads a width offset apart, a pulse with no DC
    // when the table is a sawtooth: -(w(phase) - w(phase + offset)).
    float tickSquare() const noexcept;

    // 0.1 Hz smoother that the section runs its phase jitter through.
    OnePoleLP& getJitterSmoother() noexcept { return jitterSmoother; }
    const OnePoleLP& getJitterSmoother() const noexcept { return jitterSmoother; }

    static constexpr double jitterCornerHz = 0.1;

private:
    // The search runs when the increment or the table changes, not per read:
    // the section sets the same increment every sample while the pitch holds.
    void updateSubTable() noexcept { subTable = wavetable != nullptr ? wavetable->findSubTable (increment) : -1; }

    double phase = 0.0;
    double increment = 0.0;
    double widthOffset = 0.0;
    const Wavetable* wavetable = nullptr;
    int subTable = -1;
    OnePoleLP jitterSmoother;
};
