#include "MainPanelTestSupport.h"

#include <gtest/gtest.h>

// The right-click popups as the main panel hosts them: its mouse callback
// (which hears presses on every child) reaches them, they know the panel's
// controls, a selector change closes its own menu, and a choice still
// pending when the panel goes does nothing.

namespace
{
const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

class MainPanelPopupTest : public MainPanelTest
{
public:
    // A press on a control as the panel hears it, at a point of the control.
    void pressOn (juce::Component& control, juce::ModifierKeys mods, juce::Point<float> at = {3.0f, 3.0f})
    {
        input.modifiers = mods;
        gui->mouseDown (mouseEventAt (control, at, mods).getEventRelativeTo (&control));
        input.modifiers = {};
    }
    // A press that falls through to the panel at a child's middle.
    void pressPanelOver (juce::Component& child, juce::ModifierKeys mods)
    {
        const auto at = gui->getLocalPoint (&child, child.getLocalBounds().getCentre()).toFloat();
        pointAt (child);
        pressOn (*gui, mods, at);
    }
};
} // namespace

TEST_F (MainPanelPopupTest, RightClicksOpenThePopupOfWhatTheyHit)
{
    auto& g = open();
    auto& menus = g.contextMenus;
    const struct
    {
        const char* what;
        std::function<void()> press;
        juce::Component& popup;
    } cases[] = {
        {"the envelope selector", [&] { pressOn (g.egSelector, rightButton); }, menus.egCopyMenu},
        {"oscillator key 1", [&] { pressOn (g.vcoSelector, rightButton); }, menus.vcoCopyMenu},
        {"the filter selector", [&] { pressOn (g.vcfSelector, rightButton); }, menus.vcfCopyMenu},
        {"the LFO selector", [&] { pressOn (g.lfoSelector, rightButton); }, menus.lfoCopyMenu},
        {"the key-hold switch", [&] { pressPanelOver (g.arpPanel.keyHoldButton, rightButton); }, menus.holdModeMenu},
        {"the mode switch", [&] { pressPanelOver (g.arpPanel.modeSwitch, rightButton); }, menus.arpRangeMenu},
        {"the unison switch", [&] { pressPanelOver (g.unisonButton, rightButton); }, menus.detunePanel},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.press();
        EXPECT_TRUE (c.popup.isVisible());
        // The main panel is the popups' parent, and they lie on top when shown.
        EXPECT_EQ (c.popup.getParentComponent(), &g);
        EXPECT_EQ (g.getIndexOfChildComponent (&c.popup), g.getNumChildComponents() - 1);
        int shown = 0;
        for (juce::Component* p : {(juce::Component*)&menus.egCopyMenu, (juce::Component*)&menus.vcoCopyMenu,
                                   (juce::Component*)&menus.vcfCopyMenu, (juce::Component*)&menus.lfoCopyMenu,
                                   (juce::Component*)&menus.holdModeMenu, (juce::Component*)&menus.arpRangeMenu,
                                   (juce::Component*)&menus.detunePanel})
            shown += p->isVisible() ? 1 : 0;
        EXPECT_EQ (shown, 1);
    }
    // A left press on the panel closes them.
    pressOn (g, leftButton(), {300.0f, 300.0f});
    EXPECT_FALSE (menus.detunePanel.isVisible());
}

TEST_F (MainPanelPopupTest, ASelectorChangeClosesItsCopyMenu)
{
    auto& g = open();
    auto& menus = g.contextMenus;
    pressOn (g.egSelector, rightButton);
    ASSERT_TRUE (menus.egCopyMenu.isVisible());
    EXPECT_EQ (menus.egCopyButtons[0].getButtonText(), "Copy from EG2");
    g.egSelector.setValue (2.0, juce::sendNotificationSync);
    EXPECT_FALSE (menus.egCopyMenu.isVisible());

    pressOn (g.vcfSelector, rightButton);
    ASSERT_TRUE (menus.vcfCopyMenu.isVisible());
    g.vcoSelector.setValue (2.0, juce::sendNotificationSync);
    EXPECT_TRUE (menus.vcfCopyMenu.isVisible()) << "another selector leaves it";
    g.vcfSelector.setValue (2.0, juce::sendNotificationSync);
    EXPECT_FALSE (menus.vcfCopyMenu.isVisible());
}

TEST_F (MainPanelPopupTest, ACopyChoiceActsLaterAndNotAfterThePanelWent)
{
    auto& g = open();
    setPlainValue ("ol_tvr_vco2gain_s", -12.0f);
    setPlainValue ("ol_tvr_vco1gain_s", -30.0f);
    const float source = plainValue ("ol_tvr_vco2gain_s");
    const float target = plainValue ("ol_tvr_vco1gain_s");
    ASSERT_NE (source, target);

    // Closed 50 ms after the choice: nothing changes.
    pressOn (g.vcoSelector, rightButton);
    ASSERT_EQ (g.contextMenus.vcoCopyButton.getButtonText(), "Copy from VCO2");
    click (g.contextMenus.vcoCopyButton);
    MessagePump::runFor (50);
    gui.reset();
    MessagePump::runFor (250);
    EXPECT_FLOAT_EQ (plainValue ("ol_tvr_vco1gain_s"), target);

    // Left open, the copy lands within the delay.
    auto& again = open();
    pressOn (again.vcoSelector, rightButton);
    click (again.contextMenus.vcoCopyButton);
    EXPECT_FLOAT_EQ (plainValue ("ol_tvr_vco1gain_s"), target) << "not at once";
    EXPECT_TRUE (MessagePump::runUntil ([&] { return plainValue ("ol_tvr_vco1gain_s") == source; }, 1000));
    EXPECT_FALSE (again.contextMenus.vcoCopyMenu.isVisible());
}
