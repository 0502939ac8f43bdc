/*
 * Opens the panel through the MainPanelTest fixture at chosen sizes and compares each listed
 * child's bounds with canvas coordinates scaled to that size. children() pairs a canvas rectangle
 * with a function that finds the child in a given panel, and expected() turns the rectangle into
 * pixels. The matrix tests click the toggle and call the timer callback by hand, so they count
 * animation steps without waiting for real time. The expanded flag lives in the processor, which
 * outlasts a panel, so a reopened editor can be checked against it.
 */
#include "MainPanelTestSupport.h"

#include <functional>
#include <string>
#include <vector>

// Where every child of the main panel lands, and how the matrix panel moves
// between its two sizes. The canvas rectangles are written out again from the
// panel drawing rather than read from MainPanelLayout, so that a wrong number
// in the table shows here.

namespace
{
// A rectangle in canvas units, on a canvas 2066 wide and 1308 high; PixelRect holds the scaled
// result.
struct Rect
{
    int x, y, w, h;
};

// Exact truncation of c x W / 2066 (and c x H / 1308): what the
// single-precision map must give.
PanelLayout::PixelRect expected (Rect c, int width, int height)
{
    // Multiplies before dividing, so only the final quotient is cut: 82 at width 1200 gives 98400
    // / 2066 = 47.6, hence 47.
    const auto across = [width] (int v) { return (int)((long long)v * width / 2066); };
    const auto down = [height] (int v) { return (int)((long long)v * height / 1308); };
    // Width and height are scaled by themselves, not taken as the difference of two scaled edges,
    // so a right or bottom edge can land a pixel short of its own scaled place.
    return {across (c.x), down (c.y), across (c.w), down (c.h)};
}

PanelLayout::PixelRect boundsOf (const juce::Component& c)
{
    return {c.getX(), c.getY(), c.getWidth(), c.getHeight()};
}

std::string show (PanelLayout::PixelRect r)
{
    return std::to_string (r.x) + ", " + std::to_string (r.y) + ", " + std::to_string (r.w) + ", " +
           std::to_string (r.h);
}

struct Child
{
    const char* name;
    // Takes the panel as an argument, so the table holds no reference into a panel that open() may
    // since have replaced.
    std::function<juce::Component&(PluginGUI&)> of;
    Rect canvas;
};

// Children that share a place, such as the three oscillator panels, each have a row, because
// hidden ones must be laid out too. The matrix row holds only while the matrix is collapsed.
std::vector<Child> children()
{
    std::vector<Child> c{
        {"oscillator 1", [] (PluginGUI& g) -> juce::Component& { return g.vco1Panel; }, {82, 104, 618, 455}},
        {"oscillator 2", [] (PluginGUI& g) -> juce::Component& { return g.vco2Panel; }, {82, 104, 618, 455}},
        {"oscillator 3", [] (PluginGUI& g) -> juce::Component& { return g.vco3Panel; }, {82, 104, 618, 455}},
        {"filter 1", [] (PluginGUI& g) -> juce::Component& { return g.vcf1Panel; }, {725, 104, 618, 455}},
        {"filter 2", [] (PluginGUI& g) -> juce::Component& { return g.vcf2Panel; }, {725, 104, 618, 455}},
        {"noise", [] (PluginGUI& g) -> juce::Component& { return g.noisePanel; }, {82, 583, 618, 455}},
        {"arpeggiator", [] (PluginGUI& g) -> juce::Component& { return g.arpPanel; }, {84, 1063, 776, 196}},
        {"step display", [] (PluginGUI& g) -> juce::Component& { return g.arpDisplay; }, {474, 1198, 360, 34}},
        {"preset browser", [] (PluginGUI& g) -> juce::Component& { return g.presetManager; }, {516, 28, 1033, 654}},
        {"output", [] (PluginGUI& g) -> juce::Component& { return g.outputKnob; }, {915, 1090, 99, 150}},
        {"playing mode", [] (PluginGUI& g) -> juce::Component& { return g.playingModeSwitch; }, {1675, 1041, 110, 90}},
        {"bend range", [] (PluginGUI& g) -> juce::Component& { return g.pitchBendRangeKnob; }, {1685, 1161, 99, 150}},
        {"glide", [] (PluginGUI& g) -> juce::Component& { return g.glideSwitch; }, {1858, 1041, 110, 90}},
        {"glide curve", [] (PluginGUI& g) -> juce::Component& { return g.glideCurveSwitch; }, {1858, 920, 110, 90}},
        {"glide time", [] (PluginGUI& g) -> juce::Component& { return g.glideTimeKnob; }, {1869, 1161, 99, 150}},
        {"unison", [] (PluginGUI& g) -> juce::Component& { return g.unisonButton; }, {1532, 1042, 102, 50}},
        {"oscillator selector", [] (PluginGUI& g) -> juce::Component& { return g.vcoSelector; }, {211, 115, 252, 57}},
        {"filter selector", [] (PluginGUI& g) -> juce::Component& { return g.vcfSelector; }, {853, 111, 144, 66}},
        {"envelope selector", [] (PluginGUI& g) -> juce::Component& { return g.egSelector; }, {1480, 111, 216, 66}},
        {"LFO selector", [] (PluginGUI& g) -> juce::Component& { return g.lfoSelector; }, {853, 590, 144, 66}},
        {"master tune", [] (PluginGUI& g) -> juce::Component& { return g.masterTuneKnob; }, {1534, 1161, 99, 150}},
        {"plate lamp", [] (PluginGUI& g) -> juce::Component& { return g.plateLamp; }, {1349, 1122, 112, 28}},
        {"plate", [] (PluginGUI& g) -> juce::Component& { return g.plateKnob; }, {1341, 1161, 99, 150}},
        {"matrix toggle", [] (PluginGUI& g) -> juce::Component& { return g.matrixToggle; }, {1865, 590, 115, 110}},
        {"matrix, collapsed", [] (PluginGUI& g) -> juce::Component& { return g.modMatrix; }, {1365, 585, 502, 590}},
        {"oscillator picture", [] (PluginGUI& g) -> juce::Component& { return g.vcoScope; }, {499, 118, 187, 49}},
        {"filter 1 response", [] (PluginGUI& g) -> juce::Component& { return g.vcf1Response; }, {1145, 118, 187, 49}},
        {"filter 2 response", [] (PluginGUI& g) -> juce::Component& { return g.vcf2Response; }, {1145, 112, 187, 49}},
        {"envelope picture", [] (PluginGUI& g) -> juce::Component& { return g.envelopeScope; }, {1785, 120, 187, 49}},
        {"noise picture", [] (PluginGUI& g) -> juce::Component& { return g.noiseScope; }, {499, 598, 187, 49}},
        {"LFO picture", [] (PluginGUI& g) -> juce::Component& { return g.lfoScope; }, {1145, 598, 187, 49}},
        {"A/B switch", [] (PluginGUI& g) -> juce::Component& { return g.abSwitch; }, {599, 28, 78, 52}},
        {"A/B copy", [] (PluginGUI& g) -> juce::Component& { return g.abCopyButton; }, {1392, 27, 72, 52}},
        {"panic", [] (PluginGUI& g) -> juce::Component& { return g.panicButton; }, {75, 13, 45, 45}},
        {"oversampling", [] (PluginGUI& g) -> juce::Component& { return g.oversamplingButton; }, {1214, 1217, 58, 56}},
        {"lamp 1", [] (PluginGUI& g) -> juce::Component& { return g.vcoLamps[0]; }, {283, 116, 19, 55}},
        {"lamp 2", [] (PluginGUI& g) -> juce::Component& { return g.vcoLamps[1]; }, {367, 116, 19, 55}},
        {"lamp 3", [] (PluginGUI& g) -> juce::Component& { return g.vcoLamps[2]; }, {451, 116, 19, 55}},
    };
    // The index is captured by value: the functions run after this loop has ended, when a
    // reference to i would dangle.
    for (size_t i = 0; i < 3; ++i)
        c.push_back (
            {"envelope", [i] (PluginGUI& g) -> juce::Component& { return g.egPanels[i]; }, {1366, 104, 618, 455}});
    for (size_t i = 0; i < 2; ++i)
        c.push_back ({"LFO", [i] (PluginGUI& g) -> juce::Component& { return g.lfoPanels[i]; }, {725, 583, 618, 455}});
    return c;
}

const std::vector<std::pair<int, int>> sizes{{1033, 654}, {2066, 1308}, {1200, 760}};
} // namespace

