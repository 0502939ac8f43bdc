/*
 * Checks the plugin's parameter layout against written-out references: ids and their order,
 * ranges, defaults, names, and text conversion in both directions. The fixture builds a real
 * parameter tree on a stub processor, passing createParameterLayout a value mirror, the route
 * table and an id list, and the tests then read the parameters as a host would. The mirror is
 * shared state: the rate texts look up their BPM switches in it, so setting a switch there changes
 * how a rate is written and read. The host order is 97 fixed parameters followed by 174 route
 * amounts.
 */
#include "processor/ParameterLayout.h"

#include "processor/Consts.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace
{
// The 97 fixed IDs, in host order. Saved states and automation refer to
// these: a change here breaks every project and preset.
const char* const goldenFixedIds[] = {
    "ol_tvr_infodump_b",    "ol_tvr_bypass_b",     "ol_tvr_eg1atck_s",   "ol_tvr_eg1dcy_s",      "ol_tvr_eg1stn_s",
    "ol_tvr_eg1rls_s",      "ol_tvr_eg2atck_s",    "ol_tvr_eg2dcy_s",    "ol_tvr_eg2stn_s",      "ol_tvr_eg2rls_s",
    "ol_tvr_eg3atck_s",     "ol_tvr_eg3dcy_s",     "ol_tvr_eg3stn_s",    "ol_tvr_eg3rls_s",      "ol_tvr_vco1range_s",
    "ol_tvr_vco1gain_s",    "ol_tvr_vco1tune_s",   "ol_tvr_vco1width_s", "ol_tvr_vco1wave_s",    "ol_tvr_vco1tof1_b",
    "ol_tvr_vco1tof2_b",    "ol_tvr_vco1fm_s",     "ol_tvr_vco1amtfm_s", "ol_tvr_vco2range_s",   "ol_tvr_vco2gain_s",
    "ol_tvr_vco2tune_s",    "ol_tvr_vco2width_s",  "ol_tvr_vco2wave_s",  "ol_tvr_vco2trig_b",    "ol_tvr_vco2sync_b",
    "ol_tvr_vco2keyoff_b",  "ol_tvr_vco2tof1_b",   "ol_tvr_vco2tof2_b",  "ol_tvr_vco3range_s",   "ol_tvr_vco3gain_s",
    "ol_tvr_vco3wshape_s",  "ol_tvr_vco3trig_b",   "ol_tvr_vco3tune_s",  "ol_tvr_vco3tof1_b",    "ol_tvr_vco3tof2_b",
    "ol_tvr_vcf1type_s",    "ol_tvr_vcf1freq_s",   "ol_tvr_vcf1res_s",   "ol_tvr_vcf1keyb_s",    "ol_tvr_vcf1env_s",
    "ol_tvr_vcf1tof2_s",    "ol_tvr_vcf1pan_s",    "ol_tvr_vcf2type_s",  "ol_tvr_vcf2freq_s",    "ol_tvr_vcf2res_s",
    "ol_tvr_vcf2keyb_s",    "ol_tvr_vcf2env_s",    "ol_tvr_vcf2pan_s",   "ol_tvr_noitype_s",     "ol_tvr_noihpf_s",
    "ol_tvr_noihpres_s",    "ol_tvr_noilpf_s",     "ol_tvr_noilpres_s",  "ol_tvr_noilevel_s",    "ol_tvr_noipan_s",
    "ol_tvr_output_s",      "ol_tvr_arprate_s",    "ol_tvr_arpon_b",     "ol_tvr_arpkhold_b",    "ol_tvr_arpholdmode_b",
    "ol_tvr_arpmodrange_s", "ol_tvr_arpsync_b",    "ol_tvr_arpmode_s",   "ol_tvr_arplaststep_s", "ol_tvr_arpstep1_s",
    "ol_tvr_arpstep2_s",    "ol_tvr_arpstep3_s",   "ol_tvr_arpstep4_s",  "ol_tvr_arpstep5_s",    "ol_tvr_lfo1wave_s",
    "ol_tvr_lfo1rate_s",    "ol_tvr_lfo1delay_s",  "ol_tvr_lfo1depth_s", "ol_tvr_lfo1sync_b",    "ol_tvr_lfo1trig_b",
    "ol_tvr_lfo2wave_s",    "ol_tvr_lfo2rate_s",   "ol_tvr_lfo2delay_s", "ol_tvr_lfo2depth_s",   "ol_tvr_lfo2sync_b",
    "ol_tvr_lfo2trig_b",    "ol_tvr_lfo2mono_b",   "ol_tvr_glide_s",     "ol_tvr_glide_time_s",  "ol_tvr_playingmode_s",
    "ol_tvr_unison_b",      "ol_tvr_glide_type_s", "ol_tvr_vdetune_s",   "ol_tavro_mtune_s",     "ol_tvr_pbrange_s",
    "ol_tvr_plate_s",       "ol_tvr_os_b",
};

// The 174 amount IDs that follow them, each with whether its route is unipolar.
const std::pair<const char*, bool> goldenAmountIds[] = {
    {"tvr_amt_VELO__VCA_OUT", true},      {"tvr_amt_VELO__VCF1_EG_AMT", false}, {"tvr_amt_VELO__VCF2_EG_AMT", false},
    {"tvr_amt_VELO__VCO1_Tune", false},   {"tvr_amt_VELO__VCO2_Tune", false},   {"tvr_amt_VELO__VCO3_Tune", false},
    {"tvr_amt_VELO__VCF1_Res", false},    {"tvr_amt_VELO__VCF2_Res", false},    {"tvr_amt_VELO__EG3_AM", false},
    {"tvr_amt_VELO__EG1_Att", false},     {"tvr_amt_VELO__EG2_Att", false},     {"tvr_amt_VELO__EG3_Att", false},
    {"tvr_amt_VELO__EG1_Dec", false},     {"tvr_amt_VELO__EG2_Dec", false},     {"tvr_amt_VELO__Noise_LVL", false},
    {"tvr_amt_VELO__Noise_HPF", false},   {"tvr_amt_VELO__Noise_LPF", false},   {"tvr_amt_VELO__M_Tune", false},
    {"tvr_amt_LFO1__VCO1_Tune", false},   {"tvr_amt_LFO1__VCO2_Tune", false},   {"tvr_amt_LFO1__VCO3_Tune", false},
    {"tvr_amt_LFO1__VCO1_PWM", false},    {"tvr_amt_LFO1__VCO2_PWM", false},    {"tvr_amt_LFO1__FM_Amt", true},
    {"tvr_amt_LFO1__VCO1_Gain", true},    {"tvr_amt_LFO1__VCO2_Gain", true},    {"tvr_amt_LFO1__VCO3_Gain", true},
    {"tvr_amt_LFO1__Noise_LVL", true},    {"tvr_amt_LFO1__Noise_HPF", false},   {"tvr_amt_LFO1__Noise_LPF", false},
    {"tvr_amt_LFO1__Noise_HPRes", false}, {"tvr_amt_LFO1__Noise_LPRes", false}, {"tvr_amt_LFO1__Noise_Pan", false},
    {"tvr_amt_LFO1__VCF1_Freq", false},   {"tvr_amt_LFO1__VCF2_Freq", false},   {"tvr_amt_LFO1__VCF1_Res", false},
    {"tvr_amt_LFO1__VCF2_Res", false},    {"tvr_amt_LFO1__VCF1_Pan", false},    {"tvr_amt_LFO1__VCF2_Pan", false},
    {"tvr_amt_LFO1__LFO2_RATE", false},   {"tvr_amt_LFO1__LFO2_AM", true},      {"tvr_amt_LFO1__VCO1_Wave", false},
    {"tvr_amt_LFO1__VCO2_Wave", false},   {"tvr_amt_LFO1__M_Tune", false},      {"tvr_amt_LFO2__VCO1_Tune", false},
    {"tvr_amt_LFO2__VCO2_Tune", false},   {"tvr_amt_LFO2__VCO3_Tune", false},   {"tvr_amt_LFO2__VCO1_PWM", false},
    {"tvr_amt_LFO2__VCO2_PWM", false},    {"tvr_amt_LFO2__FM_Amt", true},       {"tvr_amt_LFO2__VCO1_Gain", true},
    {"tvr_amt_LFO2__VCO2_Gain", true},    {"tvr_amt_LFO2__VCO3_Gain", true},    {"tvr_amt_LFO2__Noise_LVL", true},
    {"tvr_amt_LFO2__Noise_HPF", false},   {"tvr_amt_LFO2__Noise_LPF", false},   {"tvr_amt_LFO2__Noise_HPRes", false},
    {"tvr_amt_LFO2__Noise_LPRes", false}, {"tvr_amt_LFO2__Noise_Pan", false},   {"tvr_amt_LFO2__VCF1_Freq", false},
    {"tvr_amt_LFO2__VCF2_Freq", false},   {"tvr_amt_LFO2__VCF1_Res", false},    {"tvr_amt_LFO2__VCF2_Res", false},
    {"tvr_amt_LFO2__VCF1_Pan", false},    {"tvr_amt_LFO2__VCF2_Pan", false},    {"tvr_amt_LFO2__LFO1_RATE", false},
    {"tvr_amt_LFO2__LFO1_AM", true},      {"tvr_amt_LFO2__VCO1_Wave", false},   {"tvr_amt_LFO2__VCO2_Wave", false},
    {"tvr_amt_LFO2__M_Tune", false},      {"tvr_amt_AT__FM_Amt", true},         {"tvr_amt_AT__VCA_OUT", true},
    {"tvr_amt_AT__EG2_AM", false},        {"tvr_amt_AT__EG3_AM", false},        {"tvr_amt_AT__VCF1_Freq", false},
    {"tvr_amt_AT__VCF2_Freq", false},     {"tvr_amt_AT__VCF1_Res", false},      {"tvr_amt_AT__VCF2_Res", false},
    {"tvr_amt_AT__VCO1_Tune", false},     {"tvr_amt_AT__VCO2_Tune", false},     {"tvr_amt_AT__VCO3_Tune", false},
    {"tvr_amt_AT__LFO1_RATE", false},     {"tvr_amt_AT__LFO2_RATE", false},     {"tvr_amt_AT__LFO1_AM", false},
    {"tvr_amt_AT__LFO2_AM", false},       {"tvr_amt_AT__VCO3_Gain", true},      {"tvr_amt_AT__M_Tune", false},
    {"tvr_amt_WHEEL__FM_Amt", true},      {"tvr_amt_WHEEL__VCA_OUT", true},     {"tvr_amt_WHEEL__EG2_AM", false},
    {"tvr_amt_WHEEL__EG3_AM", false},     {"tvr_amt_WHEEL__VCF1_Freq", false},  {"tvr_amt_WHEEL__VCF2_Freq", false},
    {"tvr_amt_WHEEL__VCF1_Res", false},   {"tvr_amt_WHEEL__VCF2_Res", false},   {"tvr_amt_WHEEL__LFO1_AM", false},
    {"tvr_amt_WHEEL__LFO2_AM", false},    {"tvr_amt_WHEEL__LFO1_RATE", false},  {"tvr_amt_WHEEL__LFO2_RATE", false},
    {"tvr_amt_WHEEL__Noise_HPF", false},  {"tvr_amt_WHEEL__Noise_LPF", false},  {"tvr_amt_WHEEL__EG1_Att", false},
    {"tvr_amt_WHEEL__EG1_Dec", false},    {"tvr_amt_WHEEL__EG2_Att", false},    {"tvr_amt_WHEEL__EG2_Dec", false},
    {"tvr_amt_WHEEL__M_Tune", false},     {"tvr_amt_EG1__Noise_HPF", false},    {"tvr_amt_EG1__Noise_LPF", false},
    {"tvr_amt_EG1__Noise_HPRes", false},  {"tvr_amt_EG1__Noise_LPRes", false},  {"tvr_amt_EG1__Noise_Pan", false},
    {"tvr_amt_EG2__VCF1_Res", true},      {"tvr_amt_EG2__VCF2_Res", true},      {"tvr_amt_EG2__Noise_LVL", true},
    {"tvr_amt_EG2__Noise_HPF", false},    {"tvr_amt_EG2__Noise_LPF", false},    {"tvr_amt_EG2__Noise_HPRes", false},
    {"tvr_amt_EG2__Noise_LPRes", false},  {"tvr_amt_EG3__VCO1_Tune", false},    {"tvr_amt_EG3__VCO2_Tune", false},
    {"tvr_amt_EG3__VCO3_Tune", false},    {"tvr_amt_EG3__FM_Amt", true},        {"tvr_amt_EG3__VCO1_Gain", true},
    {"tvr_amt_EG3__VCO2_Gain", true},     {"tvr_amt_EG3__VCO3_Gain", true},     {"tvr_amt_EG3__Noise_LVL", true},
    {"tvr_amt_EG3__Noise_HPF", false},    {"tvr_amt_EG3__Noise_LPF", false},    {"tvr_amt_EG3__Noise_HPRes", false},
    {"tvr_amt_EG3__Noise_LPRes", false},  {"tvr_amt_EG3__Noise_Pan", false},    {"tvr_amt_EG3__VCF1_Freq", true},
    {"tvr_amt_EG3__VCF2_Freq", true},     {"tvr_amt_EG3__VCO1_PWM", false},     {"tvr_amt_EG3__VCO2_PWM", false},
    {"tvr_amt_EG3__VCO1_Wave", false},    {"tvr_amt_EG3__VCO2_Wave", false},    {"tvr_amt_EG3__LFO1_RATE", true},
    {"tvr_amt_EG3__LFO1_AM", true},       {"tvr_amt_EG3__LFO2_RATE", true},     {"tvr_amt_EG3__LFO2_AM", true},
    {"tvr_amt_EG3__VCF1_Res", true},      {"tvr_amt_EG3__VCF2_Res", true},      {"tvr_amt_EG3__M_Tune", false},
    {"tvr_amt_ARP__VCF1_Freq", false},    {"tvr_amt_ARP__VCF2_Freq", false},    {"tvr_amt_ARP__VCF1_Res", false},
    {"tvr_amt_ARP__VCF2_Res", false},     {"tvr_amt_ARP__VCA_OUT", true},       {"tvr_amt_ARP__FM_Amt", true},
    {"tvr_amt_ARP__VCO1_Gain", true},     {"tvr_amt_ARP__VCO2_Gain", true},     {"tvr_amt_ARP__VCO3_Gain", true},
    {"tvr_amt_ARP__Noise_LVL", true},     {"tvr_amt_ARP__VCO1_Tune", false},    {"tvr_amt_ARP__VCO2_Tune", false},
    {"tvr_amt_ARP__VCO3_Tune", false},    {"tvr_amt_ARP__VCO1_PWM", false},     {"tvr_amt_ARP__VCO2_PWM", false},
    {"tvr_amt_ARP__M_Tune", false},       {"tvr_amt_KB__Noise_HPF", false},     {"tvr_amt_KB__Noise_LPF", false},
    {"tvr_amt_KB__Noise_HPRes", false},   {"tvr_amt_KB__Noise_LPRes", false},   {"tvr_amt_KB__Noise_LVL", false},
    {"tvr_amt_KB__VCO1_Gain", false},     {"tvr_amt_KB__VCO2_Gain", false},     {"tvr_amt_KB__VCO3_Gain", false},
    {"tvr_amt_KB__VCF1_Res", false},      {"tvr_amt_KB__VCF2_Res", false},      {"tvr_amt_KB__LFO1_RATE", false},
    {"tvr_amt_KB__LFO2_RATE", false},     {"tvr_amt_KB__FM_Amt", false},        {"tvr_amt_KB__EG2_AM", false},
};

// The smallest processor that can carry the parameter tree.
class LayoutProcessor : public juce::AudioProcessor
{
public:
    // The overrides exist because AudioProcessor leaves these methods abstract. The tests play no
    // audio and save no state, so empty bodies are enough.
    const juce::String getName() const override { return "LayoutProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    // Null goes together with hasEditor returning false; the two have to agree.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // One program is reported although none is used, because some hosts cope badly with zero.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// The VST3 wrapper's parameter id: the ID's 32-bit string hash with the top
// bit cleared (Studio One compatible ids, the wrapper's default).
uint32_t vst3ParamId (const juce::String& id)
{
    // hashCode is signed, so it is cast before the mask. A hash of -1, for example, gives
    // 0x7fffffff. Clearing the bit also means that two hashes differing only there end up as the
    // same id.
    return (uint32_t)id.hashCode() & 0x7fffffffu;
}
} // namespace

// GoogleTest builds a new fixture for each test, so switches set in the mirror by one test are
// back at their defaults in the next.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    // The tree is declared last, so the mirror, the routes, the id list and the processor already
    // exist when the layout is created from them. Moving the tree up among the members would hand
    // it objects not yet constructed. The null argument means that there is no undo manager.
    ParameterLayoutTest()
        : tree (processor, nullptr, "TAVRO", ParameterLayout::createParameterLayout (mirror, routes, idList))
    {
    }

    // The position in this array is the host index, which follows the order in which the layout
    // adds its parameters.
    const juce::Array<juce::AudioProcessorParameter*>& parameters() const { return processor.getParameters(); }

    // Expects a parameter that carries an ID, as those of this layout do. For another kind the
    // cast gives null and the access is invalid.
    static juce::String idOf (juce::AudioProcessorParameter* p)
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
    }

    // Throws for an unknown ID because GoogleTest's ASSERT macros cannot be used in a function
    // that returns a value. The exception fails the running test and its text names the ID.
    juce::RangedAudioParameter& param (const juce::String& id) const
    {
        auto* p = tree.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *p;
    }

    // Plain value the host sees as the default.
    float effectiveDefault (const juce::String& id) const
    {
        // getDefaultValue is in the 0 to 1 form the host uses. Converting it back shows the
        // default after clamping and snapping, which can differ from the one written in the
        // layout.
        auto& p = param (id);
        return p.convertFrom0to1 (p.getDefaultValue());
    }

    // Writes to the mirror only; the switch parameters themselves do not move. That is enough for
    // the rate texts, which read the mirror.
    void setAllBpmSwitches (float v)
    {
        for (auto p : {FixedParameter::arpBpm, FixedParameter::lfo1Bpm, FixedParameter::lfo2Bpm})
            mirror.set (p, v);
    }

    // Declared first, so JUCE is up before the other members are built and is shut down only after
    // they are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    // The parameters go on reading it for their texts after construction, so it has to outlive the
    // processor that owns them.
    ParameterValueMirror mirror;
    ModRouteTable routes;
    // Filled by createParameterLayout with the ID of each parameter in host order.
    juce::StringArray idList;
    // Has to outlive the tree, which keeps a reference to it. Members are destroyed in reverse
    // order, so the tree goes first.
    LayoutProcessor processor;
    juce::AudioProcessorValueTreeState tree;
};

