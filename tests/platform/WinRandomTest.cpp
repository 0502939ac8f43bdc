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