TEST_F (MainPanelTest, EveryChildLandsOnItsCanvasRectangle)
{
    auto& g = open();
    EXPECT_EQ (g.getName(), "PGUI");
    for (auto [w, h] : sizes)
    {
        // The first size is the one open() already set, so that pass checks the layout as opening
        // left it; the later ones check a resize.
        g.setSize (w, h);
        for (const auto& c : children())
        {
            const auto want = expected (c.canvas, w, h);
            const auto got = boundsOf (c.of (g));
            EXPECT_EQ (got, want) << c.name << " at " << w << " x " << h << ": " << show (got) << " instead of "
                                  << show (want);
        }
    }
    // Two anchors worked out by hand.
    g.setSize (1033, 654);
    // Literal numbers also guard expected() itself. Canvas 75, 13, 45, 45 halves to 37.5, 6.5,
    // 22.5, 22.5, and each is cut separately: the right edge is 59, although canvas edge 120
    // halves to 60.
    EXPECT_EQ (boundsOf (g.panicButton), (PanelLayout::PixelRect{37, 6, 22, 22}));
    EXPECT_EQ (boundsOf (g.outputKnob), (PanelLayout::PixelRect{457, 545, 49, 75}));
}

TEST_F (MainPanelTest, FlipSwitchesSweepByTheirWidth)
{
    auto& g = open (1200, 760);
    for (juce::Slider* s : {&g.playingModeSwitch, &g.glideSwitch, &g.glideCurveSwitch})
    {
        // The sensitivity is the drag length in pixels for the full range, so it has to follow the
        // laid-out width: 110 canvas units at width 1200 are 63 pixels.
        EXPECT_EQ (s->getMouseDragSensitivity(), s->getWidth()) << s->getName();
        EXPECT_EQ (s->getSliderStyle(), juce::Slider::RotaryHorizontalDrag) << s->getName();
    }
    EXPECT_EQ (g.outputKnob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
}

// From collapsed (682, 292, 251, 295) at 1033 x 654 the panel eases 35 % of
// the way per tick towards (605, 264.5, 325.5, 385); the height, 90 pixels
// away, is the last within a pixel, after 11 ticks (90 x 0.65^11 < 1).
TEST_F (MainPanelTest, MatrixPanelAnimatesToItsExpandedRectangleAndStops)
{
    auto& g = open();
    ASSERT_EQ (boundsOf (g.modMatrix), (PanelLayout::PixelRect{682, 292, 251, 295}));

    click (g.matrixToggle);
    ASSERT_TRUE (g.matrixToggle.getToggleState());
    // The processor's flag changes with the click, not when the movement ends.
    EXPECT_TRUE (processor.matrixExpanded.load());
    ASSERT_TRUE (g.isTimerRunning (PluginGUI::matrixMoveTimer));

    int ticks = 0;
    std::vector<int> heights;
    // The limit of 100 makes an animation that never stops fail the count below instead of hanging
    // the test.
    while (g.isTimerRunning (PluginGUI::matrixMoveTimer) && ticks < 100)
    {
        tick (PluginGUI::matrixMoveTimer);
        heights.push_back (g.modMatrix.getHeight());
        ++ticks;
    }
    EXPECT_EQ (ticks, 11);
    // Easing alone would leave the height near 384.2 after 11 ticks, so 385 shows that the last
    // tick puts the panel exactly on its target. The halves in 264.5 and 325.5 are cut.
    EXPECT_EQ (boundsOf (g.modMatrix), (PanelLayout::PixelRect{605, 264, 325, 385}));
    // Equal neighbours are allowed because late steps are under a pixel: ticks 9 and 10 reach
    // about 383.1 and 383.8, both shown as 383.
    for (size_t i = 1; i < heights.size(); ++i)
        EXPECT_GE (heights[i], heights[i - 1]) << "the panel grows steadily";
    // The exact value is 326.5, cut to 326.
    EXPECT_EQ (heights.front(), 326) << "first tick: 295 + 0.35 x 90";
}

TEST_F (MainPanelTest, MatrixClickMidwayReversesFromWhereThePanelIsAndLayoutEndsTheAnimation)
{
    auto& g = open();
    click (g.matrixToggle);
    // Three ticks leave 90 x 0.65^3, about 24.7 pixels, to go, so the height is about 360 and
    // clear of both ends.
    tick (PluginGUI::matrixMoveTimer, 3);
    const auto midway = boundsOf (g.modMatrix);
    ASSERT_GT (midway.h, 295);
    ASSERT_LT (midway.h, 385);

    click (g.matrixToggle); // back to collapsed, from here
    EXPECT_FALSE (processor.matrixExpanded.load());
    tick (PluginGUI::matrixMoveTimer);
    // One tick back takes off 0.35 x 65.3 and gives about 337. A jump straight to the collapsed
    // height would fail the next check.
    EXPECT_LT (g.modMatrix.getHeight(), midway.h);
    EXPECT_GT (g.modMatrix.getHeight(), 295);

    // A resize during the animation puts the panel at its rest place at once.
    g.setSize (2066, 1308);
    // The layout must stop the timer as well as place the panel, or a later tick could move it off
    // its rest place. At this size canvas units equal pixels.
    EXPECT_FALSE (g.isTimerRunning (PluginGUI::matrixMoveTimer));
    EXPECT_EQ (boundsOf (g.modMatrix), (PanelLayout::PixelRect{1365, 585, 502, 590}));
}

TEST_F (MainPanelTest, EditorOpenedAfterTheMatrixWasLeftExpandedStartsExpanded)
{
    open();
    // Reached through gui because reopen() destroys this panel, which would leave a reference to
    // it dangling.
    click (gui->matrixToggle);
    auto& g = reopen (2066, 1308);
    EXPECT_TRUE (g.matrixToggle.getToggleState());
    // The expanded place comes from the first layout, with no movement from the collapsed one.
    EXPECT_FALSE (g.isTimerRunning (PluginGUI::matrixMoveTimer));
    EXPECT_EQ (boundsOf (g.modMatrix), (PanelLayout::PixelRect{1210, 529, 651, 770}));
}

TEST_F (MainPanelTest, SaveSizeStoresTheSizeAsExtraEntries)
{
    auto& g = open (1200, 760);
    g.saveSizeToState();
    // The type is checked separately because the int casts below would also accept a number stored
    // as text or as a double.
    EXPECT_TRUE (processor.getExtraProperty ("ol_tvr_width", "EXTRA").isInt());
    EXPECT_EQ ((int)processor.getExtraProperty ("ol_tvr_width", "EXTRA"), 1200);
    EXPECT_EQ ((int)processor.getExtraProperty ("ol_tvr_height", "EXTRA"), 760);
}
