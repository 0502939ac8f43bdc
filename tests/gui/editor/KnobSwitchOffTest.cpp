#include "MainPanelTestSupport.h"
#include "tools/XlibSession.h"

// Ctrl+Alt held over one of the fifteen level and amount knobs takes it out of
// the sound until both keys are up; the knob's value is not touched.

namespace
{
const auto ctrlAlt = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
const auto ctrlOnly = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
const auto altOnly = juce::ModifierKeys (juce::ModifierKeys::altModifier);

// Visible, and so are all its parents (the panel is on no screen).
bool shows (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (!p->isVisible())
            return false;
    return true;
}

struct KnobState
{
    bool active;
    bool enabled;
    float alpha;
};
} // namespace

class KnobSwitchOffTest : public MainPanelTest
{
public:
    KnobState stateOf (juce::Slider& knob)
    {
        return {processor.isParameterActive (knob.getName()), knob.isEnabled(), knob.getAlpha()};
    }

    void expectActive (juce::Slider& knob, bool active, const std::string& when)
    {
        const auto s = stateOf (knob);
        EXPECT_EQ (s.active, active) << knob.getName() << " " << when;
        EXPECT_EQ (s.enabled, active) << knob.getName() << " " << when;
        EXPECT_NEAR (s.alpha, active ? 1.0f : 0.5f, 1.0f / 255.0f) << knob.getName() << " " << when;
    }
};

// Every switchable knob the pointer visits with both keys held goes off and
// stays off while either key is still held.
TEST_F (KnobSwitchOffTest, HoveredKnobsGoOffAndComeBackWhenBothKeysAreUp)
{
    auto& g = open();
    const auto knobs = g.switchableKnobs();
    // With the first instance of every module shown, the second and third
    // oscillators', the second LFO's and the second filter's knobs are hidden.
    std::vector<juce::Slider*> visited;
    for (auto* knob : knobs)
        if (shows (*knob))
            visited.push_back (knob);
    ASSERT_EQ (visited.size(), 10u);

    const float gainBefore = plainValue ("ol_tvr_vco1gain_s");
    input.modifiers = ctrlAlt;
    for (auto* knob : visited)
    {
        pointAt (*knob);
        tick (PluginGUI::displayTimer);
        expectActive (*knob, false, "under the pointer");
    }
    expectActive (g.vco2Panel.gainKnob, true, "on a hidden panel");
    expectActive (g.lfoPanels[1].depthKnob, true, "on a hidden panel");
    expectActive (g.vcf2Panel.envKnob, true, "on a hidden panel");
    EXPECT_EQ (plainValue ("ol_tvr_vco1gain_s"), gainBefore) << "the parameter keeps its value";

    for (auto partial : {ctrlOnly, altOnly})
    {
        input.modifiers = partial;
        input.pointer = {-1000.0f, -1000.0f};
        tick (PluginGUI::displayTimer);
        for (auto* knob : visited)
            expectActive (*knob, false, "with one key still held");
    }

    input.modifiers = {};
    tick (PluginGUI::displayTimer);
    for (auto* knob : knobs)
        expectActive (*knob, true, "after both keys are up");
}

TEST_F (KnobSwitchOffTest, OneKeyAloneSwitchesNothingOff)
{
    auto& g = open();
    pointAt (g.vco1Panel.gainKnob);
    for (auto mods : {ctrlOnly, altOnly})
    {
        input.modifiers = mods;
        tick (PluginGUI::displayTimer);
        expectActive (g.vco1Panel.gainKnob, true, "with one key");
    }
}

TEST_F (KnobSwitchOffTest, OutputKnobOffGivesTheOutputStageUnity)
{
    setPlainValue ("ol_tvr_output_s", 6.0f);
    auto& g = open();
    ASSERT_NEAR (processor.getMirror().get (FixedParameter::vcaOut), 6.0f, 1e-3f);
    input.modifiers = ctrlAlt;
    pointAt (g.outputKnob);
    tick (PluginGUI::displayTimer);
    EXPECT_EQ (processor.getMirror().get (FixedParameter::vcaOut), 0.0f);
    EXPECT_NEAR (g.outputKnob.getValue(), 6.0, 1e-3) << "the knob shows its own value";
    input.modifiers = {};
    tick (PluginGUI::displayTimer);
    EXPECT_NEAR (processor.getMirror().get (FixedParameter::vcaOut), 6.0f, 1e-3f);
}