TEST_F (ParameterLayoutTest, IdsAreTheFrozenListInHostOrder)
{
    // Ties the lengths of the two tables to the bounds used in the loops below, so a row added or
    // lost stops the build.
    static_assert (std::size (goldenFixedIds) == 97);
    static_assert (std::size (goldenAmountIds) == 174);

    // These have to be ASSERTs, since the loops index up to 270 and a shorter list would be read
    // past its end.
    ASSERT_EQ (parameters().size(), 271);
    ASSERT_EQ (idList.size(), 271);
    for (int i = 0; i < 97; ++i)
    {
        EXPECT_EQ (idOf (parameters()[i]), goldenFixedIds[i]) << "host index " << i;
        EXPECT_EQ (Consts::parameterIds[i], goldenFixedIds[i]) << i;
    }
    // The amounts start right after the fixed block: VELO to VCA OUT is host index 97 and KB to
    // EG2 AM is 270.
    for (int i = 0; i < 174; ++i)
        EXPECT_EQ (idOf (parameters()[97 + i]), goldenAmountIds[i].first) << "host index " << 97 + i;

    for (int i = 0; i < 271; ++i)
        EXPECT_EQ (idList[i], idOf (parameters()[i])) << i;

    // JUCE sorts Audio Unit parameters by version hint, so a different hint on one of them would
    // change its place for those hosts.
    for (auto* p : parameters())
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->getVersionHint(), 1);
}

