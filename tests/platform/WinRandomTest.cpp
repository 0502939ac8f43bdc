/*
 * Pins platform::rand to known values, then uses it as the reference for randFill and randSkip.
 * Reseeding with the same number replays the sequence, so one pass records the expected draws and
 * a second is compared with them. The state is per thread, so seeds and draws must happen on the
 * same thread.
 */
#include "platform/WinRandom.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
std::vector<int> draw (int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back (platform::rand());
    return v;
}
} // namespace

TEST (WinRandom, DefaultSeedMatchesWindowsCRuntime)
{
    // A fresh thread has never been seeded: it must start from seed 1.
    std::vector<int> first;
    std::thread ([&] { first = draw (5); }).join();
    EXPECT_EQ (first, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST (WinRandom, SrandRestartsTheSequenceAndStaysIn15Bits)
{
    platform::srand (1);
    EXPECT_EQ (draw (5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));

    platform::srand (12345);
    const auto a = draw (1000);
    platform::srand (12345);
    EXPECT_EQ (draw (1000), a);

    for (int v : a)
    {
        ASSERT_GE (v, 0);
        ASSERT_LE (v, platform::randMax);
    }
}

TEST (WinRandom, StateIsPerThread)
{
    platform::srand (777);
    const auto expected = draw (10);

    // Rewinds this thread to the start of expected; a state shared with the thread below would be
    // left 100 draws into seed 5.
    platform::srand (777);
    std::thread (
        []
        {
            platform::srand (5);
            draw (100);
        })
        .join();
    EXPECT_EQ (draw (10), expected);
}

TEST (WinRandom, FillGivesTheDrawsOfRandAndLeavesTheSameState)
{
    for (const int n : {0, 1, 4, 44, 63, 200})
    {
        platform::srand (4242);
        // The five extra draws check the state after the fill: with n = 4, the fill must match
        // indices 0 to 3 and rest 4 to 8.
        const auto expected = draw (n + 5);

        platform::srand (4242);
        std::vector<int> filled (static_cast<size_t> (n));
        platform::randFill (filled.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (filled[static_cast<size_t> (i)], expected[static_cast<size_t> (i)]) << n;
        // The generator carries on where the fill stopped.
        const auto rest = draw (5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (rest[static_cast<size_t> (i)], expected[static_cast<size_t> (n + i)]) << n;
    }
}

TEST (WinRandom, SkipLeavesTheStateThatSoManyDrawsLeave)
{
    for (const int n : {0, 1, 2, 3, 44, 256, 1023, 100000})
    {
        platform::srand (777);
        draw (n);
        // Three further draws stand in for the generator's state, compared after n draws and after
        // randSkip (n).
        const auto afterDraws = draw (3);

        platform::srand (777);
        platform::randSkip (n);
        EXPECT_EQ (draw (3), afterDraws) << n;
    }
}
