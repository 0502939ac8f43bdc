/*
 * Reads a wave from a table owned elsewhere, which must outlive its use here. Both setIncrement
 * and setWavetable refresh the sub-table index, so they may come in either order before tick or
 * tickSquare.
 */
#include "dsp/WTableOsc.h"

#include "dsp/DSPHost.h"

#include <algorithm>
#include <cmath>

WTableOsc::WTableOsc (DSPHost* dspHost) : stk::DSPClient (dspHost), jitterSmoother (dspHost)
{
    jitterSmoother.setCutoff (jitterCornerHz, host->getSampleRate());
}

void WTableOsc::reset() noexcept
{
    phase = 0.0;
    increment = 0.0;
    widthOffset = 0.0;
    // The table is dropped too, so reads give 0 until setWavetable is called again.
    wavetable = nullptr;
    subTable = -1;
    jitterSmoother.reset();
    jitterSmoother.setCutoff (jitterCornerHz, host->getSampleRate());
}

void WTableOsc::setIncrement (double x) noexcept
{
    const double limited = std::clamp (x, -1.0, 1.0);
    // An equal increment selects the same sub-table; a NaN never compares
    // equal, so it searches every time, as before.
    const bool same = limited == increment;
    increment = limited;
    if (!same)
        updateSubTable();
}

void WTableOsc::setSquareOffset (double x) noexcept
{
    widthOffset = std::clamp (x, -1.0, 1.0);
}

float WTableOsc::tick() const noexcept
{
    if (wavetable == nullptr)
        return 0.0f;
    return wavetable->read (subTable, phase);
}

float WTableOsc::tickSquare() const noexcept
{
    if (wavetable == nullptr)
        return 0.0f;
    const int index = subTable;
    const double shifted = phase + widthOffset;
    // Wraps into one cycle, for negative offsets too: phase 0.75 with offset 0.5 gives 1.25, read
    // at 0.25; phase 0.25 with offset -0.5 gives -0.25, read at 0.75.
    const double other = std::clamp (shifted - std::floor (shifted), 0.0, 1.0);
    const float a = wavetable->read (index, phase);
    const float b = wavetable->read (index, other);
    return -(a - b);
}
