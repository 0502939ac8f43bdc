/*
 * Compares the maps from source ids to output ports and from target ids to input ports with tables
 * written out in full, and expects -1 for ids the tables lack. Source ids 5 to 11 have no port, so
 * a separate test checks that their route keys clash neither with a port's key nor with each other
 * at the slot offsets in use.
 */
#include "engine/routing/EngineSourceId.h"
#include "engine/routing/EngineTargetId.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
TEST (EngineSourceIdMap, EveryIdReachesItsOutputPort)
{
    const std::map<int, int> expected = {{0, 55},   {1, 56},   {2, 66},  {3, 70},   {4, 74},   {12, 110},
                                         {13, 108}, {14, 105}, {15, 89}, {16, 92},  {17, 91},  {19, 47},
                                         {20, 42},  {21, 48},  {22, 44}, {23, 167}, {24, 118}, {25, 125},
                                         {26, 130}, {27, 111}, {28, 45}, {29, 46}};
    // The loop runs past both ends of the table and over its holes, 5 to 11 and 18.
    for (int id = -3; id < 35; ++id)
    {
        SCOPED_TRACE (id);
        const auto it = expected.find (id);
        EXPECT_EQ (EngineSourceIds::outputPort (id), it != expected.end() ? it->second : -1);
    }
}

TEST (EngineSourceIdMap, UnitSourcesHavePrivateKeysApartFromEveryPortKey)
{
    // Slot offsets Synth puts on top of a key: none, the matrix slot
    // (7 x 169), and the matrix slot plus the output-level bank.
    const int offsets[] = {0, 7 * 169, 7 * 169 + 169};
    std::set<int> portKeys;
    // The ports take up keys 0 to 168, 1183 to 1351 and 1352 to 1520.
    for (int port = 0; port < 169; ++port)
        for (int offset : offsets)
            portKeys.insert (port + offset);

    std::set<int> unitKeys;
    for (int id = 5; id <= 11; ++id)
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (EngineSourceIds::isUnitSource (id));
        EXPECT_EQ (EngineSourceIds::outputPort (id), -1);
        for (int offset : offsets)
        {
            // A base just past the ports would not do: 169 + 1183 = 1352, which is already port 0
            // with the last offset.
            const int key = EngineSourceIds::routeKeyBase (id) + offset;
            EXPECT_EQ (portKeys.count (key), 0u);
            // The insert fails on a key already present, so the 7 ids with 3 offsets must give 21
            // different keys.
            EXPECT_TRUE (unitKeys.insert (key).second) << "two unit sources share key " << key;
        }
    }
    // Ids that name no source at all stay unroutable.
    for (int id : {-1, 18, 30, 100})
        EXPECT_EQ (EngineSourceIds::routeKeyBase (id), -1) << id;
    EXPECT_FALSE (EngineSourceIds::isUnitSource (4));
    EXPECT_FALSE (EngineSourceIds::isUnitSource (12));
}

TEST (EngineTargetIdMap, EveryIdReachesItsInputPort)
{
    const std::map<int, int> expected = {
        {3, 89},   {7, 92},   {23, 96},  {24, 99},  {25, 81},  {26, 87},  {27, 132}, {28, 134}, {29, 136}, {30, 139},
        {31, 141}, {32, 143}, {33, 95},  {34, 80},  {35, 98},  {36, 83},  {37, 90},  {38, 93},  {39, 371}, {40, 372},
        {41, 373}, {42, 370}, {43, 293}, {44, 298}, {45, 364}, {46, 365}, {47, 86},  {48, 228}, {49, 240}, {50, 252},
        {51, 292}, {52, 297}, {53, 366}, {54, 367}, {55, 222}, {56, 234}, {57, 246}, {58, 223}, {59, 235}, {60, 247}};
    for (int id = -3; id < 66; ++id)
    {
        SCOPED_TRACE (id);
        const auto it = expected.find (id);
        EXPECT_EQ (EngineTargetIds::inputPort (id), it != expected.end() ? it->second : -1);
        // The extra is checked for ids without a port too, and must be 0 there.
        EXPECT_EQ (EngineTargetIds::keyExtra (id), id == 42 ? 169 : 0);
    }
}
} // namespace