TEST_F (ParameterLayoutTest, Vst3IdsAreDistinctAndClearOfTheWrappersOwn)
{
    // Ids the wrapper claims for itself: program, bypass, and the MIDI CC block
    // (16 channels x 130 controllers from 'mdm\0').
    constexpr uint32_t programId = 0x70727374, bypassId = 0x62797073, midiCcStart = 0x6d636d00;
    // The end is exclusive: 16 x 130 is 2080, or 0x820, which puts it at 0x6d637520.
    constexpr uint32_t midiCcEnd = midiCcStart + 16 * 130;

    // Ids are hashes of text, so two different IDs can meet by chance, and a host could then not
    // tell the parameters apart. A newly added ID has to pass this check too.
    std::set<uint32_t> ids;
    for (auto* p : parameters())
    {
        const auto id = vst3ParamId (idOf (p));
        // insert reports false in second when the value is already in the set.
        EXPECT_TRUE (ids.insert (id).second) << idOf (p) << " collides";
        EXPECT_NE (id, programId);
        EXPECT_NE (id, bypassId);
        EXPECT_FALSE (id >= midiCcStart && id < midiCcEnd) << idOf (p);
    }
}

TEST_F (ParameterLayoutTest, NamesAreTheHostTexts)
{
    // The space at the end is part of the expected name. The length limit of 100 is far above
    // these names, so none is cut short.
    EXPECT_EQ (param ("ol_tvr_plate_s").getName (100), "Plate ");
    // IDs and names cross over here: ol_tvr_glide_s is shown as "Glide Type", while
    // ol_tvr_glide_type_s is shown as "Glide Curve".
    EXPECT_EQ (param ("ol_tvr_glide_s").getName (100), "Glide Type");
    EXPECT_EQ (param ("ol_tvr_glide_type_s").getName (100), "Glide Curve");
    EXPECT_EQ (param ("tvr_amt_LFO1__VCO1_Tune").getName (100), "LFO1->VCO1 Tune Amt");
    // Names use the raw keys with their spaces, not the sanitised form in the ID. The target key
    // ends in "AMT" and the name adds " Amt", hence the doubled word.
    EXPECT_EQ (param ("tvr_amt_VELO__VCF1_EG_AMT").getName (100), "VELO->VCF1 EG AMT Amt");

    // Float parameters with a switch-like ID, and the reverse.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&param ("ol_tvr_vco1fm_s")), nullptr);
    // The "_s" ending does not tell the type: this one is a switch, and ol_tvr_glide_s below is a
    // float.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&param ("ol_tvr_playingmode_s")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&param ("ol_tvr_glide_s")), nullptr);
}

