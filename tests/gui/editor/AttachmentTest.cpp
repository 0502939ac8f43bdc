/*
 * Builds module panels on the fixture's processor and moves values both ways between control and
 * parameter. A table pairs each panel factory with the parameter IDs it should show, and the first
 * three tests walk that table. A child's component name is the link: namedChildren picks the
 * children that have one, and the name then serves as the ID for looking the parameter up. Panels
 * are rebuilt for each row, while the processor lasts the whole test, so values left by one panel
 * are still set when the next is built. The remaining tests build single panels for cases the
 * table doesn't hold.
 */
#include "PanelTestSupport.h"
#include "support/gui/MessagePump.h"

#include <functional>
#include <vector>

// Every control carries its parameter's ID, follows the parameter and
// drives it; a double click returns a knob to the parameter's default.

namespace
{
// One table row. The factory is a std::function returning the base panel, so plain factories and
// lambdas that fix an envelope or LFO number fit the same field.
struct PanelIds
{
    const char* name;
    std::function<std::unique_ptr<ModulePanel> (PluginProcessor&)> make;
    // The named controls in the order added.
    std::vector<juce::String> ids;
};

// The order of the IDs counts, since the naming test compares whole lists: adding or moving a
// control in a panel needs the same change here. LFO2 has a mono key that LFO1 lacks, and the
// second envelope has no row but a test of its own at the end.
std::vector<PanelIds> panelIds()
{
    return {
        {"VCO1",
         makeVco1,
         {"ol_tvr_vco1gain_s", "ol_tvr_vco1range_s", "ol_tvr_vco1tune_s", "ol_tvr_vco1width_s", "ol_tvr_vco1wave_s",
          "ol_tvr_vco1fm_s", "ol_tvr_vco1amtfm_s", "ol_tvr_vco1tof1_b", "ol_tvr_vco1tof2_b"}},
        {"VCO2",
         makeVco2,
         {"ol_tvr_vco2gain_s", "ol_tvr_vco2range_s", "ol_tvr_vco2tune_s", "ol_tvr_vco2width_s", "ol_tvr_vco2wave_s",
          "ol_tvr_vco2tof1_b", "ol_tvr_vco2tof2_b", "ol_tvr_vco2trig_b", "ol_tvr_vco2sync_b", "ol_tvr_vco2keyoff_b"}},
        {"VCO3",
         makeVco3,
         {"ol_tvr_vco3gain_s", "ol_tvr_vco3range_s", "ol_tvr_vco3tune_s", "ol_tvr_vco3wshape_s", "ol_tvr_vco3tof1_b",
          "ol_tvr_vco3tof2_b", "ol_tvr_vco3trig_b"}},
        {"VCF1",
         makeVcf1,
         {"ol_tvr_vcf1type_s", "ol_tvr_vcf1freq_s", "ol_tvr_vcf1res_s", "ol_tvr_vcf1keyb_s", "ol_tvr_vcf1env_s",
          "ol_tvr_vcf1tof2_s", "ol_tvr_vcf1pan_s"}},
        {"VCF2",
         makeVcf2,
         {"ol_tvr_vcf2type_s", "ol_tvr_vcf2freq_s", "ol_tvr_vcf2res_s", "ol_tvr_vcf2keyb_s", "ol_tvr_vcf2env_s",
          "ol_tvr_vcf2pan_s"}},
        {"EG1",
         [] (PluginProcessor& p) { return makeEnvelope (p, 1); },
         {"ol_tvr_eg1atck_s", "ol_tvr_eg1dcy_s", "ol_tvr_eg1stn_s", "ol_tvr_eg1rls_s"}},
        {"EG3",
         [] (PluginProcessor& p) { return makeEnvelope (p, 3); },
         {"ol_tvr_eg3atck_s", "ol_tvr_eg3dcy_s", "ol_tvr_eg3stn_s", "ol_tvr_eg3rls_s"}},
        {"Noise",
         makeNoise,
         {"ol_tvr_noilpf_s", "ol_tvr_noihpf_s", "ol_tvr_noitype_s", "ol_tvr_noipan_s", "ol_tvr_noilevel_s",
          "ol_tvr_noilpres_s", "ol_tvr_noihpres_s"}},
        {"LFO1",
         [] (PluginProcessor& p) { return makeLfo (p, 1); },
         {"ol_tvr_lfo1rate_s", "ol_tvr_lfo1wave_s", "ol_tvr_lfo1delay_s", "ol_tvr_lfo1depth_s", "ol_tvr_lfo1trig_b",
          "ol_tvr_lfo1sync_b"}},
        {"LFO2",
         [] (PluginProcessor& p) { return makeLfo (p, 2); },
         {"ol_tvr_lfo2rate_s", "ol_tvr_lfo2wave_s", "ol_tvr_lfo2delay_s", "ol_tvr_lfo2depth_s", "ol_tvr_lfo2trig_b",
          "ol_tvr_lfo2sync_b", "ol_tvr_lfo2mono_b"}},
    };
}

// The pointers belong to the panel and are valid only while it lives. Child order is kept, which
// the comparison with the table relies on.
std::vector<juce::Component*> namedChildren (ModulePanel& panel)
{
    std::vector<juce::Component*> named;
    for (auto* child : panel.getChildren())
        if (child->getName().isNotEmpty())
            named.push_back (child);
    return named;
}

} // namespace

