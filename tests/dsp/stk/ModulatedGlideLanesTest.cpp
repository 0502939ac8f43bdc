#include "dsp/stk/ModulatedGlideLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/ParameterSmoother.h"
#include "dsp/stk/SineWave.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// The four modulator and glide chains of the silent plate, stepped side by
// side, must leave each modulator's time and each glide exactly where the
// scalar steps (SineWave::tick, the float-rounded target, ParameterSmoother::next)
// leave them, on both builds.
namespace
{
using stk::ModulatedGlideLanes;
using Path = ModulatedGlideLanes::Path;

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// A glide's smoother: a time setting (s) at a rate (Hz), at a value.
struct Glide
{
    double seconds, rate, value;

    ParameterSmoother make() const
    {
        ParameterSmoother s;
        s.prepare ({rate, 512, 1});
        s.setTime (seconds);
        s.setCurrent (value);
        return s;
    }
};

// The plate's modulator steps at 88.2 kHz: 2048 x 2.1, 1.97, 0.93, 1.3 Hz / rate.
constexpr double rates[4] = {2048.0 * 2.1 / 88200.0, 2048.0 * 1.97 / 88200.0, 2048.0 * 0.93 / 88200.0,
                             2048.0 * 1.3 / 88200.0};

struct LaneCase
{
    const char* name;
    double time[4], rate[4], centre[4];
    Glide glides[4];
    double depth;
};

// The plate's lines glide with a time setting of 0.001 at the working rate.
constexpr double lineTime = static_cast<double> (0.001f);

const LaneCase laneCases[] = {
    // Glides rising from 0 after preparation towards their modulated centres.
    {"rising from zero",
     {0.0, 500.25, 1000.5, 1500.75},
     {rates[0], rates[1], rates[2], rates[3]},
     {601.3, 1600.7, 807.1, 2361.9},
     {{lineTime, 88200.0, 0.0}, {lineTime, 88200.0, 0.0}, {lineTime, 88200.0, 0.0}, {lineTime, 88200.0, 0.0}},
     7.1},
    // Following their modulation, every lane about to pass the table's end.
    {"across the table's end",
     {2047.99, 2047.5, 2040.0, 2048.0 - 1.0e-12},
     {rates[0], rates[1], rates[2], rates[3]},
     {601.3, 1600.7, 807.1, 2361.9},
     {{lineTime, 88200.0, 601.3}, {lineTime, 88200.0, 1600.7}, {lineTime, 88200.0, 807.1}, {lineTime, 88200.0, 2361.9}},
     7.1},
    // Times a single step does not bring back: below 0 by a trace (which
    // rounds up to the table's end first), by cycles, and beyond the end.
    {"far outside the table",
     {-1.0e-20, -5000.5, 7000.25, 4096.0},
     {rates[0], -rates[1], rates[2], 3000.0},
     {601.3, 1600.7, 807.1, 2361.9},
     {{lineTime, 88200.0, 601.3}, {lineTime, 88200.0, 1600.7}, {lineTime, 88200.0, 807.1}, {lineTime, 88200.0, 2361.9}},
     7.1},
    // Still targets: glides that overshoot and land at once, land within
    // epsilon, or are there already (a zero difference; a zero of the other
    // sign).
    {"landing on still targets",
     {0.0, 512.0, 1024.0, 100.5},
     {0.0, 0.0, 0.0, 0.0},
     {600.0, 1600.0, 800.0, 0.0},
     {{0.1, 441000.0, 0.0}, {0.05, 44100.0, 1600.0 - 4.0e-7}, {lineTime, 88200.0, 800.0}, {lineTime, 88200.0, -0.0}},
     0.0},
};

class ModulatedGlideLanesTest : public testing::TestWithParam<Path>
{
};
} // namespace

TEST_P (ModulatedGlideLanesTest, StepsAsTheScalarModulatorsAndGlides)
{
    const Path path = GetParam();
    if (path == Path::avx2 && !CpuFeatures::hasAvx2())
        GTEST_SKIP() << "no AVX2 here";
    const auto& table = stk::SineWave::getTable();

    for (const auto& c : laneCases)
        for (const size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{43}, size_t{1023}, size_t{50000}})
        {
            ModulatedGlideLanes::Lanes lanes;
            for (int m = 0; m < ModulatedGlideLanes::width; ++m)
            {
                const auto smoother = c.glides[m].make();
                lanes.time[m] = c.time[m];
                lanes.rate[m] = c.rate[m];
                lanes.centre[m] = c.centre[m];
                lanes.glide[m] = smoother.getCurrent();
                lanes.coefficient[m] = smoother.getCoefficient();
            }
            const auto settings = lanes;
            ModulatedGlideLanes::step (lanes, c.depth, stk::SineWave::getTableValues(), n, path);

            for (int m = 0; m < ModulatedGlideLanes::width; ++m)
            {
                stk::SineWave::Cursor cursor{c.time[m], c.rate[m], 0, 0.0};
                auto glide = c.glides[m].make();
                for (size_t i = 0; i < n; ++i)
                    glide.next (c.centre[m] + static_cast<double> (
                                                  static_cast<float> (c.depth * stk::SineWave::tick (cursor, table))));

                EXPECT_TRUE (sameBits (lanes.time[m], cursor.time))
                    << c.name << ", " << n << " steps, lane " << m << ": " << lanes.time[m] << " vs " << cursor.time;
                EXPECT_TRUE (sameBits (lanes.glide[m], glide.getCurrent()))
                    << c.name << ", " << n << " steps, lane " << m << ": " << lanes.glide[m] << " vs "
                    << glide.getCurrent();
                // The settings are only read.
                EXPECT_TRUE (sameBits (lanes.rate[m], settings.rate[m]));
                EXPECT_TRUE (sameBits (lanes.centre[m], settings.centre[m]));
                EXPECT_TRUE (sameBits (lanes.coefficient[m], settings.coefficient[m]));
            }
        }
}

INSTANTIATE_TEST_SUITE_P (Paths, ModulatedGlideLanesTest, testing::Values (Path::baseline, Path::avx2),
                          [] (const testing::TestParamInfo<Path>& info)
                          { return info.param == Path::baseline ? "baseline" : "avx2"; });
