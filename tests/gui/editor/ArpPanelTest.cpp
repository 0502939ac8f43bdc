#include "ArpTestSupport.h"
#include "processor/Consts.h"
#include "support/gui/MessagePump.h"

#include <functional>
#include <thread>

// The arpeggiator panel's own reactions: the mode zones set the mode switch,
// the mode switch is dragged sideways, right presses fall through three of
// its controls, and the rate text follows the sync parameter.

namespace
{
constexpr auto modeId = "ol_tvr_arpmode_s";
constexpr auto syncId = "ol_tvr_arpsync_b";

// Counts the parameter's changes.
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    int changes = 0;
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
};
} // namespace

// A click on a zone moves the switch at once and writes the mode after the
// click has returned; a zone the switch already shows changes nothing.
TEST_F (PanelTest, AClickOnAModeZoneSetsTheModeSwitchAndThenTheMode)
{
    const struct
    {
        int zone;
        float start, expected;
    } cases[] = {
        {1, 0.0f, 1.0f}, {0, 2.0f, 0.0f}, {2, 0.0f, 2.0f}, {2, 1.0f, 2.0f}, {1, 1.0f, 1.0f}, {0, 0.0f, 0.0f},
    };
    auto panel = makeArp (processor);
    layOutForEditor (*panel, 1033, 654);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("zone " + std::to_string (c.zone) + " from mode " + std::to_string (c.start));
        setPlainValue (modeId, c.start);
        ASSERT_EQ (panel->modeSwitch.getValue(), c.start);

        ChangeCounter counter;
        parameter (modeId).addListener (&counter);
        click (panel->modeButtons[(size_t)c.zone]);
        EXPECT_EQ (panel->modeSwitch.getValue(), c.expected) << "the switch moves at once";
        EXPECT_EQ (plainValue (modeId), c.start) << "the mode waits for the message loop";
        MessagePump::runFor (20);
        EXPECT_EQ (plainValue (modeId), c.expected);
        EXPECT_EQ (counter.changes, c.start == c.expected ? 0 : 1);
        parameter (modeId).removeListener (&counter);
    }
}

// The mode switch is dragged sideways only, across its whole range by a
// drag as long as it is high, at any size.
TEST_F (PanelTest, TheModeSwitchSweepsItsRangeOverItsHeightAndIgnoresUpAndDown)
{
    auto panel = makeArp (processor);
    for (const auto& [w, h] : {std::pair{1033, 654}, {2066, 1308}, {1200, 760}})
    {
        SCOPED_TRACE (std::to_string (w) + " x " + std::to_string (h));
        layOutForEditor (*panel, w, h);
        auto& mode = panel->modeSwitch;
        const auto height = (float)mode.getHeight();
        ASSERT_LT (height, (float)mode.getWidth()) << "the two distances must differ for this to tell";
        setPlainValue (modeId, 0.0f);

        drag (mode, {0.0f, -2.0f * height});
        EXPECT_EQ (plainValue (modeId), 0.0f) << "up";
        drag (mode, {0.0f, 2.0f * height});
        EXPECT_EQ (plainValue (modeId), 0.0f) << "down";
        // A fifth of the height moves less than half a position and rounds back.
        drag (mode, {0.2f * height, 0.0f});
        EXPECT_EQ (plainValue (modeId), 0.0f) << "a short drag";
        // Four fifths of the height is 1.6 positions; over the width it
        // would be 1.3 and stop in the middle.
        drag (mode, {0.8f * height, 0.0f});
        EXPECT_EQ (plainValue (modeId), 2.0f) << "most of the way";
        drag (mode, {-height, 0.0f});
        EXPECT_EQ (plainValue (modeId), 0.0f) << "back";
        drag (mode, {0.5f * height, 0.0f});
        EXPECT_EQ (plainValue (modeId), 1.0f) << "half way";
    }
}

