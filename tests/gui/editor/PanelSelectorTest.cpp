#include "MainPanelTestSupport.h"
#include "support/gui/ComponentImage.h"

#include <vector>

// The four panel selectors, the keyboard selection over them and its fading
// frame.

namespace
{
// Which instance of each module shows (0 when none does).
struct Shown
{
    int vco, vcf, eg, lfo;
    bool operator== (const Shown& o) const { return vco == o.vco && vcf == o.vcf && eg == o.eg && lfo == o.lfo; }
};

template <typename Panels> int shownOf (const Panels& panels)
{
    int shown = 0;
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i]->isVisible())
            shown = shown == 0 ? (int)i + 1 : -1; // -1: more than one
    return shown;
}

Shown shownPanels (PluginGUI& g)
{
    return {shownOf (g.vcoPanels()), shownOf (g.vcfPanels()),
            shownOf (std::array<const juce::Component*, 3>{&g.egPanels[0], &g.egPanels[1], &g.egPanels[2]}),
            shownOf (std::array<const juce::Component*, 2>{&g.lfoPanels[0], &g.lfoPanels[1]})};
}

std::ostream& operator<< (std::ostream& o, const Shown& s)
{
    return o << "{" << s.vco << ", " << s.vcf << ", " << s.eg << ", " << s.lfo << "}";
}

const char* const keys[] = {"ol_tvr_vcosw_opt", "ol_tvr_vcfsw_opt", "ol_tvr_egsw_opt", "ol_tvr_lfosw_opt"};
} // namespace