TEST_F (PanelTest, EveryControlIsNamedWithItsParameterAndTheClickAreasAreNot)
{
    for (const auto& panel : panelIds())
    {
        auto p = panel.make (processor);
        std::vector<juce::String> names;
        for (auto* c : namedChildren (*p))
            names.push_back (c->getName());
        // Comparing the whole vectors catches a missing, extra, misspelt or swapped control at
        // once.
        EXPECT_EQ (names, panel.ids) << panel.name;
        for (auto* child : p->getChildren())
        {
            if (child->getName().isEmpty())
            {
                EXPECT_NE (dynamic_cast<MToggleButton*> (child), nullptr) << panel.name << ": an unnamed control";
            }
        }
    }
}

TEST_F (PanelTest, EveryControlFollowsItsParameterAndDrivesIt)
{
    for (const auto& panel : panelIds())
    {
        auto p = panel.make (processor);
        for (auto* child : namedChildren (*p))
        {
            const auto id = child->getName();
            SCOPED_TRACE (panel.name + std::string (" ") + id.toStdString());
            auto& param = parameter (id);
            // The ends of the range in the parameter's own units, so the checks below need no
            // per-parameter numbers.
            const auto low = param.convertFrom0to1 (0.0f), high = param.convertFrom0to1 (1.0f);

            if (auto* slider = dynamic_cast<juce::Slider*> (child))
            {
                EXPECT_FLOAT_EQ ((float)slider->getMinimum(), low);
                EXPECT_FLOAT_EQ ((float)slider->getMaximum(), high);

                // Follows: automation moves the knob.
                setPlainValue (id, high);
                // Read back without running the message loop, so the knob must have moved within
                // the call. The tolerance scales with the range: a span of 2 allows 0.0002.
                EXPECT_NEAR (slider->getValue(), high, 1e-4 * (high - low));
                setPlainValue (id, low);
                EXPECT_NEAR (slider->getValue(), low, 1e-4 * (high - low));

                // Drives: the knob moves the parameter.
                slider->setValue (high, juce::sendNotificationSync);
                // The knob was left at the low end above, so setting it high is a real change; a
                // slider sends no notification when its value stays the same.
                EXPECT_NEAR (plainValue (id), high, 1e-4 * (high - low));
            }
            else if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                setPlainValue (id, 1.0f);
                EXPECT_TRUE (button->getToggleState());
                setPlainValue (id, 0.0f);
                EXPECT_FALSE (button->getToggleState());

                // The parameter was just set to 0, so the first click must give 1 and the second
                // 0.
                click (*button);
                EXPECT_EQ (plainValue (id), 1.0f);
                click (*button);
                EXPECT_EQ (plainValue (id), 0.0f);
            }
            else
            {
                ADD_FAILURE() << "neither a slider nor a button";
            }
        }
    }
}

TEST_F (PanelTest, ADoubleClickReturnsAKnobToItsParametersDefault)
{
    for (const auto& panel : panelIds())
    {
        auto p = panel.make (processor);
        for (auto* child : namedChildren (*p))
        {
            auto* slider = dynamic_cast<juce::Slider*> (child);
            if (slider == nullptr)
                continue;
            const auto id = child->getName();
            if (id.contains ("depth"))
                continue; // below
            SCOPED_TRACE (panel.name + std::string (" ") + id.toStdString());
            auto& param = parameter (id);
            // getDefaultValue is normalised to 0..1, while plainValue is in the parameter's own
            // units, hence the conversion.
            const auto defaultValue = param.convertFrom0to1 (param.getDefaultValue());
            // Whichever end lies further from the default.
            const auto away =
                param.getDefaultValue() < 0.5f ? param.convertFrom0to1 (1.0f) : param.convertFrom0to1 (0.0f);
            // Starting at least half the normalised range away keeps the test from passing when
            // the double click does nothing: a default of 0.3 starts from the top, one of 0.5 from
            // the bottom.
            setPlainValue (id, away);
            slider->mouseDoubleClick (mouseEventAt (*slider, {5.0f, 5.0f}, leftButton()));
            // A thousandth of the distance travelled: going from 10 back to 2 allows 0.008.
            EXPECT_NEAR (plainValue (id), defaultValue, 1e-3 * std::abs (away - defaultValue));
        }
    }
}