TEST_F (KnobSwitchOffTest, OscillatorsSwitchedOffFallSilent)
{
    prepareToPlayDry();
    auto& g = open();
    strike ({57});
    ASSERT_GT (playBlock(), 0.01f);

    // Only the shown oscillator's knob can be hovered; the other two are
    // switched off through their shown panels.
    input.modifiers = ctrlAlt;
    for (int n = 1; n <= 3; ++n)
    {
        g.vcoSelector.setValue (n, juce::sendNotificationSync);
        pointAt (*g.switchableKnobs()[(size_t)n - 1]);
        tick (PluginGUI::displayTimer);
    }
    // The noise source sounds too; its level is switched off the same way.
    pointAt (g.noisePanel.levelKnob);
    tick (PluginGUI::displayTimer);
    for (int i = 0; i < 20; ++i)
        playBlock();
    EXPECT_LT (playBlock(), 1e-3f) << "no oscillator and no noise sound";

    input.modifiers = {};
    tick (PluginGUI::displayTimer);
    for (int i = 0; i < 10; ++i)
        playBlock();
    EXPECT_GT (playBlock(), 0.01f) << "restored";
}

// The faults this pins: a knob switched off stayed off after the editor
// closed, and after the window lost the keyboard before the keys' release.
TEST_F (KnobSwitchOffTest, ClosingTheEditorSwitchesEveryKnobBackOn)
{
    auto& g = open();
    input.modifiers = ctrlAlt;
    pointAt (g.plateKnob);
    tick (PluginGUI::displayTimer);
    ASSERT_FALSE (processor.isParameterActive ("ol_tvr_plate_s"));
    gui.reset(); // keys still held
    EXPECT_TRUE (processor.isParameterActive ("ol_tvr_plate_s"));
}

TEST_F (KnobSwitchOffTest, LosingTheKeyboardSwitchesEveryKnobBackOnUntilTheKeysAreUp)
{
    auto& g = open();
    input.modifiers = ctrlAlt;
    pointAt (g.vco1Panel.gainKnob);
    tick (PluginGUI::displayTimer);
    ASSERT_FALSE (processor.isParameterActive ("ol_tvr_vco1gain_s"));

    // Another window takes the keyboard; the release never reaches us, so
    // the keys still read as held.
    g.focusOfChildComponentChanged (juce::Component::focusChangedByMouseClick);
    expectActive (g.vco1Panel.gainKnob, true, "after the focus loss");
    tick (PluginGUI::displayTimer, 3);
    expectActive (g.vco1Panel.gainKnob, true, "with the stale keys");

    // Once the keys are seen up, the aid works again.
    input.modifiers = {};
    tick (PluginGUI::displayTimer);
    input.modifiers = ctrlAlt;
    tick (PluginGUI::displayTimer);
    expectActive (g.vco1Panel.gainKnob, false, "after a fresh Ctrl+Alt");
}

TEST_F (KnobSwitchOffTest, PanelBuiltWhileKnobsAreOffShowsThemOnAndSwitchesThemOn)
{
    processor.setParameterActive ("ol_tvr_vcf1env_s", false);
    auto& g = open();
    EXPECT_EQ (g.vcf1Panel.envKnob.getAlpha(), 1.0f);
    tick (PluginGUI::displayTimer);
    EXPECT_TRUE (processor.isParameterActive ("ol_tvr_vcf1env_s"));
}

// The same in a real window: another window taking the keyboard is what
// tells the panel.
TEST_F (KnobSwitchOffTest, AnotherWindowTakingTheKeyboardSwitchesKnobsBackOn)
{
    if (!XlibSession::canOpenDisplay())
        GTEST_SKIP() << "no X display";
    auto& g = open();
    g.addToDesktop (0);
    g.setVisible (true);
    g.grabKeyboardFocus();
    ASSERT_TRUE (MessagePump::runUntil ([&g] { return g.hasKeyboardFocus (true); }, 5000));

    input.modifiers = ctrlAlt;
    pointAt (g.noisePanel.levelKnob);
    input.pointer += g.getScreenPosition().toFloat();
    tick (PluginGUI::displayTimer);
    ASSERT_FALSE (processor.isParameterActive ("ol_tvr_noilevel_s"));

    juce::Component other;
    other.setWantsKeyboardFocus (true);
    other.setBounds (g.getRight() + 10, 0, 100, 100);
    other.addToDesktop (0);
    other.setVisible (true);
    other.grabKeyboardFocus();
    ASSERT_TRUE (MessagePump::runUntil ([&g] { return !g.hasKeyboardFocus (true); }, 5000));
    expectActive (g.noisePanel.levelKnob, true, "after the other window took the keyboard");
    tick (PluginGUI::displayTimer);
    expectActive (g.noisePanel.levelKnob, true, "with the keys still read as held");
    gui.reset();
}