// What a stored choice opens with: a number in range as it is, anything else
// (missing, out of range, not a number) as the first instance, for the
// oscillators as for the others.
TEST_F (MainPanelTest, SelectorsOpenWithTheStoredChoice)
{
    const struct
    {
        const char* what;
        juce::var stored; // void: no entry
        Shown shown;
    } cases[] = {
        {"missing", {}, {1, 1, 1, 1}},    {"second", 2, {2, 2, 2, 2}}, {"third", 3, {3, 1, 3, 1}},
        {"0", 0, {1, 1, 1, 1}},           {"4", 4, {1, 1, 1, 1}},      {"-1", -1, {1, 1, 1, 1}},
        {"\"2.0\"", "2.0", {2, 2, 2, 2}}, {"2.0", 2.0, {2, 2, 2, 2}},  {"text", "abc", {1, 1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        PluginProcessor fresh;
        if (!c.stored.isVoid())
            for (auto* key : keys)
                fresh.setExtraProperty (c.stored, key, "EXTRA");
        PluginGUI g (fresh);
        g.setSize (1033, 654);
        EXPECT_EQ (shownPanels (g), c.shown) << c.what;
        EXPECT_EQ (g.vcoSelector.getValue(), c.shown.vco) << c.what;
        EXPECT_EQ (g.vcfSelector.getValue(), c.shown.vcf) << c.what;
        EXPECT_EQ (g.egSelector.getValue(), c.shown.eg) << c.what;
        EXPECT_EQ (g.lfoSelector.getValue(), c.shown.lfo) << c.what;
        EXPECT_EQ (g.vcf1Response.isVisible(), c.shown.vcf == 1) << c.what;
        EXPECT_EQ (g.vcf2Response.isVisible(), c.shown.vcf == 2) << c.what;
    }
}

// The fault this pins: an oscillator choice out of range showed no panel,
// and the selector's key could not bring one back.
TEST_F (MainPanelTest, OutOfRangeOscillatorChoiceStillShowsAnOscillatorAndTheKeyWorks)
{
    processor.setExtraProperty (7, "ol_tvr_vcosw_opt", "EXTRA");
    auto& g = open();
    EXPECT_EQ (shownPanels (g).vco, 1);
    g.vcoSelector.setValue (2, juce::sendNotificationSync);
    EXPECT_EQ (shownPanels (g).vco, 2);
}

TEST_F (MainPanelTest, SelectorChangeStoresItsChoiceAndShowsThatPanel)
{
    auto& g = open();
    g.vcoSelector.setValue (3, juce::sendNotificationSync);
    g.vcfSelector.setValue (2, juce::sendNotificationSync);
    g.egSelector.setValue (2, juce::sendNotificationSync);
    g.lfoSelector.setValue (2, juce::sendNotificationSync);
    EXPECT_EQ (shownPanels (g), (Shown{3, 2, 2, 2}));
    EXPECT_FALSE (g.vcf1Response.isVisible());
    EXPECT_TRUE (g.vcf2Response.isVisible());
    const double want[] = {3, 2, 2, 2};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ ((double)processor.getExtraProperty (keys[i], "EXTRA"), want[i]) << keys[i];

    // The choice travels with the state and opens the next editor.
    auto& again = reopen();
    EXPECT_EQ (shownPanels (again), (Shown{3, 2, 2, 2}));
}

// Up and down move the frame between groups and keep the shown panels; left
// and right step the selected group's instance, wrapping round.
TEST_F (MainPanelTest, ArrowKeysMoveTheSelectionWithWrapAround)
{
    processor.setExtraProperty (2, "ol_tvr_vcfsw_opt", "EXTRA");
    auto& g = open();
    using K = juce::KeyPress;
    const struct
    {
        int key;
        int group, instance;
        Shown shown;
    } steps[] = {
        {K::upKey, 3, 0, {1, 2, 1, 1}},    // up from no selection: the LFOs
        {K::downKey, 0, 0, {1, 2, 1, 1}},  // down from the LFOs wraps to the oscillators
        {K::leftKey, 0, 2, {3, 2, 1, 1}},  // left from the first oscillator: the third
        {K::rightKey, 0, 0, {1, 2, 1, 1}}, // right from the third: the first
        {K::rightKey, 0, 1, {2, 2, 1, 1}}, {K::downKey, 1, 1, {2, 2, 1, 1}}, // the instance shown in the new group
        {K::rightKey, 1, 0, {2, 1, 1, 1}}, {K::downKey, 2, 0, {2, 1, 1, 1}}, {K::leftKey, 2, 2, {2, 1, 3, 1}},
        {K::downKey, 3, 0, {2, 1, 3, 1}},  {K::leftKey, 3, 1, {2, 1, 3, 2}}, // left from the first LFO: the second
    };
    for (const auto& s : steps)
    {
        EXPECT_TRUE (g.keyPressed (K (s.key)));
        MessagePump::runFor (10); // the selector's change arrives asynchronously
        EXPECT_EQ (processor.selectedPanelGroup, s.group);
        EXPECT_EQ (processor.selectedPanelInstance, s.instance);
        EXPECT_EQ (shownPanels (g), s.shown) << "group " << s.group << ", instance " << s.instance;
    }
    EXPECT_EQ ((int)processor.getExtraProperty ("ol_tvr_lfosw_opt", "EXTRA"), 2) << "a key's change is stored";
    EXPECT_FALSE (g.keyPressed (K ('a'))) << "other keys are passed on";
}

TEST_F (MainPanelTest, SideArrowsWithoutASelectionMoveNoSelector)
{
    auto& g = open();
    ASSERT_EQ (processor.selectedPanelGroup, -1);
    g.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    MessagePump::runFor (10);
    EXPECT_EQ (processor.selectedPanelInstance, 1) << "wrapped as a two-instance group";
    EXPECT_EQ (shownPanels (g), (Shown{1, 1, 1, 1}));
    EXPECT_EQ (g.getSelectedPanelBounds(), juce::Rectangle<float>());
}

TEST_F (MainPanelTest, SelectionFrameFadesOutAfterTheLastKey)
{
    auto& g = open();
    g.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_EQ (g.highlightAlpha, 1.0f);
    ASSERT_TRUE (g.isTimerRunning (PluginGUI::highlightTimer));

    // A frame around the oscillator slot, white at full strength.
    const auto frame = g.getSelectedPanelBounds();
    EXPECT_EQ (frame, g.vco1Panel.getBounds().toFloat());
    auto image = ComponentImage::render (g, 1033, 654);
    const juce::Point<int> onLine ((int)frame.getCentreX(), (int)frame.getY());
    EXPECT_TRUE (ComponentImage::pixelIs (image, onLine, juce::Colours::white, 8));

    tick (PluginGUI::highlightTimer, 50);
    EXPECT_NEAR (g.highlightAlpha, 0.5f, 1e-4f);
    g.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)); // a held key keeps it bright
    EXPECT_EQ (g.highlightAlpha, 1.0f);

    int ticks = 0;
    while (g.highlightAlpha > 0.0f && ticks < 1000)
    {
        tick (PluginGUI::highlightTimer);
        ++ticks;
    }
    EXPECT_NEAR (ticks, 100, 1) << "about five seconds";
    EXPECT_TRUE (g.isTimerRunning (PluginGUI::highlightTimer));
    tick (PluginGUI::highlightTimer);
    EXPECT_FALSE (g.isTimerRunning (PluginGUI::highlightTimer)) << "stops once faded";

    image = ComponentImage::render (g, 1033, 654);
    EXPECT_FALSE (ComponentImage::pixelIs (image, onLine, juce::Colours::white, 8)) << "no frame when faded";
}

TEST_F (MainPanelTest, KeyboardSelectionOutlivesTheEditorButItsFrameDoesNot)
{
    open();
    gui->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    gui->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    gui->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    MessagePump::runFor (10);
    auto& g = reopen();
    EXPECT_EQ (processor.selectedPanelGroup, 1);
    EXPECT_EQ (processor.selectedPanelInstance, 1);
    EXPECT_EQ (g.highlightAlpha, 0.0f);
    EXPECT_EQ (shownPanels (g).vcf, 2);
    // The next side arrow goes on from there.
    g.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    MessagePump::runFor (10);
    EXPECT_EQ (shownPanels (g).vcf, 1);
}
