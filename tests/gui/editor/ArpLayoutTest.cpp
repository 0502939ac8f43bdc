#include "ArpTestSupport.h"

#include <string>
#include <vector>

// Where the arpeggiator's controls and its step display land, at the design
// size, at twice it and at an odd size. The canvas rectangles are written out
// again from the panel drawing rather than read from the layout table, so
// that a wrong number in the table shows here.

namespace
{
struct Rect
{
    int x, y, w, h;
};

const Rect panelArea{84, 1063, 776, 196};

// Every child in the order added (the later above the earlier).
const std::vector<std::pair<const char*, Rect>> children{
    {"on", {215, 1075, 57, 57}},
    {"sync", {254, 1185, 54, 54}},
    {"mode switch", {122, 1187, 110, 90}},
    {"rate", {321, 1090, 99, 150}},
    {"last step", {474, 1098, 360, 34}},
    {"step 1", {474, 1132, 72, 66}},
    {"step 2", {546, 1132, 72, 66}},
    {"step 3", {618, 1132, 72, 66}},
    {"step 4", {690, 1132, 72, 66}},
    {"step 5", {762, 1132, 72, 66}},
    {"mode zone UP", {113, 1158, 35, 32}},
    {"mode zone UP/DN", {147, 1158, 65, 32}},
    {"mode zone DOWN", {210, 1158, 35, 32}},
    {"key hold", {434, 1132, 40, 100}},
};

// Exact integer truncation of c x pixels / units: what the single-precision
// map must give.
int scaled (int c, int pixels, int units)
{
    return (int)((long long)c * pixels / units);
}

std::string show (PanelLayout::PixelRect r)
{
    return std::to_string (r.x) + ", " + std::to_string (r.y) + ", " + std::to_string (r.w) + ", " +
           std::to_string (r.h);
}

std::string boundsOf (const juce::Component& c)
{
    return show ({c.getX(), c.getY(), c.getWidth(), c.getHeight()});
}

// The panel's and the display's pixel rectangles in a main panel of each
// size, worked out by hand: c x 0.5 x W / 1033 across, c x 0.5 x H / 654 down.
const struct
{
    int width, height;
    PanelLayout::PixelRect panel, display;
} editorSizes[] = {
    {1033, 654, {42, 531, 388, 98}, {237, 599, 180, 17}},
    {2066, 1308, {84, 1063, 776, 196}, {474, 1198, 360, 34}},
    {1200, 760, {48, 617, 450, 113}, {275, 696, 209, 19}},
};
} // namespace

TEST_F (PanelTest, EveryArpeggiatorControlLandsOnItsCanvasRectangleAtEachEditorSize)
{
    auto panel = makeArp (processor);
    auto display = makeArpDisplay (processor);
    ASSERT_EQ (panel->getNumChildComponents(), (int)children.size());
    for (const auto& size : editorSizes)
    {
        SCOPED_TRACE (std::to_string (size.width) + " x " + std::to_string (size.height));
        layOutForEditor (*panel, size.width, size.height);
        layOutForEditor (*display, size.width, size.height);
        ASSERT_EQ (boundsOf (*panel), show (size.panel));
        EXPECT_EQ (boundsOf (*display), show (size.display));
        const int pw = size.panel.w, ph = size.panel.h;
        for (size_t i = 0; i < children.size(); ++i)
        {
            const auto& [name, c] = children[i];
            const PanelLayout::PixelRect expected{scaled (c.x - panelArea.x, pw, panelArea.w),
                                                  scaled (c.y - panelArea.y, ph, panelArea.h),
                                                  scaled (c.w, pw, panelArea.w), scaled (c.h, ph, panelArea.h)};
            EXPECT_EQ (boundsOf (*panel->getChildComponent ((int)i)), show (expected)) << name;
        }
    }
}

// The lamps sit one under each step key: at the design size each is a
// 72 x 34 half-picture drawn at 36 x 17.
TEST_F (PanelTest, TheStepLampsLieUnderTheStepKeys)
{
    auto display = makeArpDisplay (processor);
    auto panel = makeArp (processor);
    for (const auto& size : editorSizes)
    {
        SCOPED_TRACE (std::to_string (size.width) + " x " + std::to_string (size.height));
        layOutForEditor (*display, size.width, size.height);
        layOutForEditor (*panel, size.width, size.height);
        for (int i = 0; i < ARP_Display::numLamps; ++i)
        {
            const auto lamp = display->lampArea (i);
            const auto key = panel->stepSwitches[(size_t)i].getBounds() + panel->getPosition();
            // Within a few pixels of the key's edges: the main panel places
            // the display and the panel places the keys, each truncating, and
            // at an odd size the lamps' exact fifths drift from the keys'
            // truncated widths.
            EXPECT_NEAR (lamp.getX() + (float)display->getX(), (float)key.getX(), 3.0f) << "lamp " << i;
            EXPECT_NEAR (lamp.getRight() + (float)display->getX(), (float)key.getRight(), 3.0f) << "lamp " << i;
            EXPECT_NEAR ((float)display->getY(), (float)key.getBottom(), 3.0f) << "lamp " << i;
        }
    }

    layOutForEditor (*display, 1033, 654);
    for (int i = 0; i < ARP_Display::numLamps; ++i)
    {
        EXPECT_EQ (display->lampArea (i), juce::Rectangle<float> (36.0f * (float)i, 0.0f, 36.0f, 17.0f));
        const auto& picture = display->ledImages[(size_t)i];
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 72);
        EXPECT_EQ (picture.getHeight(), 68);
    }
}

// Where the mode zones overlap each other or the mode switch, the one added
// later takes the click.
TEST_F (PanelTest, TheModeZonesLieAboveTheirNeighboursAndTheSwitch)
{
    auto panel = makeArp (processor);
    layOutForEditor (*panel, 2066, 1308);
    panel->setVisible (true);
    const struct
    {
        const char* where;
        juce::Point<int> canvasPoint;
        juce::Component* expected;
    } cases[] = {
        {"UP alone", {120, 1170}, &panel->modeButtons[0]},
        {"UP under UP/DN", {147, 1170}, &panel->modeButtons[1]},
        {"UP/DN under DOWN", {211, 1170}, &panel->modeButtons[2]},
        {"UP/DN over the switch", {180, 1188}, &panel->modeButtons[1]},
        {"the switch below the zones", {180, 1200}, &panel->modeSwitch},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        const auto at = c.canvasPoint - juce::Point<int> (84, 1063);
        EXPECT_EQ (panel->getComponentAt (at), c.expected);
    }
}
