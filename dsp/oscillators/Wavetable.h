#pragma once

#include "dsp/oscillators/SubTable.h"

#include <array>
#include <cmath>

// A wave as up to 64 sub-tables, each with fewer harmonics than the one
// before, in ascending order of top frequency. Built once, then only read.
class Wavetable
{
public:
    static constexpr int maxSubTables = 64;

    // Fills the sub-tables from a harmonic spectrum of n bins (n a power of
    // two). re and im are modified (bins 0 and n/2 are cleared). Each next
    // sub-table keeps `factor` times the harmonics of the one before.
    void buildFromSpectrum (float* re, float* im, int n, float factor);

    int getNumSubTables() const noexcept { return numSubTables; }
    const SubTable& getSubTable (int index) const noexcept { return subTables[static_cast<size_t> (index)]; }

    // The first sub-table whose top exceeds the increment, else the last one;
    // -1 when there is none. `near` (any number) is checked first: a pitch
    // that moves a little each sample mostly stays in its sub-table.
    int findSubTable (double increment, int near = -1) const noexcept;

    // Linear interpolation at a phase in cycles; any phase reads as its part
    // above floor(phase). Inline: the oscillators read it four times a sample.
    float read (int index, double phase) const noexcept
    {
        if (index < 0 || index >= numSubTables)
            return 0.0f;
        const SubTable& table = subTables[static_cast<size_t> (index)];
        if (table.samples == nullptr || table.length == 0)
            return 0.0f;
        return readFilled (table, phase);
    }

    // read() on a sub-table known to have samples (the oscillators check
    // once, when they select it).
    static float readFilled (const SubTable& table, double phase) noexcept
    {
        // A phase just below an integer can round up to exactly 1 here, and a
        // NaN phase would index anywhere: both read the table start instead.
        // The section keeps its phases inside (0, 1), where the fraction is the
        // phase itself and floor is not needed.
        double fraction = phase;
        if (!(phase > 0.0 && phase < 1.0))
        {
            fraction = phase - std::floor (phase);
            if (!(fraction >= 0.0 && fraction < 1.0))
                fraction = 0.0;
        }

        const double position = fraction * table.length;
        const int i = static_cast<int> (position);
        const double f = position - i;
        const float* samples = table.samples.get();
        const float here = samples[i];
        // A compare rather than a modulo: a division per read is most of its cost.
        const float next = samples[i + 1 == table.length ? 0 : i + 1];
        const float difference = next - here;
        return static_cast<float> (here + difference * f);
    }

private:
    float makeSubTable (float* wr, float* wi, int n, float scale, double top, uint32_t harmonics);

    std::array<SubTable, maxSubTables> subTables;
    int numSubTables = 0;
};
