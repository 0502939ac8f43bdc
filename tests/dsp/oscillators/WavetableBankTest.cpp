/*
 * Compares the bank's tables with the series summed in WaveSeries, then checks the bank's own life
 * cycle. The parameterised tests take a wave from waveShapes, look it up by name in the shared
 * bank and check first its ladder of sub-tables, then its samples. The later tests cover the sign
 * and direction of the waves, a repeated build and the first access from several threads.
 */
#include "dsp/oscillators/WavetableBank.h"

#include "WaveSeries.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
using WaveSeries::Wave;

struct WaveShape
{
    std::string_view name;
    Wave wave;
    int subTables;
    int length;
    std::vector<uint32_t> firstHarmonics; // the richest sub-tables, in order
};

// Within each list a count is nine tenths of the one before, rounded down: 1023 gives 920 and then
// 828, and 999 gives 899 and then 809. The sine has one harmonic, so there is nothing to thin out.
const std::vector<WaveShape> waveShapes = {
    {WavetableBank::sawtoothName, Wave::sawtooth, 50, 2048, {1023, 920, 828}},
    {WavetableBank::squareName, Wave::square, 50, 2048, {1023, 920, 828}},
    {WavetableBank::triangleName, Wave::triangle, 50, 2048, {999, 899, 809}},
    {WavetableBank::sineName, Wave::sine, 1, 256, {1}},
};

class WavetableBankShapes : public testing::TestWithParam<WaveShape>
{
protected:
    const Wavetable& table() const
    {
        const Wavetable* t = WavetableBank::getShared().find (GetParam().name);
        EXPECT_NE (t, nullptr);
        return *t;
    }
};
} // namespace

TEST_P (WavetableBankShapes, SubTablesThinOutAndEachStopsBelowNyquist)
{
    const auto& shape = GetParam();
    const Wavetable& t = table();
    ASSERT_EQ (t.getNumSubTables(), shape.subTables);
    for (size_t i = 0; i < shape.firstHarmonics.size(); ++i)
        EXPECT_EQ (t.getSubTable (static_cast<int> (i)).harmonicCount, shape.firstHarmonics[i]) << "sub-table " << i;
    // With 1023 harmonics the limit is 1 / 2046, about 0.000489 cycles per sample.
    EXPECT_DOUBLE_EQ (t.getSubTable (0).topFrequency, 1.0 / (2.0 * shape.firstHarmonics[0]));
    // Ending at a single harmonic keeps the fundamental available up to half a cycle per sample.
    // For the sine this is also sub-table 0.
    EXPECT_EQ (t.getSubTable (shape.subTables - 1).harmonicCount, 1u);

    for (int i = 0; i < t.getNumSubTables(); ++i)
    {
        const SubTable& s = t.getSubTable (i);
        EXPECT_EQ (s.length, shape.length);
        // The top is where the highest harmonic reaches half a cycle per sample.
        EXPECT_NEAR (s.topFrequency * s.harmonicCount, 0.5, 1.0e-5) << "sub-table " << i;
        if (i > 0)
        {
            // Strictly rising limits and falling harmonic counts make a higher index the thinner
            // choice, which the selection by increment relies on.
            EXPECT_GT (s.topFrequency, t.getSubTable (i - 1).topFrequency);
            EXPECT_LT (s.harmonicCount, t.getSubTable (i - 1).harmonicCount);
        }
    }
}

