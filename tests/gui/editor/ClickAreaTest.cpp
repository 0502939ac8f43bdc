/*
 * Drives the click areas through two tables, building a fresh panel for each row. The first test
 * puts a parameter at a start value, clicks an area and compares the knob straight after the
 * click, then the parameter once the message loop has run. The second sends no click: it asks the
 * panel which component lies at a point shared by a knob and an area. Both find the area through a
 * function stored in the row and the knob through its parameter id, which is also the knob's
 * component name.
 */
#include "PanelTestSupport.h"
#include "support/gui/MessagePump.h"

#include <functional>

// The invisible areas over the printed marks: a click sets the neighbouring
// knob at once and its parameter after the asynchronous update; an area over
// a mark the knob cannot reach, or a knob already there, changes nothing.

namespace
{
using Make = std::function<std::unique_ptr<ModulePanel> (PluginProcessor&)>;
using AreaOf = std::function<juce::Button&(ModulePanel&)>;

// Turns a pointer to a member array and an index into a function that finds one area in a panel
// built later, so the tables can exist before a panel does. The downcast is unchecked: the panel
// type in a row's area must be the type its make function builds, and the index must lie inside
// that array.
template <typename Panel, size_t N> AreaOf areaOf (std::array<MToggleButton, N> Panel::*areas, size_t index)
{
    return [areas, index] (ModulePanel& p) -> juce::Button& { return (static_cast<Panel&> (p).*areas)[index]; };
}

// Both must stay above the tables that copy them, since objects in one file are initialised in the
// order of their definition.
const Make lfo1 = [] (PluginProcessor& p) { return makeLfo (p, 1); };
const Make lfo2 = [] (PluginProcessor& p) { return makeLfo (p, 2); };

// One click: the parameter starts at start and must end at expected, both as plain values and not
// as mark indices. For VCO2 rectangle the area has index 1 but the value is 0.33. Equal start and
// expected values mean the click must change nothing.
struct MarkCase
{
    const char* mark;
    Make make;
    AreaOf area;
    const char* id;
    float start;
    float expected;
};

const MarkCase markCases[] = {
    {"VCO1 16", makeVco1, areaOf (&VCO1_GUI::rangeMarks, 1), "ol_tvr_vco1range_s", 3.0f, 1.0f},
    {"VCO1 2", makeVco1, areaOf (&VCO1_GUI::rangeMarks, 4), "ol_tvr_vco1range_s", 0.0f, 4.0f},
    {"VCO1 8, knob already there", makeVco1, areaOf (&VCO1_GUI::rangeMarks, 2), "ol_tvr_vco1range_s", 2.0f, 2.0f},
    {"VCO1 sine", makeVco1, areaOf (&VCO1_GUI::waveMarks, 3), "ol_tvr_vco1wave_s", 0.0f, 1.0f},
    {"VCO2 rectangle", makeVco2, areaOf (&VCO2_GUI::waveMarks, 1), "ol_tvr_vco2wave_s", 0.0f, 0.33f},
    {"VCO2 triangle", makeVco2, areaOf (&VCO2_GUI::waveMarks, 2), "ol_tvr_vco2wave_s", 0.0f, 0.66f},
    {"VCO2 sawtooth", makeVco2, areaOf (&VCO2_GUI::waveMarks, 0), "ol_tvr_vco2wave_s", 1.0f, 0.0f},
    {"VCO2 32", makeVco2, areaOf (&VCO2_GUI::rangeMarks, 0), "ol_tvr_vco2range_s", 4.0f, 0.0f},
    {"VCO3 64", makeVco3, areaOf (&VCO3_GUI::rangeMarks, 0), "ol_tvr_vco3range_s", 2.0f, 0.0f},
    {"VCO3 4", makeVco3, areaOf (&VCO3_GUI::rangeMarks, 4), "ol_tvr_vco3range_s", 0.0f, 4.0f},
    {"VCO3 2, out of reach", makeVco3, areaOf (&VCO3_GUI::rangeMarks, 5), "ol_tvr_vco3range_s", 3.0f, 3.0f},
    {"VCO3 sine", makeVco3, areaOf (&VCO3_GUI::shapeMarks, 3), "ol_tvr_vco3wshape_s", 0.0f, 3.0f},
    {"VCF1 notch", makeVcf1, areaOf (&VCF1_GUI::typeMarks, 3), "ol_tvr_vcf1type_s", 0.0f, 3.0f},
    {"VCF1 low-pass", makeVcf1, areaOf (&VCF1_GUI::typeMarks, 0), "ol_tvr_vcf1type_s", 2.0f, 0.0f},
    {"VCF2 high-pass", makeVcf2, areaOf (&VCF2_GUI::typeMarks, 2), "ol_tvr_vcf2type_s", 0.0f, 2.0f},
    {"VCF2 band-pass", makeVcf2, areaOf (&VCF2_GUI::typeMarks, 1), "ol_tvr_vcf2type_s", 3.0f, 1.0f},
    {"Noise PINK", makeNoise, areaOf (&NoiseGUI::typeMarks, 1), "ol_tvr_noitype_s", 0.0f, 1.0f},
    {"Noise ETHER", makeNoise, areaOf (&NoiseGUI::typeMarks, 2), "ol_tvr_noitype_s", 0.0f, 2.0f},
    {"Noise WHT", makeNoise, areaOf (&NoiseGUI::typeMarks, 0), "ol_tvr_noitype_s", 3.0f, 0.0f},
    {"LFO1 random", lfo1, areaOf (&LFO_GUI::shapeMarks, 3), "ol_tvr_lfo1wave_s", 0.0f, 3.0f},
    {"LFO1 square", lfo1, areaOf (&LFO_GUI::shapeMarks, 2), "ol_tvr_lfo1wave_s", 0.0f, 2.0f},
    {"LFO2 sine", lfo2, areaOf (&LFO_GUI::shapeMarks, 1), "ol_tvr_lfo2wave_s", 3.0f, 1.0f},
    {"LFO2 triangle", lfo2, areaOf (&LFO_GUI::shapeMarks, 0), "ol_tvr_lfo2wave_s", 2.0f, 0.0f},
};

// Looks at direct children only and takes the first with this name. The result is null when no
// child has the name or when that child is not a slider.
juce::Slider* knobNamed (ModulePanel& panel, const juce::String& id)
{
    for (auto* child : panel.getChildren())
        if (child->getName() == id)
            return dynamic_cast<juce::Slider*> (child);
    return nullptr;
}

// Counts the parameter's changes.
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    int changes = 0;
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
};
} // namespace

