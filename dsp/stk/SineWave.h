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

    // The running state, for an owner that ticks several side by side from
    // locals: tick (cursor, table) steps it as tick() steps the wave.
    struct Cursor
    {
        double time, rate;
        unsigned index;
        double alpha;
    };
    Cursor getCursor() const noexcept { return {time, rate, iIndex, alpha}; }
    const FrameBuffer& getTableOf() const noexcept { return *table; }
    // Back from the locals after at least one tick; the output is the last tick's.
    void setCursor (const Cursor& c) noexcept
    {
        time = c.time;
        iIndex = c.index;
        alpha = c.alpha;
        lastFrame[0] = interpolate (*table, c.index, c.alpha);
    }

    static double tick (Cursor& c, const FrameBuffer& values) noexcept
    {
        while (c.time < 0.0)
            c.time += tableSize;
        while (c.time >= tableSize)
            c.time -= tableSize;

        c.index = static_cast<unsigned> (c.time);
        c.alpha = c.time - c.index;
        const double out = interpolate (values, c.index, c.alpha);
        c.time += c.rate;
        return out;
    }

    // Inline: the plate moves four of these on every sample, also through silence.
    double tick() noexcept
    {
        Cursor c = getCursor();
        const double out = tick (c, *table);
        time = c.time;
        iIndex = c.index;
        alpha = c.alpha;
        lastFrame[0] = out;
        return out;
    }
    FrameBuffer& tick (FrameBuffer& frames, unsigned channel = 0) override;

    void sampleRateChanged (double newRate, double oldRate) override;

    static const FrameBuffer& getTable();
    // The same table's tableSize + 1 values as an array, for readers that
    // load several at once.
    static const double* getTableValues();

    // Free for the owner (the reverb keeps a line's centre delay here).
    double ownerValue = 0.0;

private:
    static double interpolate (const FrameBuffer& values, unsigned index, double alpha) noexcept
    {
        double out = values[index];
        out += alpha * (values[index + 1] - out);
        return out;
    }

    const FrameBuffer* table = nullptr; // the shared one
    double time = 0.0;
    double rate = 1.0;
    double phaseOffset = 0.0;
    unsigned iIndex = 0;
    double alpha = 0.0;
};
} // namespace stk
