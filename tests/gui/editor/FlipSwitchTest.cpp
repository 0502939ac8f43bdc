#include "PanelTestSupport.h"

// The flip switches are dragged sideways only, across their whole range by a
// drag as long as the switch is wide, at any panel size.

TEST_F (PanelTest, AFlipSwitchSweepsItsRangeOverItsOwnWidthAndIgnoresUpAndDown)
{
    constexpr auto fmId = "ol_tvr_vco1fm_s";
    auto vco1 = makeVco1 (processor);
    for (const auto& [w, h] : {std::pair{1033, 654}, {2066, 1308}, {1200, 760}})
    {
        SCOPED_TRACE (std::to_string (w) + " x " + std::to_string (h));
        layOutForEditor (*vco1, w, h);
        auto& fm = vco1->fmSwitch;
        const auto width = (float)fm.getWidth();
        setPlainValue (fmId, 0.0f);

        drag (fm, {0.0f, -2.0f * width});
        EXPECT_EQ (plainValue (fmId), 0.0f) << "up";
        drag (fm, {0.0f, 2.0f * width});
        EXPECT_EQ (plainValue (fmId), 0.0f) << "down";
        // Less than half the width rounds back to where it was.
        drag (fm, {0.4f * width, 0.0f});
        EXPECT_EQ (plainValue (fmId), 0.0f) << "a short drag";
        drag (fm, {width, 0.0f});
        EXPECT_EQ (plainValue (fmId), 1.0f) << "across";
        drag (fm, {-width, 0.0f});
        EXPECT_EQ (plainValue (fmId), 0.0f) << "back";
    }
}

TEST_F (PanelTest, TheRoutingSwitchStepsThroughItsThreePositionsAcrossItsWidth)
{
    constexpr auto routingId = "ol_tvr_vcf1tof2_s";
    auto vcf1 = makeVcf1 (processor);
    layOutForEditor (*vcf1, 1200, 760);
    auto& routing = vcf1->routingSwitch;
    const auto width = (float)routing.getWidth();
    drag (routing, {0.5f * width, 0.0f});
    EXPECT_EQ (plainValue (routingId), 1.0f);
    drag (routing, {0.5f * width, 0.0f});
    EXPECT_EQ (plainValue (routingId), 2.0f);
    drag (routing, {0.0f, -width});
    EXPECT_EQ (plainValue (routingId), 2.0f);
}