TEST_F (PanelTest, AClickOnAMarkSetsItsKnobAndThenItsParameter)
{
    for (const auto& c : markCases)
    {
        SCOPED_TRACE (c.mark);
        auto panel = c.make (processor);
        layOutForEditor (*panel, 1033, 654);
        // The start value is set before the counter is attached, so this change is not counted as
        // one made by the click.
        setPlainValue (c.id, c.start);
        auto* knob = knobNamed (*panel, c.id);
        // Fails before the listener is added, so leaving the test here leaves no pointer to a dead
        // counter in the parameter.
        ASSERT_NE (knob, nullptr);

        ChangeCounter counter;
        parameter (c.id).addListener (&counter);
        click (c.area (*panel));
        // This must run before the message loop does, otherwise a knob that moved late would pass
        // too.
        EXPECT_NEAR (knob->getValue(), c.expected, 1e-6) << "the knob moves at once";
        // Gives the asynchronous update time to reach the parameter.
        MessagePump::runFor (20);
        EXPECT_NEAR (plainValue (c.id), c.expected, 1e-6);
        // Exactly one change is allowed per real move, so a click that writes the value twice
        // fails. The rows starting at 2 for VCO1 8 and at 3 for VCO3 2 expect none.
        EXPECT_EQ (counter.changes, c.start == c.expected ? 0 : 1);
        parameter (c.id).removeListener (&counter);
    }
}

// Where an area overlaps its knob, the area takes the click.
TEST_F (PanelTest, ClickAreasLieAboveTheKnobsTheyOverlap)
{
    const struct
    {
        const char* where;
        Make make;
        AreaOf area;
        juce::Point<int> canvasPoint;
        const char* knobId;
    } cases[] = {
        {"VCO1 8 over the range knob", makeVco1, areaOf (&VCO1_GUI::rangeMarks, 2), {338, 250}, "ol_tvr_vco1range_s"},
        {"VCO1 rectangle over the wave knob",
         makeVco1,
         areaOf (&VCO1_GUI::waveMarks, 1),
         {550, 210},
         "ol_tvr_vco1wave_s"},
        {"VCO3 64 over the range knob", makeVco3, areaOf (&VCO3_GUI::rangeMarks, 0), {320, 360}, "ol_tvr_vco3range_s"},
        {"VCF1 band-pass over the type knob",
         makeVcf1,
         areaOf (&VCF1_GUI::typeMarks, 1),
         {980, 255},
         "ol_tvr_vcf1type_s"},
        {"Noise PINK over the type knob", makeNoise, areaOf (&NoiseGUI::typeMarks, 1), {330, 775}, "ol_tvr_noitype_s"},
        {"LFO2 sine over the shape knob", lfo2, areaOf (&LFO_GUI::shapeMarks, 1), {980, 780}, "ol_tvr_lfo2wave_s"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        auto panel = c.make (processor);
        layOutForEditor (*panel, 2066, 1308);
        // getComponentAt finds nothing in a component that is not visible itself, even with
        // visible children.
        panel->setVisible (true);
        // The table gives points on the whole canvas; taking off the panel's origin makes them
        // local to the panel. Nothing is scaled, so the points hold for the 2066 x 1308 layout
        // alone.
        const auto at = c.canvasPoint - juce::Point<int> ((int)panel->canvasBounds.x, (int)panel->canvasBounds.y);
        auto* knob = knobNamed (*panel, c.knobId);
        // Without this check a point beside the knob would pass the next line without proving
        // which of the two lies in front.
        ASSERT_TRUE (knob->getBounds().contains (at)) << "the point lies on the knob too";
        EXPECT_EQ (panel->getComponentAt (at), &c.area (*panel));
    }
}