TEST_F (ParameterLayoutTest, DefaultsReachTheHostClampedAndSnapped)
{
    for (auto* p : parameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto& range = ranged->getNormalisableRange();
        const auto v = ranged->convertFrom0to1 (ranged->getDefaultValue());
        EXPECT_GE (v, range.start) << idOf (p);
        EXPECT_LE (v, range.end) << idOf (p);
        // Snapping a second time must change nothing, which shows that the default already lies on
        // a legal step.
        EXPECT_FLOAT_EQ (range.snapToLegalValue (v), v) << idOf (p);
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p))
        {
            // get returns the plain value held by the parameter itself. If it differed from the
            // converted default, plugin and host would start out with different values.
            EXPECT_FLOAT_EQ (f->get(), v) << idOf (p) << ": plain value before the first set";
        }
    }

    // These are values as the host gets them, after clamping and snapping, and not always the
    // defaults stored in the layout.
    const std::pair<const char*, float> cases[] = {
        {"ol_tvr_vco3range_s", 4.0f},   {"ol_tvr_noihpf_s", 20.0f},    {"ol_tvr_arprate_s", 0.1f},
        {"ol_tvr_arplaststep_s", 1.0f}, {"ol_tvr_lfo1rate_s", 0.01f},  {"ol_tvr_lfo2rate_s", 0.01f},
        {"ol_tvr_pbrange_s", 1.0f},     {"ol_tvr_eg1atck_s", 0.11f},   {"ol_tvr_eg2atck_s", 0.11f},
        {"ol_tvr_eg3atck_s", 0.11f},    {"ol_tvr_eg1dcy_s", 1.0f},     {"ol_tvr_eg2dcy_s", 1.0f},
        {"ol_tvr_eg3dcy_s", 1.0f},      {"ol_tvr_noihpres_s", 0.71f},  {"ol_tvr_noilpres_s", 0.71f},
        {"ol_tvr_eg1stn_s", 0.02f},     {"ol_tvr_eg2stn_s", 0.02f},    {"ol_tvr_eg3stn_s", 0.02f},
        {"ol_tvr_vcf1freq_s", 1000.0f}, {"ol_tvr_noilpf_s", 20000.0f}, {"ol_tvr_vdetune_s", 0.33f},
        {"ol_tvr_vco1width_s", 0.5f},   {"tvr_amt_KB__EG2_AM", 0.0f},  {"tvr_amt_VELO__VCA_OUT", 0.0f},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_NEAR (effectiveDefault (id), expected, 1e-5f) << id;

    // The mirror keeps the stored default until the first value arrives.
    EXPECT_EQ (mirror.get (FixedParameter::vco3Range), 5.0f);
    // Host and mirror therefore differ at the start: VCO3 range is 5 in the mirror but 4 for the
    // host, and the noise high-pass resonance is 0.707 against 0.71. Code reading the mirror
    // before a parameter is set sees the unclamped number.
    EXPECT_EQ (mirror.get (FixedParameter::noiseHpfRes), 0.707f);
}

