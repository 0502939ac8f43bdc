/*
 * Pins the fixed tables that turn modulation source and target ids into engine numbers, then the
 * amount scaling and route kind looked up from those engine numbers. The first two tests pass in
 * ids, while the last two pass in engine numbers, so the same integer means different things in
 * the two halves.
 */
#include "engine/routing/ModRouteMap.h"

#include <gtest/gtest.h>

namespace
{
struct IdRow
{
    int id;
    int32_t engineId;
};

TEST (ModRouteMap, SourceIdsReachTheEngineSources)
{
    // The mapping is not monotonic, so it cannot be replaced by an offset. Id 0 and ids past
    // either end of the table give -1.
    const IdRow rows[] = {{0, -1}, {1, 2},  {2, 3},  {3, 4},   {4, 13},  {5, 14},  {6, 12},  {7, 15},  {8, 16}, {9, 17},
                          {10, 5}, {11, 6}, {12, 7}, {13, 23}, {14, 25}, {15, 24}, {16, 26}, {17, -1}, {-1, -1}};
    for (const auto& r : rows)
        EXPECT_EQ (ModRouteMap::engineSourceOf (r.id), r.engineId) << "source " << r.id;

    // The rows use bare integers; these two lines tie enum names to them, 26 being row 16 and 24
    // being row 15.
    EXPECT_EQ (ModRouteMap::engineSourceOf (static_cast<int> (ModSourceId::lfo2)), 26);
    EXPECT_EQ (ModRouteMap::engineSourceOf (static_cast<int> (ModSourceId::arpeggiator)), 24);
}

TEST (ModRouteMap, TargetIdsReachTheEngineTargets)
{
    const IdRow rows[] = {{0, -1},  {1, 8},   {2, 10},  {3, 11},  {4, 33},  {5, 15},  {6, 16},  {7, 17},
                          {8, 34},  {9, 35},  {10, 36}, {11, 1},  {12, 2},  {13, 5},  {14, 6},  {15, 9},
                          {16, 39}, {17, 40}, {18, 41}, {19, 42}, {20, 12}, {21, 18}, {22, 43}, {23, 44},
                          {24, 45}, {25, 46}, {26, 47}, {27, 48}, {28, 49}, {29, 50}, {30, 3},  {31, 7},
                          {32, 51}, {33, 52}, {34, 54}, {35, 53}, {36, 55}, {37, 56}, {38, 57}, {39, 21},
                          {40, 58}, {41, 59}, {42, 60}, {43, 61}, {44, -1}, {-5, -1}};
    for (const auto& r : rows)
        EXPECT_EQ (ModRouteMap::engineTargetOf (r.id), r.engineId) << "target " << r.id;

    EXPECT_EQ (ModRouteMap::engineTargetOf (static_cast<int> (ModTargetId::masterTune)), 61);
    EXPECT_EQ (ModRouteMap::engineTargetOf (static_cast<int> (ModTargetId::vco3Tune)), 21);
}

TEST (ModRouteMap, AmountsAreScaledPerTarget)
{
    struct Row
    {
        int32_t target;
        double factor;
    };
    // Targets 0, 62 and -1 check the fallback factor of 1. For target 1 an amount of -0.25 must
    // become -24, sign kept.
    const Row rows[] = {{1, 96.0},  {5, 96.0},  {45, 96.0}, {46, 96.0}, {8, 48.0}, {15, 48.0},
                        {21, 48.0}, {51, 48.0}, {52, 48.0}, {61, 48.0}, {10, 0.5}, {16, 0.5},
                        {2, 1.0},   {42, 1.0},  {0, 1.0},   {62, 1.0},  {-1, 1.0}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ (ModRouteMap::scaleModulationAmount (r.target, -0.25), -0.25 * r.factor)
            << "target " << r.target;
}

TEST (ModRouteMap, KindsFollowTheSourcePolarity)
{
    for (int32_t s : {2, 3, 4, 13, 14, 15, 16, 24})
        EXPECT_EQ (ModRouteMap::routeKind (s), ModRouteMap::unipolarKind) << s;
    for (int32_t s : {5, 12, 17, 23, 25, 26, 27})
        EXPECT_EQ (ModRouteMap::routeKind (s), ModRouteMap::bipolarKind) << s;
    // Includes gaps inside the range, such as 6, 7 and 19, as well as its ends.
    for (int32_t s : {-1, 0, 1, 6, 7, 19, 28})
        EXPECT_EQ (ModRouteMap::routeKind (s), ModRouteMap::otherKind) << s;
}
} // namespace