TEST_F (PanelTest, TheDepthKnobsDoubleClickAndAltClickGiveATouchOfDepth)
{
    for (int lfo : {1, 2})
    {
        auto panel = makeLfo (processor, lfo);
        layOutForEditor (*panel, 1033, 654);
        const auto id = "ol_tvr_lfo" + juce::String (lfo) + "depth_s";
        // With a default of 0, the 0.01 expected below can't come from the parameter; it has to be
        // the knob's own return value.
        ASSERT_EQ (plainValue (id), 0.0f) << "the parameter's own default";

        setPlainValue (id, 0.8f);
        panel->depthKnob.mouseDoubleClick (mouseEventAt (panel->depthKnob, {5.0f, 5.0f}, leftButton()));
        EXPECT_NEAR (plainValue (id), 0.01f, 1e-5f);

        // Set again because the double click left 0.01, which would let the alt-click check pass
        // without any effect.
        setPlainValue (id, 0.8f);
        click (panel->depthKnob, leftButton (juce::ModifierKeys::altModifier));
        EXPECT_NEAR (plainValue (id), 0.01f, 1e-5f);

        // A plain click leaves it where it is.
        setPlainValue (id, 0.8f);
        click (panel->depthKnob);
        EXPECT_NEAR (plainValue (id), 0.8f, 1e-5f);
    }
}

// A processor without one of the IDs: the control has no attachment, still
// moves, changes nothing and nothing breaks.
TEST_F (PanelTest, AnIdTheProcessorLacksGivesAnUnattachedControl)
{
    const auto r = EG_GUI::Layout::panel;
    auto eg = std::make_unique<EG_GUI> (processor, r.x, r.y, r.w, r.h, "ol_tvr_eg1atck_s", "no_such_decay",
                                        "ol_tvr_eg1stn_s", "ol_tvr_eg1rls_s");
    layOutForEditor (*eg, 1033, 654);
    // The name is the ID as given, whether or not a parameter answers to it.
    EXPECT_EQ (eg->decayFader.getName(), "no_such_decay");
    EXPECT_TRUE (eg->decayFader.isVisible());
    // The whole state is compared, so a change to an unrelated parameter would show too.
    const auto before = savedState();
    eg->decayFader.setValue (0.7, juce::sendNotificationSync);
    EXPECT_EQ (eg->decayFader.getValue(), 0.7);
    EXPECT_TRUE (savedState() == before) << "no parameter moved";
    // The others are attached as ever.
    eg->sustainFader.setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue ("ol_tvr_eg1stn_s"), 0.25f, 1e-6f);

    const auto l = LFO_GUI::Layout::panel;
    auto lfo = std::make_unique<LFO_GUI> (processor, l.x, l.y, l.w, l.h, "ol_tvr_lfo1rate_s", "ol_tvr_lfo1wave_s",
                                          "ol_tvr_lfo1delay_s", "ol_tvr_lfo1depth_s", "ol_tvr_lfo1trig_b",
                                          "no_such_sync", "no_such_mono");
    layOutForEditor (*lfo, 1033, 654);
    // A fresh snapshot, since the sustain fader has changed the state since the first one.
    const auto beforeKeys = savedState();
    click (lfo->syncButton);
    click (lfo->monoButton);
    // Gives anything the clicks posted to the message loop time to run before the state is
    // compared.
    MessagePump::runFor (100);
    EXPECT_TRUE (lfo->syncButton.getToggleState());
    EXPECT_TRUE (savedState() == beforeKeys) << "the sync and mono keys changed nothing";
    EXPECT_DOUBLE_EQ (lfo->rateKnob.getSkewFactor(), LFO_GUI::syncedRateSkew) << "the key alone sets the travel";
}

// The second envelope's panel is the second envelope's.
TEST_F (PanelTest, AnEnvelopePanelMovesItsOwnEnvelope)
{
    auto eg2 = makeEnvelope (processor, 2);
    layOutForEditor (*eg2, 1033, 654);
    // Also the expected value for the other two envelopes, which relies on all three sustains
    // starting equal.
    const auto before = plainValue ("ol_tvr_eg2stn_s");
    // Negative y is upward on screen.
    drag (eg2->sustainFader, {0.0f, -60.0f});
    EXPECT_GT (plainValue ("ol_tvr_eg2stn_s"), before + 0.1f) << "an upward drag raises the sustain";
    for (const auto* other : {"ol_tvr_eg1stn_s", "ol_tvr_eg3stn_s"})
        EXPECT_EQ (plainValue (other), before) << other;
    EXPECT_EQ (eg2->sustainFader.getName(), "ol_tvr_eg2stn_s");
}