TEST_F (ParameterLayoutTest, HoldModeIsTheOnlySwitchThatStartsOn)
{
    for (auto* p : parameters())
    {
        if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
        {
            // Each switch is compared, so a new one that starts on fails here until it is added to
            // the condition.
            EXPECT_EQ (p->getDefaultValue(), idOf (p) == "ol_tvr_arpholdmode_b" ? 1.0f : 0.0f) << idOf (p);
        }
    }

    // This switch shows no text even when on. The 0 passed as the length sets no limit, as the
    // longer texts in the other tests show.
    EXPECT_EQ (param ("ol_tvr_infodump_b").getText (1.0f, 0), "");
    // The parameter still has its default here, so "Classic" is the text of its on state.
    EXPECT_EQ (param ("ol_tvr_arpholdmode_b").getCurrentValueAsText(), "Classic");
}

TEST_F (ParameterLayoutTest, AmountRangesFollowTheRoutePolarity)
{
    for (int i = 0; i < 174; ++i)
    {
        // The flag in the table decides only where the range starts: 0 for a unipolar route, -1000
        // for a bipolar one. End, step and skew are the same for both.
        const auto& [id, unipolar] = goldenAmountIds[i];
        auto& p = param (id);
        const auto& range = p.getNormalisableRange();
        EXPECT_EQ (range.start, unipolar ? 0.0f : -1000.0f) << id;
        EXPECT_EQ (range.end, 1000.0f) << id;
        EXPECT_EQ (range.interval, 1.0f) << id;
        // With a symmetric skew of 0.5 the distance from the middle is squared. Position 0.75 is
        // half way from the middle to the end, and 0.5 squared is 0.25. A bipolar amount thus
        // gives 0.25 x 1000 = 250, and a unipolar one 500 + 0.25 x 500 = 625.
        EXPECT_EQ (range.skew, 0.5f) << id;
        EXPECT_TRUE (range.symmetricSkew) << id;
        // Symmetric skew: the middle of the knob is the middle of the range.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (0.5f), unipolar ? 500.0f : 0.0f) << id;
        // A quarter of the travel from the middle is a sixteenth of the range's half.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (0.75f), unipolar ? 500.0f + 500.0f / 4.0f : 1000.0f / 4.0f) << id;
    }
    // The same target from two sources: the envelope route starts at 0 and the keyboard route at
    // -1000, so the range has to come from the route and not from the target.
    EXPECT_EQ (param ("tvr_amt_EG2__VCF1_Res").getNormalisableRange().start, 0.0f);
    EXPECT_EQ (param ("tvr_amt_KB__VCF1_Res").getNormalisableRange().start, -1000.0f);
}

