#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The process-wide lookup tables of the engine, shared by every engine in the
// process and reference-counted: the first instance builds them, each further
// one only counts, and the last one to go frees them. Construction and
// destruction may run on different threads at once (the host may build
// plug-in instances on several threads); both are serialised by one mutex
// and never happen on the audio thread. Reading a table needs no lock, since
// the owner keeps the tables alive.
class LookupTables
{
public:
    // One table: `points` values (the sine tables carry one guard point more),
    // the last index or the index mask, the input scale with its inverse half
    // (1 / (2 x scale)), and the range of the values.
    struct Table
    {
        int32_t points = 0;
        int32_t lastIndex = 0; // the mask for the sine tables
        const double* values = nullptr;
        double inputScale = 1.0;
        double inverseHalf = 0.5;
        double outputMin = 0.0;
        double outputMax = 0.0;
    };

    enum Index : int
    {
        sine8192 = 0,     // sin(2 pi i / 8192), the LFOs' wave table
        atanSteep = 1,    // atan(14 x), x in -1..1
        atanOffset = 2,   // atan(0.5 x + 0.2)
        semitones96 = 3,  // 1.059463094^(96 x): +-96 semitones
        semitones192 = 4, // 1.059463094^(192 x): +-192 semitones
        semitones8 = 5,   // 1.059463094^(8 x): +-8 semitones
        sine65536 = 6,    // sin(2 pi i / 65536)
        numTables = 7
    };

    LookupTables();
    ~LookupTables();
    LookupTables (const LookupTables&) = delete;
    LookupTables& operator= (const LookupTables&) = delete;

    const Table& get (int index) const noexcept { return tables->at (index); }
    const Table& operator[] (int index) const noexcept { return get (index); }

    // For tests: how many instances hold the tables now, and the values of
    // table 0 if they are built (nullptr otherwise).
    static int referenceCount();
    static const double* sharedSineValues();

    struct Shared; // the built tables, owned by the process-wide registry

private:
    struct TableSet
    {
        std::array<Table, numTables> entries{};
        const Table& at (int index) const noexcept { return entries[static_cast<std::size_t> (index)]; }
    };

    const TableSet* tables = nullptr;
};