TEST_P (WavetableBankShapes, SamplesMatchTheFourierSeriesAtOneScale)
{
    const auto& shape = GetParam();
    const Wavetable& t = table();
    const int full = static_cast<int> (t.getSubTable (0).harmonicCount);
    // One scale, taken from the full-band table, applies to all sub-tables of the wave.
    // Normalising each to its own peak would change the level of the fundamental when an
    // oscillator switches between them.
    const double scale = 0.999 / WaveSeries::peak (shape.wave, full, shape.length);

    float fullBandPeak = 0.0f;
    for (int n = 0; n < shape.length; ++n)
        fullBandPeak = std::max (fullBandPeak, std::abs (t.getSubTable (0).samples[static_cast<size_t> (n)]));
    EXPECT_NEAR (fullBandPeak, 0.999f, 1.0e-5f);

    // For 50 sub-tables these are 0, 25 and 49; for the sine all three are 0 and the same table is
    // checked again.
    for (const int index : {0, t.getNumSubTables() / 2, t.getNumSubTables() - 1})
    {
        const SubTable& s = t.getSubTable (index);
        // Keeps the largest error, so a bad table gives one failure instead of one per sample.
        double worst = 0.0;
        for (int n = 0; n < shape.length; ++n)
        {
            const double expected =
                scale * WaveSeries::value (shape.wave, static_cast<int> (s.harmonicCount), n, shape.length);
            worst = std::max (worst, std::abs (s.samples[static_cast<size_t> (n)] - expected));
        }
        EXPECT_LT (worst, 2.0e-4) << "sub-table " << index;
    }
}

// The wave names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (Waves, WavetableBankShapes, testing::ValuesIn (waveShapes),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (WavetableBank, WavesHaveTheirDescribedShapes)
{
    const auto& bank = WavetableBank::getShared();
    // Reads sub-table 0, the one with the most harmonics, where the shapes are closest to ideal.
    const auto at = [&] (std::string_view name, double phase) { return bank.find (name)->read (0, phase); };

    // Sawtooth: rising, jump at phase 0.
    EXPECT_LT (at (WavetableBank::sawtoothName, 0.1), -0.5f);
    EXPECT_NEAR (at (WavetableBank::sawtoothName, 0.5), 0.0f, 1.0e-4f);
    EXPECT_GT (at (WavetableBank::sawtoothName, 0.9), 0.5f);
    // Square: negative first half, positive second half.
    EXPECT_LT (at (WavetableBank::squareName, 0.25), -0.5f);
    EXPECT_GT (at (WavetableBank::squareName, 0.75), 0.5f);
    // Triangle: 0 at 0, +0.999 at a quarter, -0.999 at three quarters.
    EXPECT_NEAR (at (WavetableBank::triangleName, 0.0), 0.0f, 1.0e-4f);
    EXPECT_NEAR (at (WavetableBank::triangleName, 0.25), 0.999f, 1.0e-4f);
    EXPECT_NEAR (at (WavetableBank::triangleName, 0.75), -0.999f, 1.0e-4f);
    // Sine: -0.999 sin(2 pi phase).
    EXPECT_NEAR (at (WavetableBank::sineName, 0.25), -0.999f, 1.0e-4f);
    EXPECT_NEAR (at (WavetableBank::sineName, 0.75), 0.999f, 1.0e-4f);
}

TEST (WavetableBank, BuildingTwiceLeavesOneSetOfFourWaves)
{
    // A local bank is used because its empty state before build can still be seen, unlike that of
    // the shared one.
    WavetableBank bank;
    EXPECT_EQ (bank.find (WavetableBank::sawtoothName), nullptr);
    bank.build();
    const Wavetable* saw = bank.find (WavetableBank::sawtoothName);
    // Both the table and its sample memory must stay where they are: oscillators keep a plain
    // pointer to the wavetable, which a rebuild at another address would leave dangling.
    const float* sawSamples = saw->getSubTable (0).samples.get();
    bank.build();
    EXPECT_EQ (bank.getNumWaves(), 4);
    EXPECT_EQ (bank.find (WavetableBank::sawtoothName), saw);
    EXPECT_EQ (bank.find (WavetableBank::sawtoothName)->getSubTable (0).samples.get(), sawSamples);
    EXPECT_EQ (bank.find ("Pulse"), nullptr);
}

TEST (WavetableBank, SharedBankIsBuiltOnceForConcurrentCallers)
{
    // Sized before the threads start and not resized later, so each thread can write its own
    // element without a lock.
    std::vector<const WavetableBank*> seen (8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &WavetableBank::getShared(); });
    // Joining first makes the pointers written by the threads visible to the checks below.
    for (auto& t : threads)
        t.join();
    for (const auto* bank : seen)
    {
        EXPECT_EQ (bank, seen[0]);
        EXPECT_EQ (bank->getNumWaves(), 4);
    }
}