TEST_F (ParameterLayoutTest, AmountTextsAreWholeNumbers)
{
    auto& p = param ("tvr_amt_LFO1__VCO1_Tune");
    EXPECT_EQ (p.getText (p.convertTo0to1 (250.0f), 0), "250");
    // getText takes the 0 to 1 position, not the plain value, so 0 stands for the bottom of the
    // range.
    EXPECT_EQ (p.getText (0.0f, 0), "-1000");
    // The leading number is read and the unit after it ignored.
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValueForText ("300 Hz")), 300.0f);
    // Text without a number reads as 0, which for a bipolar amount is the middle of the range and
    // means no modulation.
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValueForText ("amount")), 0.0f);
}

TEST_F (ParameterLayoutTest, EveryTextReadsBackAsItself)
{
    // text (parse (text (v))) == text (v) through the framework's clamping and
    // snapping, for every parameter over its whole travel, BPM switches off and on.
    constexpr int steps = 400;
    // Both switch states are needed because the rate parameters show a number in one and a note
    // division in the other.
    for (float bpm : {0.0f, 1.0f})
    {
        setAllBpmSwitches (bpm);
        for (auto* p : parameters())
            for (int i = 0; i <= steps; ++i)
            {
                // 401 positions, with both ends included. Over 271 parameters and two switch
                // states that makes 217,342 round trips.
                const auto n = (float)i / (float)steps;
                const auto shown = p->getText (n, 0);
                // Texts are compared instead of positions, since a text is rounded and may read
                // back as a slightly different position. What must hold is that the display does
                // not change when its own text is typed in.
                const auto again = p->getText (p->getValueForText (shown), 0);
                // Stops at the first mismatch, as one bad conversion could otherwise report
                // hundreds of positions.
                ASSERT_EQ (again, shown) << idOf (p) << " at " << n << " bpm " << bpm;
            }
    }
}

