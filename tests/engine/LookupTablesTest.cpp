/*
 * Checks the values in the lookup tables and the lifetime of the one set that all instances share.
 * The first LookupTables object builds the set, later ones point to the same memory, and the last
 * one to go frees it, on whichever thread that happens. The lifetime tests first assert a count of
 * 0, so they need every other test to have released its instances.
 */
#include "engine/LookupTables.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The twelfth root of two, cut to nine decimals. The tables are compared within 1e-12, so the same
// shortened value is needed here: over 96 semitones the exact root would differ by about 3e-8 of
// the result.
constexpr double semitone = 1.059463094;

struct ScaleCase
{
    int index;
    double scale, inverseHalf, outMin, outMax;
};

TEST (LookupTables, CurveTablesHoldTheirScalesRangesAndValues)
{
    LookupTables tables;
    // In each row inverseHalf is 1 / (2 * scale), so 14 gives 1/28 and 0.5 gives 1. The atanOffset
    // ends, -0.3 and 0.7, are -0.5 and 0.5 moved up by 0.2.
    const ScaleCase cases[] = {
        {LookupTables::atanSteep, 14.0, 1.0 / 28.0, std::atan (-14.0), std::atan (14.0)},
        {LookupTables::atanOffset, 0.5, 1.0, std::atan (-0.3), std::atan (0.7)},
        {LookupTables::semitones96, 96.0, 1.0 / 192.0, std::pow (semitone, -96.0), std::pow (semitone, 96.0)},
        {LookupTables::semitones192, 192.0, 1.0 / 384.0, std::pow (semitone, -192.0), std::pow (semitone, 192.0)},
        {LookupTables::semitones8, 8.0, 1.0 / 16.0, std::pow (semitone, -8.0), std::pow (semitone, 8.0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto& t = tables[c.index];
        EXPECT_EQ (t.points, 16385);
        EXPECT_EQ (t.lastIndex, 16384);
        EXPECT_DOUBLE_EQ (t.inputScale, c.scale);
        EXPECT_DOUBLE_EQ (t.inverseHalf, c.inverseHalf);
        // The tolerance is relative because the ends range from about 1.5e-5 to 65536 for 192
        // semitones.
        EXPECT_NEAR (t.outputMin, c.outMin, 1e-12 * std::abs (c.outMin));
        EXPECT_NEAR (t.outputMax, c.outMax, 1e-12 * std::abs (c.outMax));
        // The ends and the middle of x = -1..1.
        EXPECT_DOUBLE_EQ (t.values[0], t.outputMin);
        EXPECT_DOUBLE_EQ (t.values[16384], t.outputMax);
    }
    EXPECT_DOUBLE_EQ (tables[LookupTables::semitones96].values[8192], 1.0);
    // Index 8192 is x = 0, so 1024 further is x = 0.125, and 0.125 * 96 = 12 semitones. Likewise
    // 4096 further is x = 0.5, which the steep curve scales to 7.
    EXPECT_NEAR (tables[LookupTables::semitones96].values[8192 + 1024], std::pow (semitone, 12.0), 1e-12);
    EXPECT_NEAR (tables[LookupTables::atanSteep].values[8192 + 4096], std::atan (7.0), 1e-12);
}

TEST (LookupTables, SineTablesHaveAMaskAndAGuardPoint)
{
    LookupTables tables;
    for (int index : {LookupTables::sine8192, LookupTables::sine65536})
    {
        const auto& t = tables[index];
        const int n = index == LookupTables::sine8192 ? 8192 : 65536;
        EXPECT_EQ (t.points, n);
        // With a power of two as the size, n - 1 is a bit mask that wraps an index.
        EXPECT_EQ (t.lastIndex, n - 1);
        EXPECT_DOUBLE_EQ (t.values[n / 4], 1.0);
        EXPECT_NEAR (t.values[n / 2], 0.0, 1e-12);
        EXPECT_DOUBLE_EQ (t.values[3 * n / 4], -1.0);
        // The extra point repeats the first one exactly, so interpolation from the last index can
        // read its neighbour without wrapping.
        EXPECT_EQ (t.values[n], t.values[0]);
        EXPECT_NEAR (t.values[n / 8], std::sqrt (0.5), 1e-12);
    }
}

TEST (LookupTables, SharedByEveryInstanceAndFreedWithTheLast)
{
    const int before = LookupTables::referenceCount();
    ASSERT_EQ (before, 0) << "another test left tables alive";
    {
        // Held by pointer so that it can be released before the end of the scope, after b has
        // already gone.
        auto a = std::make_unique<LookupTables>();
        const double* values = (*a)[0].values;
        EXPECT_EQ (LookupTables::referenceCount(), 1);
        EXPECT_EQ (LookupTables::sharedSineValues(), values);
        {
            LookupTables b;
            EXPECT_EQ (LookupTables::referenceCount(), 2);
            EXPECT_EQ (b[0].values, values); // not a second copy
        }
        EXPECT_EQ (LookupTables::referenceCount(), 1);
        EXPECT_EQ (LookupTables::sharedSineValues(), values);
        a.reset();
    }
    EXPECT_EQ (LookupTables::referenceCount(), 0);
    EXPECT_EQ (LookupTables::sharedSineValues(), nullptr);

    LookupTables again; // rebuilt after the last one went
    EXPECT_EQ (LookupTables::referenceCount(), 1);
    EXPECT_DOUBLE_EQ (again[0].values[2048], 1.0);
}

TEST (LookupTables, InstancesMadeOnManyThreadsAtOnceShareOneSetAndFreeIt)
{
    ASSERT_EQ (LookupTables::referenceCount(), 0);
    constexpr int numThreads = 8;
    constexpr int rounds = 300;
    std::atomic<int> ready{0};
    std::atomic<int> wrongValues{0};
    std::atomic<int> foreignSets{0};
    std::vector<std::thread> threads;

    // One instance held across all rounds on the main thread, so every
    // thread must find the same set, while the threads' own instances
    // come and go.
    LookupTables anchor;
    const double* shared = anchor[0].values;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&]
            {
                ++ready;
                // Wait until all threads are running, so that their first instances are built at
                // about the same time. The threads only count mismatches; the checks follow after
                // the join.
                while (ready.load() < numThreads)
                    std::this_thread::yield();
                for (int r = 0; r < rounds; ++r)
                {
                    LookupTables tables;
                    if (tables[0].values != shared)
                        ++foreignSets;
                    if (tables[LookupTables::sine8192].values[2048] != 1.0 ||
                        tables[LookupTables::semitones96].values[8192] != 1.0)
                        ++wrongValues;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (foreignSets.load(), 0);
    EXPECT_EQ (wrongValues.load(), 0);
    // Only the anchor is left.
    EXPECT_EQ (LookupTables::referenceCount(), 1);
}

TEST (LookupTables, LastReleaseOnAnyThreadFreesAndTheNextBuildsAgain)
{
    ASSERT_EQ (LookupTables::referenceCount(), 0);
    constexpr int numThreads = 6;
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    // No anchor: the count keeps dropping to 0 and the set is rebuilt while
    // other threads are building or releasing theirs.
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&]
            {
                for (int r = 0; r < 200; ++r)
                {
                    LookupTables tables;
                    // A quarter of 65536 is 16384, where the sine peaks at exactly 1.0. A set that
                    // was half built or already freed by another thread would be likely to fail
                    // here.
                    if (tables[LookupTables::sine65536].values[16384] != 1.0)
                        ++bad;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (bad.load(), 0);
    EXPECT_EQ (LookupTables::referenceCount(), 0);
    EXPECT_EQ (LookupTables::sharedSineValues(), nullptr);
}
} // namespace
