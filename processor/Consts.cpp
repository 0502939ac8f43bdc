/*
 * Gives the shared constants their values: product and file strings, state-tree keys, and name
 * lists whose positions serve as indices. The parameter ID list is derived from
 * fixedParameterTable, so it follows that table with no second copy to maintain. The other lists
 * are written out by hand and must keep the order of the code and number tables that index them.
 */
#include "processor/Consts.h"

#include "processor/FixedParameterTable.h"

namespace
{
juce::StringArray makeParameterIds()
{
    // Row order is kept, so entry n is the ID of the FixedParameter with value n: entry 1 is the
    // ID of bypass.
    juce::StringArray ids;
    for (const auto& spec : fixedParameterTable)
        ids.add (spec.id);
    return ids;
}
} // namespace

const juce::String Consts::productName{"Tavro"};
const juce::String Consts::productNameUpper{"TAVRO"};
const juce::String Consts::presetExtension{".TVRPreset"};
const juce::String Consts::extraTreeType{"EXTRA"};
// ExtraEntries::get returns this for a missing entry, so a stored value with the same text reads
// as missing.
const juce::String Consts::invalidValue{"INVALID"};

const juce::String Consts::versionKey{"ol_tvr_version"};
const juce::String Consts::redDotStateKey{"ol_tvr_reddotstate"};
const juce::String Consts::heightKey{"ol_tvr_height"};
const juce::String Consts::widthKey{"ol_tvr_width"};
const juce::String Consts::presetNameKey{"ol_tvr_presetname"};
const juce::String Consts::vcoSwitchOptionKey{"ol_tvr_vcosw_opt"};
const juce::String Consts::vcfSwitchOptionKey{"ol_tvr_vcfsw_opt"};
const juce::String Consts::egSwitchOptionKey{"ol_tvr_egsw_opt"};
const juce::String Consts::lfoSwitchOptionKey{"ol_tvr_lfosw_opt"};

const juce::String Consts::modMatrixTreeType{"MODMATRIX"};
const juce::String Consts::modSourceTreeType{"SRC"};
const juce::String Consts::modSourceProperty{"src"};
const juce::String Consts::modConnectionPrefix{"con_"};
const juce::String Consts::lastSourceProperty{"lastSource"};
const juce::String Consts::modAmountIdPrefix{"tvr_amt_"};

// The table is constexpr, so it is ready here whatever order the source files' statics are
// initialised in.
const juce::StringArray Consts::parameterIds = makeParameterIds();
const juce::StringArray Consts::sectionNames{"VCO", "VCF", "EG", "LFO"};

// Inserting a name shifts the index of those after it; "LFO1" is 11 now.
const juce::StringArray Consts::modSourceNames{
    "None", "EG1", "EG2", "EG3", "VELO", "WHEEL", "AT", "KB", "O2", "O3", "ARP", "LFO1", "LFO2",
};

const juce::StringArray Consts::modTargetNames{
    "None",      "VCO1 Tune",   "O1TuneLIN",   "VCO1 Gain",   "VCO1 Wave", "VCO1 PWM",    "VCO1 AM",   "VCO2 Tune",
    "VCO2 Gain", "VCO2 Wave",   "VCO2 PWM",    "VCO2 AM",     "VCO3 Gain", "Noise LVL",   "Noise HPF", "Noise LPF",
    "Noise Pan", "VCA OUT",     "VCF1 Freq",   "VCF1 Res",    "VCF1 Pan",  "VCF1 EG AMT", "VCF2 Freq", "VCF2 Res",
    "VCF2 Pan",  "VCF2 EG AMT", "FM Amt",      "LFO2 AM",     "LFO1 AM",   "EG1 AM",      "EG2 AM",    "EG3 AM",
    "LFO1 RATE", "LFO2 RATE",   "Noise HPRes", "Noise LPRes", "EG1 Att",   "EG2 Att",     "EG3 Att",   "VCO3 Tune",
    "EG1 Dec",   "EG2 Dec",     "EG3 Dec",     "M Tune",
};

// Runs from the longest step to the shortest, in step with arpSyncBeats: "1/8D" at index 8 lasts
// 0.75 beat, hence 4/3 steps per beat.
const juce::StringArray Consts::arpSyncDivisions{
    "1/1D",  "1/1",  "1/2D", "1/1T",  "1/2",   "1/4D", "1/2T",  "1/4",   "1/8D", "1/4T",  "1/8",
    "1/16D", "1/8T", "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64", "1/64T",
};

// Grouped as plain, dotted and triplet of each length, so not sorted by speed: indices 15 to 17
// give 1, 2/3 and 1.5 cycles per beat.
const juce::StringArray Consts::lfoSyncDivisions{
    "8",    "8D",   "8T",    "4",     "4D",   "4T",    "2",     "2D",   "2T",    "1/1",
    "1/1D", "1/1T", "1/2",   "1/2D",  "1/2T", "1/4",   "1/4D",  "1/4T", "1/8",   "1/8D",
    "1/8T", "1/16", "1/16D", "1/16T", "1/32", "1/32D", "1/32T", "1/64", "1/64D", "1/64T",
};