TEST_F (ParameterLayoutTest, UnreadableTextNeverGivesNaN)
{
    // Regression: "nan" reached the host unclamped, and "-10" made the FM amount NaN.
    for (auto* p : parameters())
        for (auto* text : {"nan", "inf", "-inf", "1e999", "-10", ""})
        {
            const auto n = p->getValueForText (text);
            EXPECT_TRUE (std::isfinite (n)) << idOf (p) << " '" << text << "'";
            // The result is a host position and so must lie between 0 and 1 whatever was typed.
            // NaN would fail these two checks as well, since comparisons with it are false.
            EXPECT_GE (n, 0.0f) << idOf (p);
            EXPECT_LE (n, 1.0f) << idOf (p);
        }

    auto& fm = param ("ol_tvr_vco1amtfm_s");
    // A negative number is held at the bottom of the range, position 0.
    EXPECT_EQ (fm.getValueForText ("-10"), 0.0f);
    // Unreadable text falls back to the range start.
    EXPECT_FLOAT_EQ (param ("ol_tvr_lfo1rate_s").convertFrom0to1 (param ("ol_tvr_lfo1rate_s").getValueForText ("x")),
                     0.01f);
}

TEST_F (ParameterLayoutTest, SwitchTextsParseBack)
{
    // Words and digits are both accepted, with the words in upper or lower case.
    auto& bypass = param ("ol_tvr_bypass_b");
    EXPECT_EQ (bypass.getValueForText ("ON"), 1.0f);
    EXPECT_EQ (bypass.getValueForText ("off"), 0.0f);
    EXPECT_EQ (bypass.getValueForText ("1"), 1.0f);
    EXPECT_EQ (bypass.getValueForText ("0"), 0.0f);
    // A switch can have words of its own: "X-MOD" is the on state of this one.
    EXPECT_EQ (param ("ol_tvr_vco1fm_s").getValueForText ("X-MOD"), 1.0f);
}

