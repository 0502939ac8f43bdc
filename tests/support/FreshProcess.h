#pragma once

#include "dsp/modules/LfoModule.h"
#include "dsp/modules/NoiseSection.h"
#include "dsp/stk/Noise.h"
#include "platform/WinRandom.h"

#include <cstdint>
#include <gtest/gtest.h>

// The synth draws from state that lives as long as the process: the LFO seed
// sequence, the count of noise sections, the voice spread sequence, the clock
// that seeds the plate's noise and each thread's 15-bit generator. Left alone,
// a test's audio would depend on which tests ran before it, and on the second
// it ran in. Every suite that builds such parts therefore puts that state back
// where a fresh process has it before each of its tests (dsp/FreshProcessState.cpp
// for the dsp suite, support/engine/FreshProcessState.cpp for the suites
// above it), with the clock replaced by a fixed seed.
namespace FreshProcess
{
// Stands in for the clock; any fixed number would do.
static constexpr uint32_t clockSeed = 20240611;

// The part of that state below the engine.
inline void restartDspState() noexcept
{
    LfoModule::restartSeedSequence();
    NoiseSection::restartSectionCount();
    stk::Noise::fixClockSeed (clockSeed);
    platform::srand (1); // what a new thread starts with
}

// Has restart run before every test of this binary, ahead of the test's
// fixture. Meant for one static initialiser per suite.
inline bool beforeEveryTest (void (*restart)())
{
    struct Listener : testing::EmptyTestEventListener
    {
        explicit Listener (void (*r)()) : restart (r) {}
        void OnTestStart (const testing::TestInfo&) override { restart(); }
        void (*restart)();
    };
    testing::UnitTest::GetInstance()->listeners().Append (new Listener (restart));
    return true;
}
} // namespace FreshProcess
