#include "gui/presets/NaturalCompare.h"

#include <gtest/gtest.h>

// Each pair is checked both ways round: the order must be antisymmetric for
// the tree's sort to be a sort.
TEST (NaturalCompare, OrdersNamesAsPeopleReadThem)
{
    const struct
    {
        juce::String a, b;
        int expected;
    } cases[] = {
        {"Pad 9", "Pad 10", -1},
        {"a01", "a1", 0},
        {"A", "a", 0},
        {"abc", "abcd", -1},
        {"x", "y1", -1},
        {"9a", "a", -1}, // the digit '9' sorts before the letter 'a'
        {"", "", 0},
        {"", "a", -1},
        {"Bass 2", "bass 10", -1},
        {"Track 007", "Track 7", 0},
        {"Track 007b", "Track 7a", 1},
        {"v1.10", "v1.9", 1},
        {"File0", "File", 1},
        {"0", "00", 0},
        {"a0", "a", 1},
        {"99999999999", "100000000000", -1}, // past 32 bits
        {"Zebra", "apple", 1},
        {"Leads", "Leads 2", -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (naturalCompare (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (naturalCompare (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}
