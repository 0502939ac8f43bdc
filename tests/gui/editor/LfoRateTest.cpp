/*
 * Drives real LFO panels and reads the rate knob's value box and skew after the sync parameter has
 * changed. A table of setters reaches the same parameter by different routes, and one test body
 * runs all of them against both LFOs, on one processor. Each check comes after a short run of the
 * message loop, because a change need not reach the knob within the call that made it. Two shorter
 * tests cover the skew a panel is built with and the independence of two panels.
 */
#include "PanelTestSupport.h"
#include "processor/Consts.h"
#include "support/gui/MessagePump.h"

#include <functional>
#include <thread>

// The LFO rate knob follows its sync switch: a tempo division and linear
// travel while synced, a number and travel stretched toward slow rates while
// free, right after every way the sync parameter can change.

namespace
{
constexpr double rateValue = 5.0; // Hz: a division when synced, "5.00" when free

bool showsDivision (const juce::String& text)
{
    // The whole text has to equal one entry, case included; a longer text with a division inside
    // it fails.
    return Consts::lfoSyncDivisions.contains (text);
}

bool showsNumber (const juce::String& text)
{
    // Digits and a dot only, so a unit or a slash fails, and the text must then parse to exactly
    // 5.0, as "5.00" does.
    return text.isNotEmpty() && text.containsOnly ("0123456789.") && text.getDoubleValue() == rateValue;
}
} // namespace

class LfoRateTest : public PanelTest
{
public:
    // A state block with this LFO's sync on or off and nothing else changed.
    juce::MemoryBlock stateWithSync (int lfo, bool synced)
    {
        const auto id = "ol_tvr_lfo" + juce::String (lfo) + "sync_b";
        // The old value is put back once the block is taken, so the parameter ends where it was
        // and the wanted change has to come from loading the block.
        const auto was = plainValue (id);
        setPlainValue (id, synced ? 1.0f : 0.0f);
        auto block = savedState();
        setPlainValue (id, was);
        return block;
    }
};

TEST_F (LfoRateTest, TheRateTextAndTravelFollowTheSyncSwitchHoweverItChanges)
{
    const struct
    {
        const char* how;
        std::function<void (LfoRateTest&, LFO_GUI&, bool synced)> setSync;
    } cases[] = {
        {"a click on the sync key",
         [] (LfoRateTest&, LFO_GUI& panel, bool synced)
         {
             // A click toggles, so it is made only when the key does not show the wanted state
             // yet.
             if (panel.syncButton.getToggleState() != synced)
                 click (panel.syncButton);
         }},
        {"the parameter set directly",
         [] (LfoRateTest& test, LFO_GUI& panel, bool synced)
         {
             // The sync button's name is also the ID of its parameter.
             auto& p = *test.processor.getValueTreeState().getParameter (panel.syncButton.getName());
             p.setValueNotifyingHost (synced ? 1.0f : 0.0f);
         }},
        {"automation from another thread",
         [] (LfoRateTest& test, LFO_GUI& panel, bool synced)
         {
             auto& p = *test.processor.getValueTreeState().getParameter (panel.syncButton.getName());
             // The join makes sure the value is set before the lambda returns, and that the thread
             // has ended while the captured parameter reference is still good.
             std::thread host ([&p, synced] { p.setValueNotifyingHost (synced ? 1.0f : 0.0f); });
             host.join();
         }},
        {"a loaded state",
         [] (LfoRateTest& test, LFO_GUI& panel, bool synced)
         {
             const int lfo = panel.syncButton.getName().contains ("lfo2") ? 2 : 1;
             test.loadState (test.stateWithSync (lfo, synced));
         }},
    };
    for (int lfo : {1, 2})
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("LFO" + std::to_string (lfo) + ", " + c.how);
            auto panel = makeLfo (processor, lfo);
            layOutForEditor (*panel, 1033, 654);
            panel->rateKnob.setValue (rateValue, juce::sendNotificationSync);
            auto* box = valueBoxOf (panel->rateKnob);
            ASSERT_NE (box, nullptr);

            // Both directions are tried twice, and the run ends on false, so the next case starts
            // with sync off.
            for (bool synced : {true, false, true, false})
            {
                c.setSync (*this, *panel, synced);
                MessagePump::runFor (20);
                const auto text = box->getText();
                EXPECT_TRUE (synced ? showsDivision (text) : showsNumber (text)) << "synced " << synced << ": " << text;
                EXPECT_DOUBLE_EQ (panel->rateKnob.getSkewFactor(),
                                  synced ? LFO_GUI::syncedRateSkew : LFO_GUI::freeRateSkew);
                // Compared as floats, since a 0.01 that has passed through single precision
                // differs from the double 0.01.
                EXPECT_FLOAT_EQ ((float)panel->rateKnob.getMinimum(), 0.01f);
                EXPECT_FLOAT_EQ ((float)panel->rateKnob.getMaximum(), 30.0f);
                EXPECT_NEAR (panel->rateKnob.getValue(), rateValue, 1e-6)
                    << "only the travel changes (single precision)";
            }
        }
}

// The knob's travel matches the sync state it is built in.
TEST_F (LfoRateTest, ANewPanelStartsWithTheTravelOfTheSyncState)
{
    // Only the second LFO's sync is set, so the two panels built here must come out with different
    // skews.
    setPlainValue ("ol_tvr_lfo2sync_b", 1.0f);
    EXPECT_DOUBLE_EQ (makeLfo (processor, 2)->rateKnob.getSkewFactor(), LFO_GUI::syncedRateSkew);
    EXPECT_DOUBLE_EQ (makeLfo (processor, 1)->rateKnob.getSkewFactor(), LFO_GUI::freeRateSkew);
}

// The sync of one LFO leaves the other's rate knob alone.
TEST_F (LfoRateTest, EachPanelHearsOnlyItsOwnSync)
{
    auto lfo1 = makeLfo (processor, 1);
    auto lfo2 = makeLfo (processor, 2);
    setPlainValue ("ol_tvr_lfo1sync_b", 1.0f);
    // The wait also gives the second panel time to react, so its unchanged skew means something.
    MessagePump::runFor (20);
    EXPECT_DOUBLE_EQ (lfo1->rateKnob.getSkewFactor(), LFO_GUI::syncedRateSkew);
    EXPECT_DOUBLE_EQ (lfo2->rateKnob.getSkewFactor(), LFO_GUI::freeRateSkew);
}
