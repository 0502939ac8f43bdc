#include "PanelTestSupport.h"
#include "support/gui/MessagePump.h"

// The first filter's pan knob is locked while its routing is serial, one
// timer tick after the routing switch gets there, however it got there; the
// pan parameter keeps its value.

namespace
{
constexpr auto routingId = "ol_tvr_vcf1tof2_s";
constexpr auto panId = "ol_tvr_vcf1pan_s";

bool isLocked (VCF1_GUI& panel)
{
    return !panel.panKnob.isEnabled();
}
} // namespace

TEST_F (PanelTest, SerialRoutingByDragLocksTheFirstFiltersPanAfterOneTick)
{
    auto vcf1 = makeVcf1 (processor);
    layOutForEditor (*vcf1, 1200, 760);
    setPlainValue (panId, 0.5f);
    vcf1->timerCallback (ModulePanel::frameTimerId);
    EXPECT_FALSE (isLocked (*vcf1));

    // The switch's full width sweeps it from off to serial.
    drag (vcf1->routingSwitch, {(float)vcf1->routingSwitch.getWidth(), 0.0f});
    EXPECT_EQ (plainValue (routingId), 2.0f);
    EXPECT_FALSE (isLocked (*vcf1)) << "nothing before the tick";
    vcf1->timerCallback (ModulePanel::frameTimerId);
    EXPECT_TRUE (isLocked (*vcf1));
    EXPECT_NEAR (vcf1->panKnob.getAlpha(), VCF1_GUI::lockedOpacity, 1.0f / 255.0f);
    EXPECT_EQ (plainValue (panId), 0.5f);

    // A locked knob refuses the mouse.
    drag (vcf1->panKnob, {0.0f, -50.0f});
    EXPECT_EQ (plainValue (panId), 0.5f);

    // Back to follow: free again after the next tick, value kept.
    drag (vcf1->routingSwitch, {-0.5f * (float)vcf1->routingSwitch.getWidth(), 0.0f});
    EXPECT_EQ (plainValue (routingId), 1.0f);
    vcf1->timerCallback (ModulePanel::frameTimerId);
    EXPECT_FALSE (isLocked (*vcf1));
    EXPECT_EQ (vcf1->panKnob.getAlpha(), 1.0f);
    EXPECT_EQ (plainValue (panId), 0.5f);
}

// A preset or host state that routes serially locks the pan even while the
// second filter's panel is the one shown, and frees it when it routes back.
TEST_F (PanelTest, SerialRoutingFromALoadedStateLocksThePanOfTheHiddenPanel)
{
    auto vcf1 = makeVcf1 (processor);
    auto vcf2 = makeVcf2 (processor);
    layOutForEditor (*vcf1, 1033, 654);
    layOutForEditor (*vcf2, 1033, 654);
    vcf1->setVisible (false);

    setPlainValue (panId, -0.25f);
    setPlainValue (routingId, 2.0f);
    const auto serial = savedState();
    setPlainValue (routingId, 0.0f);
    const auto off = savedState();

    loadState (serial);
    vcf1->timerCallback (ModulePanel::frameTimerId);
    vcf2->timerCallback (ModulePanel::frameTimerId);
    EXPECT_TRUE (isLocked (*vcf1));
    EXPECT_TRUE (vcf2->panKnob.isEnabled()) << "the second filter's pan is never locked";
    vcf1->setVisible (true);
    EXPECT_TRUE (isLocked (*vcf1)) << "still locked when shown again";
    EXPECT_EQ (plainValue (panId), -0.25f);

    loadState (off);
    vcf1->timerCallback (ModulePanel::frameTimerId);
    EXPECT_FALSE (isLocked (*vcf1));
    EXPECT_EQ (plainValue (panId), -0.25f);
}

// The panel's own 50 ms timer does it, without a test calling it.
TEST_F (PanelTest, ThePanLockRunsOnThePanelsOwnTimer)
{
    auto vcf1 = makeVcf1 (processor);
    setPlainValue (routingId, 2.0f);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return isLocked (*vcf1); }, 1000));
    setPlainValue (routingId, 1.0f);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return !isLocked (*vcf1); }, 1000));
}
