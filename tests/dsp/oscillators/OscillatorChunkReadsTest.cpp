#include "dsp/oscillators/OscillatorChunkReads.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/DSPHost.h"
#include "dsp/core/FastTanh.h"
#include "dsp/oscillators/WTableOsc.h"
#include "dsp/oscillators/WavetableBank.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The chunk reads side by side give, sample for sample, what the oscillator's
// scalar reads give, bit for bit, in every build; the groups they leave to the
// caller are left untouched, and on the usual path they leave none.
namespace
{
using Path = OscillatorChunkReads::Path;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int width = OscillatorChunkReads::width;

// Phases of one chunk. Off the usual path: 0 exactly, 1 and above, negative,
// NaN; the rest lie inside (0, 1).
struct PhaseCase
{
    const char* name;
    int n;
    std::vector<double> special; // placed at the start, the rest drawn
};

const PhaseCase phaseCases[] = {
    {"Empty", 0, {}},
    {"ShortOfAGroup", 3, {}},
    {"OneGroup", 4, {}},
    {"OddTail", 7, {}},
    {"EngineChunk", 44, {}},
    {"FullPiece", 64, {}},
    {"EdgesInside", 12, {std::nextafter (0.0, 1.0), std::nextafter (1.0, 0.0), 0.5, 1.0e-300}},
    {"ZeroInTheFirstGroup", 44, {0.3, 0.0}},
    {"OneAndBeyond", 44, {0.1, 0.2, 0.3, 0.4, 1.0, 1.5}},
    {"Negative", 44, {-0.25}},
    {"NotANumber", 44, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, nan}},
};

std::vector<double> phasesOf (const PhaseCase& c, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<double> phases (static_cast<size_t> (c.n));
    for (auto& p : phases)
        do
            p = unit (rng);
        while (p == 0.0);
    for (size_t i = 0; i < c.special.size() && i < phases.size(); ++i)
        phases[i] = c.special[i];
    return phases;
}

bool usual (double p)
{
    return p > 0.0 && p < 1.0;
}

template <typename T> bool sameBits (T a, T b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// Checks one call's output against the scalar values: every group marked done
// is bit for bit the scalar read, every other sample still holds the
// sentinel, and a group whose lanes were all `expectedDone` was done.
template <typename T>
void check (uint32_t done, const std::vector<T>& out, const std::vector<T>& scalar,
            const std::vector<bool>& expectedDone, T sentinel)
{
    const int n = static_cast<int> (out.size());
    for (int g = 0; g < n / width; ++g)
    {
        bool all = true;
        for (int j = 0; j < width; ++j)
            all = all && expectedDone[static_cast<size_t> (g * width + j)];
        EXPECT_EQ ((done >> g) & 1u, all ? 1u : 0u) << "group " << g;
    }
    EXPECT_EQ (done >> (n / width), 0u) << "bits past the whole groups";
    for (int i = 0; i < n; ++i)
    {
        const size_t k = static_cast<size_t> (i);
        if (((done >> (i / width)) & 1u) != 0)
            EXPECT_TRUE (sameBits (out[k], scalar[k])) << "sample " << i << ": " << out[k] << " vs " << scalar[k];
        else
            EXPECT_TRUE (sameBits (out[k], sentinel)) << "sample " << i << " written";
    }
}

// A table no wave of the bank has: odd length (the last sample wraps to the
// first) and values past what the sine's approximant serves once times 1.2.
SubTable handMadeTable()
{
    SubTable t;
    t.length = 37;
    t.samples = std::make_unique<float[]> (37);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> value (-1.6f, 1.6f);
    for (int i = 0; i < t.length; ++i)
        t.samples[static_cast<size_t> (i)] = value (rng);
    return t;
}

class OscillatorChunkReadsPath : public testing::TestWithParam<Path>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Path::avx2 && !CpuFeatures::hasAvx2())
            GTEST_SKIP() << "no AVX2 on this processor";
    }
};

// Increments across the sub-tables: from the richest to the plainest.
constexpr double increments[] = {0.001, 0.02, 0.2};