TEST_F (ParameterLayoutTest, RateTextChangesWithItsBpmSwitchAlone)
{
    auto& arp = param ("ol_tvr_arprate_s");
    auto& lfo2 = param ("ol_tvr_lfo2rate_s");
    // The positions are worked out once and kept, so a change of text further down can only come
    // from the mirror.
    const auto arpAt = arp.convertTo0to1 (1.0f);
    const auto lfoAt = lfo2.convertTo0to1 (30.0f);

    EXPECT_EQ (arp.getText (arpAt, 0), "1.00");
    EXPECT_EQ (lfo2.getText (lfoAt, 0), "30.00");

    mirror.set (FixedParameter::arpBpm, 1.0f);
    // The switch is read each time a text is made, so the same position now shows a division
    // without the parameter having been set again. The expected text is looked up from the plain
    // value 1.0, not from the position.
    EXPECT_EQ (arp.getText (arpAt, 0), Consts::arpSyncDivisions[ParameterTexts::arpDivisionIndex (1.0f)]);
    EXPECT_EQ (lfo2.getText (lfoAt, 0), "30.00"); // LFO2 follows its own switch only

    mirror.set (FixedParameter::lfo2Bpm, 1.0f);
    EXPECT_EQ (lfo2.getText (lfoAt, 0), "1/64T");

    // Typing a division with BPM on gives a value that shows it again; with BPM off the number.
    EXPECT_EQ (arp.getText (arp.getValueForText ("1/4"), 0), "1/4");
    // The case of the suffix does not matter when typing; the display puts it back in upper case.
    EXPECT_EQ (arp.getText (arp.getValueForText ("1/4t"), 0), "1/4T");
    // An unknown division does not keep the current value but gives the one shown as "1/1D".
    EXPECT_EQ (arp.getText (arp.getValueForText ("nonsense"), 0), "1/1D");
    mirror.set (FixedParameter::arpBpm, 0.0f);
    // With the switch off the same text is read as a number, and reading stops at the slash, which
    // leaves 1. The meaning of a typed rate thus depends on the mirror at that moment.
    EXPECT_FLOAT_EQ (arp.convertFrom0to1 (arp.getValueForText ("1/4")), 1.0f);
}

TEST_F (ParameterLayoutTest, FixedParameterNamesMatchTheirRows)
{
    // The enum names the processor dispatches on, against the frozen IDs.
    const std::pair<FixedParameter, const char*> cases[] = {
        {FixedParameter::infoDump, "ol_tvr_infodump_b"},  {FixedParameter::bypass, "ol_tvr_bypass_b"},
        {FixedParameter::vco1Fm, "ol_tvr_vco1fm_s"},      {FixedParameter::vcaOut, "ol_tvr_output_s"},
        {FixedParameter::arpRate, "ol_tvr_arprate_s"},    {FixedParameter::arpBpm, "ol_tvr_arpsync_b"},
        {FixedParameter::lfo1Bpm, "ol_tvr_lfo1sync_b"},   {FixedParameter::lfo2Bpm, "ol_tvr_lfo2sync_b"},
        {FixedParameter::glideType, "ol_tvr_glide_s"},    {FixedParameter::glideCurve, "ol_tvr_glide_type_s"},
        {FixedParameter::masterTune, "ol_tavro_mtune_s"}, {FixedParameter::plate, "ol_tvr_plate_s"},
        {FixedParameter::oversampling, "ol_tvr_os_b"},
    };
    for (const auto& [p, id] : cases)
        EXPECT_STREQ (specOf (p).id, id);
}
