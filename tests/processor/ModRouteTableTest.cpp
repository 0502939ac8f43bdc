/*
 * Pins the fixed tables that tie modulation keys, parameter ids and enum values together. The
 * tests cover how a key becomes part of an id, which source may drive which target and with what
 * polarity, and how the key lists map onto the enums of the voice layer. Expected values are
 * written out here rather than computed, so adding or dropping a route, or reordering the sources,
 * fails a test.
 */
#include "processor/ModRouteTable.h"

#include "processor/Consts.h"

#include <gtest/gtest.h>
#include <set>

TEST (SanitiseForId, KeepsLettersAndDigitsAndCollapsesSeparators)
{
    // A run of characters other than letters and digits becomes one underscore, and underscores
    // count as part of the run: the three in "a_-_b" shrink to one. Runs at either end are
    // shortened but not trimmed away.
    const std::pair<const char*, const char*> cases[] = {
        {"VCO1 Tune", "VCO1_Tune"},
        {"VCF1 EG AMT", "VCF1_EG_AMT"},
        {"LFO1", "LFO1"},
        {"ab  cd", "ab_cd"},
        {" lead", "_lead"},
        {"trail ", "trail_"},
        {"__x__", "_x_"},
        {"a_-_b", "a_b"},
        {"", ""},
        {"a->b", "a_b"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (sanitiseForId (name), juce::String (expected)) << '"' << name << '"';
}

// A key with two spaces in a row would break this: "ab  cd" sanitises to "ab_cd", while the plain
// swap gives "ab__cd".
TEST (SanitiseForId, KeysNeedNoCollapsing)
{
    // The state's "con_" names rely on a plain space-to-underscore swap giving the same.
    for (const auto& list : {Consts::modSourceNames, Consts::modTargetNames})
        for (const auto& key : list)
            EXPECT_EQ (sanitiseForId (key), key.replaceCharacter (' ', '_')) << key;
}

TEST (ModAmountParameterId, JoinsTheSanitisedKeysWithADoubleUnderscore)
{
    // A sanitised key never holds two underscores in a row, so the double one marks where the
    // source ends and the target starts.
    EXPECT_EQ (ModAmountParameterId ("LFO1", "VCO1 Tune"), "tvr_amt_LFO1__VCO1_Tune");
    EXPECT_EQ (ModAmountParameterId ("VELO", "VCF1 EG AMT"), "tvr_amt_VELO__VCF1_EG_AMT");
}

TEST (ModRouteTable, OffersTenSourcesWith174Routes)
{
    const ModRouteTable table;
    EXPECT_EQ (table.getNumRoutes(), 174);

    // The order counts as well as the numbers, because entry i is compared with source i. The
    // counts add up to 174.
    const std::pair<const char*, int> expected[] = {
        {"VELO", 18}, {"LFO1", 26}, {"LFO2", 26}, {"AT", 17},  {"WHEEL", 19},
        {"EG1", 5},   {"EG2", 7},   {"EG3", 26},  {"ARP", 16}, {"KB", 14},
    };
    ASSERT_EQ (table.getSources().size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& s = table.getSources()[i];
        EXPECT_EQ (s.source, expected[i].first) << i;
        EXPECT_EQ ((int)s.routes.size(), expected[i].second) << s.source;
        EXPECT_EQ (s.targets.size(), expected[i].second) << s.source;

        // The amount id is made from source and target, so a target offered twice would give two
        // parameters the same id.
        std::set<juce::String> distinct;
        for (const auto& r : s.routes)
        {
            EXPECT_TRUE (Consts::modTargetNames.contains (r.target)) << r.target;
            distinct.insert (r.target);
        }
        EXPECT_EQ (distinct.size(), s.routes.size()) << s.source << " offers a target twice";
    }
}

TEST (ModRouteTable, TargetsOfUnknownSourcesAreEmpty)
{
    const ModRouteTable table;
    // "None", "O2" and "O3" are real source keys without routes, "LFO3" is no key, and "lfo1"
    // fails on its case. All give an empty list rather than an error.
    for (auto* key : {"None", "O2", "O3", "", "lfo1", "LFO3"})
        EXPECT_TRUE (table.getTargetsForSource (key).isEmpty()) << '"' << key << '"';

    const auto& kb = table.getTargetsForSource ("KB");
    ASSERT_EQ (kb.size(), 14);
    EXPECT_EQ (kb[0], "Noise HPF");
    EXPECT_EQ (kb[13], "EG2 AM");
}

TEST (ModRouteTable, PolarityBelongsToTheRoute)
{
    const ModRouteTable table;
    // Gives -1 for a pair the table does not offer.
    auto kindOf = [&] (const char* source, const char* target)
    {
        for (const auto& r : table.getRoutesForSource (source))
            if (r.target == target)
                return r.kind;
        return -1;
    };
    // VCF1 Res is unipolar from EG2 but bipolar from KB, so polarity cannot be looked up by target
    // alone.
    EXPECT_EQ (kindOf ("EG2", "VCF1 Res"), ModRouteTarget::unipolar);
    EXPECT_EQ (kindOf ("EG3", "VCF1 Res"), ModRouteTarget::unipolar);
    EXPECT_EQ (kindOf ("KB", "VCF1 Res"), ModRouteTarget::bipolar);
    EXPECT_EQ (kindOf ("LFO1", "VCO1 Gain"), ModRouteTarget::unipolar);
    EXPECT_EQ (kindOf ("KB", "VCO1 Gain"), ModRouteTarget::bipolar);
    EXPECT_EQ (kindOf ("LFO1", "EG3 Dec"), -1); // not an allowed route
}

TEST (ModRouteTable, RebuildingOrRefillingKeepsTheIterationOrder)
{
    ModRouteTable table;
    // Cuts VELO down to one route first, so that the rebuild has to replace lists and not append
    // to them, and must leave VELO in front.
    table.setTargetsForSource ("VELO", {{"VCA OUT", ModRouteTarget::unipolar}});
    table.buildDefaultRoutes();
    EXPECT_EQ (table.getNumRoutes(), 174);
    EXPECT_EQ (table.getSources().front().source, "VELO");
    EXPECT_EQ (table.getSources().back().source, "KB");

    // Refilling a known source swaps its list in place, so the number of sources stays at ten.
    table.setTargetsForSource ("KB", {{"M Tune", ModRouteTarget::bipolar}});
    EXPECT_EQ (table.getTargetsForSource ("KB"), juce::StringArray ("M Tune"));
    EXPECT_EQ (table.getSources().size(), 10u);
}

TEST (ModKeyMaps, KeyMapsAgreeWithTheSynthsTargetKeys)
{
    // The key of each ModTargetId as the voice layer documents it.
    const char* keyOfTargetId[] = {
        "None",      "VCO1 Tune", "VCO1 PWM",    "VCO1 Wave",   "VCO1 Gain", "VCO2 Tune", "VCO2 PWM",    "VCO2 Wave",
        "VCO2 Gain", "VCO3 Gain", "Noise LVL",   "VCF1 Freq",   "VCF1 Res",  "VCF2 Freq", "VCF2 Res",    "O1TuneLIN",
        "VCF1 Pan",  "VCF2 Pan",  "Noise Pan",   "VCA OUT",     "VCO1 AM",   "VCO2 AM",   "LFO1 AM",     "LFO2 AM",
        "Noise LPF", "Noise HPF", "FM Amt",      "EG1 AM",      "EG2 AM",    "EG3 AM",    "VCF1 EG AMT", "VCF2 EG AMT",
        "LFO1 RATE", "LFO2 RATE", "Noise HPRes", "Noise LPRes", "EG1 Att",   "EG2 Att",   "EG3 Att",     "VCO3 Tune",
        "EG1 Dec",   "EG2 Dec",   "EG3 Dec",     "M Tune",
    };
    // A new ModTargetId without a key in this table stops the build.
    static_assert (std::size (keyOfTargetId) == (size_t)ModTargetId::count);

    std::set<ModTargetId> seen;
    for (int i = 0; i < numModTargetKeys; ++i)
    {
        // i is the position in the key list and id the voice layer's number. The array maps one
        // way and targetIndexOf must map back to the same i.
        const auto id = modTargetIdByTargetIndex[(size_t)i];
        EXPECT_EQ (Consts::modTargetNames[i], keyOfTargetId[(int)id]) << i;
        EXPECT_EQ (targetIndexOf (id), i);
        seen.insert (id);
    }
    // Two keys sharing an id would make the set smaller than the key list.
    EXPECT_EQ (seen.size(), (size_t)numModTargetKeys);

    const std::pair<const char*, ModSourceId> sources[] = {
        {"None", ModSourceId::none},     {"EG1", ModSourceId::eg1},         {"EG2", ModSourceId::eg2},
        {"EG3", ModSourceId::eg3},       {"VELO", ModSourceId::velocity},   {"WHEEL", ModSourceId::modWheel},
        {"AT", ModSourceId::aftertouch}, {"KB", ModSourceId::keyboard},     {"O2", ModSourceId::vco2Audio},
        {"O3", ModSourceId::vco3Audio},  {"ARP", ModSourceId::arpeggiator}, {"LFO1", ModSourceId::lfo1},
        {"LFO2", ModSourceId::lfo2},
    };
    for (const auto& [key, id] : sources)
    {
        const auto index = Consts::modSourceNames.indexOf (key);
        // indexOf gives -1 for a missing key, which must not reach the array lookup below.
        ASSERT_GE (index, 0) << key;
        EXPECT_EQ (modSourceIdBySourceIndex[(size_t)index], id) << key;
    }
    EXPECT_EQ ((int)ModSourceId::lfo2, 16);
    // The enum also has sources without a key, and for those the lookup gives -1.
    EXPECT_EQ (sourceIndexOf (ModSourceId::pitchBend), -1);
}
