/*
 * Fills one sine table on first use and moves each instance's read position through it, counted in
 * table samples rather than radians. An instance is a client of its host from construction to
 * destruction, and sampleRateChanged rescales its step.
 */
#include "dsp/stk/SineWave.h"

#include "dsp/core/DSPHost.h"

#include <cmath>
#include <mutex>

namespace stk
{
namespace
{
    FrameBuffer sineTable;
    std::once_flag sineTableFilled;

    void fillSineTable()
    {
        // The extra last point closes the cycle, so interpolating at index 2047 can read index
        // 2048 without wrapping.
        sineTable.resize (SineWave::tableSize + 1, 1);
        const double step = 6.28318530717958 / static_cast<double> (SineWave::tableSize);
        for (unsigned i = 0; i <= SineWave::tableSize; ++i)
            sineTable[i] = std::sin (static_cast<double> (i) * step);
    }
} // namespace

const FrameBuffer& SineWave::getTable()
{
    std::call_once (sineTableFilled, fillSineTable);
    return sineTable;
}

const double* SineWave::getTableValues()
{
    getTable();
    return &sineTable[0];
}

SineWave::SineWave (DSPHost* dspHost) : Generator (dspHost), table (&getTable())
{
    host->addClient (this);
}

SineWave::~SineWave()
{
    host->removeClient (this);
}

void SineWave::reset() noexcept
{
    time = 0.0;
    lastFrame[0] = 0.0;
}

void SineWave::setFrequency (double frequency) noexcept
{
    // Table samples per tick: 440 Hz at 44100 Hz gives 2048 * 440 / 44100, about 20.43.
    rate = tableSize * frequency / host->getSampleRate();
}

void SineWave::addPhase (double phase) noexcept
{
    time += tableSize * phase;
}

void SineWave::addPhaseOffset (double offset) noexcept
{
    // Only the change since the last offset moves the position: going from 0.25 to 0.5 adds 512
    // samples, and repeating 0.5 adds none.
    time += (offset - phaseOffset) * tableSize;
    phaseOffset = offset;
}

FrameBuffer& SineWave::tick (FrameBuffer& frames, unsigned channel)
{
    const unsigned hop = frames.channels();
    for (size_t i = channel; i < frames.size(); i += hop)
        frames[i] = tick();
    return frames;
}

void SineWave::sampleRateChanged (double newRate, double oldRate)
{
    // Keeps the pitch: going from 44100 to 88200 Hz halves the step.
    if (!host->ignoreSampleRateChange)
        setRate (oldRate * rate / newRate);
}
} // namespace stk