TEST_P (OscillatorChunkReadsPath, WavesAndSinesAreTheScalarReads)
{
    DSPHost host;
    WTableOsc osc (&host);
    const SubTable hand = handMadeTable();
    unsigned seed = 1;
    for (const auto name : {WavetableBank::sawtoothName, WavetableBank::triangleName, WavetableBank::sineName})
        for (const double increment : increments)
            for (const auto& c : phaseCases)
            {
                osc.setWavetable (WavetableBank::getShared().find (name));
                osc.setIncrement (increment);
                ASSERT_NE (osc.getSelected(), nullptr);
                for (const SubTable* table : {osc.getSelected(), &hand})
                {
                    SCOPED_TRACE (std::string (name) + " " + c.name + " at " + std::to_string (increment) +
                                  (table == &hand ? " (hand-made table)" : ""));
                    const auto phases = phasesOf (c, seed++);
                    const size_t n = phases.size();
                    constexpr float gain = 0.7f;

                    std::vector<float> wave (n, -9.0f), scalarWave (n);
                    std::vector<double> wide (n, -9.0), sine (n, -9.0), scalarWide (n), scalarSine (n);
                    std::vector<bool> inside (n), sineServed (n);
                    for (size_t i = 0; i < n; ++i)
                    {
                        const float r = Wavetable::readFilled (*table, phases[i]);
                        scalarWave[i] = r;
                        scalarWide[i] = r;
                        scalarSine[i] = -FastTanh::tanh (1.2f * r) * gain;
                        inside[i] = usual (phases[i]);
                        sineServed[i] = inside[i] && std::abs (1.2f * r) <= FastTanh::approximantLimit;
                    }

                    const int count = static_cast<int> (n);
                    {
                        SCOPED_TRACE ("wave");
                        check (OscillatorChunkReads::wave (*table, phases.data(), count, wave.data(), GetParam()), wave,
                               scalarWave, inside, -9.0f);
                    }
                    {
                        SCOPED_TRACE ("wide wave");
                        check (OscillatorChunkReads::wideWave (*table, phases.data(), count, wide.data(), GetParam()),
                               wide, scalarWide, inside, -9.0);
                    }
                    {
                        SCOPED_TRACE ("sine");
                        check (OscillatorChunkReads::sine (*table, phases.data(), count, gain, sine.data(), GetParam()),
                               sine, scalarSine, sineServed, -9.0);
                    }
                }
            }
}

// Width offsets that land the other phase inside, on 1 exactly (read by the
// scalar way), and at the range's ends.
TEST_P (OscillatorChunkReadsPath, SquaresAreTheScalarReads)
{
    DSPHost host;
    WTableOsc osc (&host);
    unsigned seed = 100;
    for (const double offset : {0.0, 0.5, -0.3, 0.75, -1.0, 1.0})
        for (const double increment : increments)
            for (const auto& c : phaseCases)
            {
                SCOPED_TRACE (std::string (c.name) + " offset " + std::to_string (offset) + " at " +
                              std::to_string (increment));
                osc.setWavetable (WavetableBank::getShared().find (WavetableBank::sawtoothName));
                osc.setIncrement (increment);
                osc.setSquareOffset (offset);
                auto phases = phasesOf (c, seed++);
                // One phase whose shifted phase is 1 exactly, where it can be.
                if (phases.size() > 10 && offset > 0.0)
                    phases[10] = 1.0 - offset;
                const size_t n = phases.size();

                std::vector<float> atPhase (n);
                std::vector<double> out (n, -9.0), scalar (n);
                std::vector<bool> served (n);
                for (size_t i = 0; i < n; ++i)
                {
                    atPhase[i] = osc.tickAt (phases[i]);
                    scalar[i] = osc.tickSquareAt (phases[i], atPhase[i]);
                    const double shifted = phases[i] + osc.getSquareOffset();
                    served[i] = usual (shifted < 1.0 ? shifted : shifted - 1.0) && shifted < 2.0;
                }
                check (OscillatorChunkReads::square (*osc.getSelected(), osc.getSquareOffset(), phases.data(),
                                                     atPhase.data(), static_cast<int> (n), out.data(), GetParam()),
                       out, scalar, served, -9.0);
            }
}

INSTANTIATE_TEST_SUITE_P (Builds, OscillatorChunkReadsPath, testing::Values (Path::baseline, Path::avx2),
                          [] (const testing::TestParamInfo<Path>& info)
                          { return info.param == Path::avx2 ? "avx2" : "baseline"; });
} // namespace
