#pragma once

#include "dsp/stk/Generator.h"

namespace stk
{
// Table-lookup sine with linear interpolation. The 2049-point table is shared
// by every instance in the process and filled once by the first one.
class SineWave : public Generator
{
public:
    static constexpr unsigned tableSize = 2048;

    explicit SineWave (DSPHost* dspHost);
    ~SineWave() override;

    void reset() noexcept;
    void setRate (double r) noexcept { rate = r; }
    double getRate() const noexcept { return rate; }
    void setFrequency (double frequency) noexcept;

    // Moves the read position by a number of table samples, or by a fraction of a cycle.
    void addTime (double t) noexcept { time += t; }
    void addPhase (double phase) noexcept;
    void addPhaseOffset (double offset) noexcept;

    double getTime() const noexcept { return time; }

    double tick() noexcept;
    FrameBuffer& tick (FrameBuffer& frames, unsigned channel = 0) override;

    void sampleRateChanged (double newRate, double oldRate) override;

    static const FrameBuffer& getTable();

    // Free for the owner (the reverb keeps a line's centre delay here).
    double ownerValue = 0.0;

private:
    double time = 0.0;
    double rate = 1.0;
    double phaseOffset = 0.0;
    unsigned iIndex = 0;
    double alpha = 0.0;
};
} // namespace stk
