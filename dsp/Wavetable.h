#pragma once

#include "dsp/SubTable.h"

#include <array>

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
    // -1 when there is none.
    int findSubTable (double increment) const noexcept;

    // Linear interpolation at a phase in cycles; any phase reads as its part
    // above floor(phase).
    float read (int index, double phase) const noexcept;

private:
    float makeSubTable (float* wr, float* wi, int n, float scale, double top, uint32_t harmonics);

    std::array<SubTable, maxSubTables> subTables;
    int numSubTables = 0;
};
