#pragma once

#include "dsp/core/OnePoleLP.h"
#include "dsp/oscillators/Wavetable.h"

#include <cmath>

// Reads a band-limited wavetable at a phase, choosing the sub-table from the
// phase increment so that no harmonic passes the band limit: the Nyquist
// frequency, or a lower one when the wave runs oversampled. It does not
// advance its own phase: the oscillator section drives it.
class WTableOsc : public stk::DSPClient
{
public:
    explicit WTableOsc (DSPHost* dspHost);

    // Back to the state of a new oscillator at the host's current rate:
    // phase, increment and width offset 0, no table, jitter smoother at rest,
    // band limit at the Nyquist frequency.
    void reset() noexcept;

    void setWavetable (const Wavetable* table) noexcept
    {
        wavetable = table;
        updateSubTable();
    }
    const Wavetable* getWavetable() const noexcept { return wavetable; }

    // Cycles per sample, limited to -1..1.
    void setIncrement (double x) noexcept
    {
        const double limited = x < -1.0 ? -1.0 : (1.0 < x ? 1.0 : x);
        // An equal increment selects the same sub-table; a NaN never compares
        // equal, so it searches every time.
        const bool same = limited == increment;
        increment = limited;
        if (!same)
            updateSubTable();
    }
    double getIncrement() const noexcept { return increment; }

    // The rate's Nyquist frequency over the highest one the harmonics may
    // reach: 1 at the host rate, the oversampling factor when the output is
    // to be decimated, so that nothing lands in the decimator's transition
    // band. Below 1 or not finite reads as 1.
    void setBandLimitFactor (double factor) noexcept
    {
        const double limited = factor > 1.0 && std::isfinite (factor) ? factor : 1.0;
        if (limited == bandLimitFactor)
            return;
        bandLimitFactor = limited;
        updateSubTable();
    }
    double getBandLimitFactor() const noexcept { return bandLimitFactor; }
    void setSquareOffset (double x) noexcept; // cycles, limited to -1..1
    double getSquareOffset() const noexcept { return widthOffset; }
    void setPhase (double p) noexcept { phase = p; }
    double getPhase() const noexcept { return phase; }

    // The sub-table the increment selects, -1 without a wavetable.
    int selectSubTable() const noexcept { return subTable; }
    // That sub-table when it has samples, else null (the reads give 0).
    const SubTable* getSelected() const noexcept { return selected; }

    // The wave at the current phase; 0 without a wavetable.
    float tick() const noexcept { return tickAt (phase); }
    // The wave at another phase (0..1), the oscillator's own left alone: for
    // loops that read a run of phases and set the last one after.
    float tickAt (double at) const noexcept { return readAt (selected, at); }

    // The difference of two reads a width offset apart, a pulse with no DC
    // when the table is a sawtooth: -(w(phase) - w(phase + offset)).
    float tickSquare() const noexcept { return wavetable != nullptr ? tickSquare (tick()) : 0.0f; }

    // The same with w(phase) already read, by an oscillator on this table at
    // this increment and phase (the section's sawtooth), saving one read.
    float tickSquare (float atPhase) const noexcept { return tickSquareAt (phase, atPhase); }
    // The same at another phase, as tickAt.
    float tickSquareAt (double at, float atPhase) const noexcept
    {
        return squareAt (wavetable != nullptr, selected, widthOffset, at, atPhase);
    }
    // The same for any oscillator's table, sub-table and width offset.
    static float squareAt (bool hasTable, const SubTable* selected, double offset, double at, float atPhase) noexcept
    {
        if (!hasTable)
            return 0.0f;
        const double shifted = at + offset;
        // shifted - floor(shifted) without floor for the usual 0..2.
        double other;
        if (shifted > 0.0 && shifted < 1.0)
            other = shifted;
        else if (shifted >= 1.0 && shifted < 2.0)
            other = shifted - 1.0;
        else
            other = shifted - std::floor (shifted);
        other = other < 0.0 ? 0.0 : (1.0 < other ? 1.0 : other);
        return -(atPhase - readAt (selected, other));
    }
    // tickAt for any sub-table.
    static float readAt (const SubTable* selected, double at) noexcept
    {
        return selected != nullptr ? Wavetable::readFilled (*selected, at) : 0.0f;
    }

    // 0.1 Hz smoother that the section runs its phase jitter through.
    OnePoleLP& getJitterSmoother() noexcept { return jitterSmoother; }
    const OnePoleLP& getJitterSmoother() const noexcept { return jitterSmoother; }

    static constexpr double jitterCornerHz = 0.1;

private:
    // The search runs when the increment or the table changes, not per read:
    // the section sets the same increment every sample while the pitch holds.
    void updateSubTable() noexcept
    {
        // Times exactly 1 at the host rate: the same choice as without a limit.
        subTable = wavetable != nullptr ? wavetable->findSubTable (increment * bandLimitFactor, subTable) : -1;
        selected = nullptr;
        if (subTable >= 0)
        {
            const SubTable& table = wavetable->getSubTable (subTable);
            if (table.samples != nullptr && table.length != 0)
                selected = &table;
        }
    }

    double phase = 0.0;
    double increment = 0.0;
    double widthOffset = 0.0;
    double bandLimitFactor = 1.0;
    const Wavetable* wavetable = nullptr;
    int subTable = -1;
    // The selected sub-table when it has samples (what read() would check).
    const SubTable* selected = nullptr;
    OnePoleLP jitterSmoother;
};