// With the right button held, the mode switch, the mode zones and the
// key-hold key are not there for the mouse: the press lands on the panel,
// whose mouse the main panel hears. The other controls take right presses
// themselves; every control takes a left press.
TEST_F (PanelTest, RightPressesFallThroughTheModeControlsAndTheKeyHoldKey)
{
    auto panel = makeArp (processor);
    layOutForEditor (*panel, 2066, 1308);
    panel->setVisible (true);
    const struct
    {
        const char* what;
        juce::Component& control;
        bool passesThrough;
    } cases[] = {
        {"mode switch", panel->modeSwitch, true},
        {"mode zone UP", panel->modeButtons[0], true},
        {"mode zone UP/DN", panel->modeButtons[1], true},
        {"mode zone DOWN", panel->modeButtons[2], true},
        {"key hold", panel->keyHoldButton, true},
        {"on", panel->arpOnButton, false},
        {"sync", panel->syncButton, false},
        {"rate", panel->rateKnob, false},
        {"last step", panel->lastStepSelector, false},
        {"step 1", panel->stepSwitches[0], false},
        {"step 5", panel->stepSwitches[4], false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Low in the control, clear of any neighbour that overlaps its top.
        const auto bounds = c.control.getBounds();
        const juce::Point<int> at (bounds.getCentreX(), bounds.getY() + bounds.getHeight() * 3 / 4);
        input.modifiers = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (panel->getComponentAt (at), c.passesThrough ? (juce::Component*)panel.get() : &c.control);
        input.modifiers = leftButton();
        EXPECT_EQ (panel->getComponentAt (at), &c.control);
    }
}

class ArpRateTest : public PanelTest
{
public:
    // A state block with the sync on or off and nothing else changed.
    juce::MemoryBlock stateWithSync (bool synced)
    {
        const auto was = plainValue (syncId);
        setPlainValue (syncId, synced ? 1.0f : 0.0f);
        auto block = savedState();
        setPlainValue (syncId, was);
        return block;
    }
};

// The rate's text is a tempo division while synced and a number while free,
// right after every way the sync parameter can change.
TEST_F (ArpRateTest, TheRateTextFollowsTheSyncSwitchHoweverItChanges)
{
    constexpr double rate = 5.0; // Hz: "5.00" when free
    const struct
    {
        const char* how;
        std::function<void (ArpRateTest&, ARP_GUI&, bool synced)> setSync;
    } cases[] = {
        {"a click on the sync key",
         [] (ArpRateTest&, ARP_GUI& panel, bool synced)
         {
             if (panel.syncButton.getToggleState() != synced)
                 click (panel.syncButton);
         }},
        {"the parameter set directly",
         [] (ArpRateTest& test, ARP_GUI&, bool synced) { test.setPlainValue (syncId, synced ? 1.0f : 0.0f); }},
        {"automation from another thread",
         [] (ArpRateTest& test, ARP_GUI&, bool synced)
         {
             auto& p = test.parameter (syncId);
             std::thread host ([&p, synced] { p.setValueNotifyingHost (synced ? 1.0f : 0.0f); });
             host.join();
         }},
        {"a loaded state",
         [] (ArpRateTest& test, ARP_GUI&, bool synced) { test.loadState (test.stateWithSync (synced)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        auto panel = makeArp (processor);
        layOutForEditor (*panel, 1033, 654);
        panel->rateKnob.setValue (rate, juce::sendNotificationSync);
        auto* box = valueBoxOf (panel->rateKnob);
        ASSERT_NE (box, nullptr);

        for (bool synced : {true, false, true, false})
        {
            c.setSync (*this, *panel, synced);
            MessagePump::runFor (20);
            const auto text = box->getText();
            if (synced)
                EXPECT_TRUE (Consts::arpSyncDivisions.contains (text)) << "synced: " << text;
            else
                EXPECT_EQ (text, "5.00");
            EXPECT_NEAR (panel->rateKnob.getValue(), rate, 1e-6) << "only the text changes";
        }
    }
}

// Every control carries its parameter's ID and follows it; the mode zones
// carry none.
TEST_F (PanelTest, EveryArpeggiatorControlFollowsItsParameter)
{
    auto panel = makeArp (processor);
    const struct
    {
        juce::Component& control;
        const char* id;
        float value;
    } cases[] = {
        {panel->arpOnButton, "ol_tvr_arpon_b", 1.0f},        {panel->syncButton, "ol_tvr_arpsync_b", 1.0f},
        {panel->keyHoldButton, "ol_tvr_arpkhold_b", 1.0f},   {panel->modeSwitch, "ol_tvr_arpmode_s", 2.0f},
        {panel->rateKnob, "ol_tvr_arprate_s", 7.5f},         {panel->lastStepSelector, "ol_tvr_arplaststep_s", 3.0f},
        {panel->stepSwitches[0], "ol_tvr_arpstep1_s", 1.0f}, {panel->stepSwitches[1], "ol_tvr_arpstep2_s", 2.0f},
        {panel->stepSwitches[2], "ol_tvr_arpstep3_s", 1.0f}, {panel->stepSwitches[3], "ol_tvr_arpstep4_s", 2.0f},
        {panel->stepSwitches[4], "ol_tvr_arpstep5_s", 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (c.control.getName(), c.id);
        ASSERT_NE (plainValue (c.id), c.value) << "the case must move the control";
        setPlainValue (c.id, c.value);
        MessagePump::runFor (10);
        if (auto* slider = dynamic_cast<juce::Slider*> (&c.control))
        {
            EXPECT_NEAR (slider->getValue(), c.value, 1e-6);
        }
        else
        {
            auto* button = dynamic_cast<juce::Button*> (&c.control);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getToggleState(), c.value > 0.5f);
        }
    }
    for (auto& zone : panel->modeButtons)
        EXPECT_TRUE (zone.getName().isEmpty());
}
