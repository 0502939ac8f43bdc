/*
 * Builds module panels through their factories, sizes them as an editor of a given size would, and
 * compares the resulting bounds with numbers kept here. A panel's own pixel rectangle is taken
 * straight from a table, while its children's are computed from canvas rectangles scaled to that
 * panel's pixel size. Children are matched by index, so the lists must follow the order in which
 * the panels add them. Further tests cover truncation, the first LFO's unattached key and the
 * trimmer pictures, which can be read only after a draw.
 */
#include "PanelTestSupport.h"

#include <functional>
#include <vector>

// Where every control of every module panel lands, at the design size, at
// twice it and at an odd size. The canvas rectangles below are written out
// again, from the panel drawings, rather than read from the layout tables,
// so that a wrong number in a table shows here.

namespace
{
// In canvas units and measured from the corner of the whole main panel, not of the module panel.
// Pixel results use PanelLayout::PixelRect instead, which keeps the two units apart.
struct Rect
{
    int x, y, w, h;
};

// Exact integer truncation of (c - origin) x pixels / units: what the
// single-precision map must give.
int scaled (int c, int pixels, int units)
{
    // Multiplying before dividing keeps the fraction: 34 x 309 / 618 gives 17, whereas 34 / 618
    // first would give 0. The product is formed in long long so that it cannot overflow an int.
    return (int)((long long)c * pixels / units);
}

PanelLayout::PixelRect expectedChild (Rect child, Rect panel, int pw, int ph)
{
    // Child bounds are relative to the parent, hence the subtraction. Width and height are
    // truncated on their own, not taken from scaled edges: at 358 pixels the gain knob has x 19
    // and width 72, ending at 91, although its right edge scaled alone would be 92.
    return {scaled (child.x - panel.x, pw, panel.w), scaled (child.y - panel.y, ph, panel.h),
            scaled (child.w, pw, panel.w), scaled (child.h, ph, panel.h)};
}

PanelLayout::PixelRect boundsOf (const juce::Component& c)
{
    return {c.getX(), c.getY(), c.getWidth(), c.getHeight()};
}

std::string show (PanelLayout::PixelRect r)
{
    // Comparing rectangles as text makes a failure print all four numbers.
    return std::to_string (r.x) + ", " + std::to_string (r.y) + ", " + std::to_string (r.w) + ", " +
           std::to_string (r.h);
}

// Each area is both the origin its children are measured from and the key areaIndex looks up.
const Rect oscillatorArea{82, 104, 618, 455};
const Rect filterArea{725, 104, 618, 455};
const Rect envelopeArea{1366, 104, 618, 455};
const Rect noiseArea{82, 583, 618, 455};
const Rect lfoArea{725, 583, 618, 455};

// Clockwise from the lower left, the order in which the oscillator panels add them.
const std::vector<Rect> waveSymbols{{519, 310, 40, 30}, {519, 192, 40, 30}, {637, 192, 40, 30}, {637, 310, 40, 30}};
// For the first two oscillators only. The third has six marks, with an extra one at the start and
// a wider last one, and lists its own.
const std::vector<Rect> rangeMarks{
    {275, 300, 40, 45}, {285, 250, 40, 45}, {320, 223, 37, 35}, {365, 210, 45, 35}, {420, 225, 35, 35}};
const std::vector<Rect> filterTypes{{915, 320, 50, 40}, {945, 225, 50, 40}, {1075, 225, 50, 40}, {1110, 320, 50, 40}};

std::vector<Rect> joined (std::vector<Rect> a, const std::vector<Rect>& b)
{
    // The first list is taken by value, so the shared lists stay unchanged and calls can be
    // nested.
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

struct PanelCase
{
    const char* name;
    // Holds plain factories as well as lambdas that fix an instance number. The caller owns the
    // panel returned.
    std::function<std::unique_ptr<ModulePanel> (PluginProcessor&)> make;
    Rect area;
    // Every child, in the order added (the later above the earlier).
    std::vector<Rect> children;
};

std::vector<PanelCase> panelCases()
{
    const Rect gain{116, 201, 125, 170}, range{316, 243, 147, 147}, tune{118, 383, 125, 170}, width{465, 230, 76, 100},
        wave{538, 201, 125, 170}, toF1{294, 455, 88, 48}, toF2{388, 455, 88, 48};
    const Rect type{963, 243, 147, 147}, freq{763, 201, 125, 170}, res{763, 383, 125, 170},
        keyboard{1249, 454, 76, 100}, env{1164, 454, 76, 100}, pan{1183, 201, 125, 170};
    // Shared by both LFOs. The second adds its mono key as an eleventh child; the first keeps that
    // key out of its children.
    const std::vector<Rect> lfoChildren{{765, 681, 125, 170},
                                        {961, 768, 147, 147},
                                        {1181, 681, 125, 170},
                                        {1181, 863, 125, 170},
                                        {764, 905, 54, 54},
                                        {764, 961, 54, 54},
                                        // The shape areas, added from value 3 down to 0.
                                        {1110, 850, 50, 40},
                                        {1075, 750, 50, 40},
                                        {945, 750, 50, 40},
                                        {915, 850, 50, 40}};
    // Moving an entry within a row breaks the match by index even when every rectangle is right.
    // The first row comes to 9 + 4 + 5 = 18 children.
    return {
        {"VCO1", makeVco1, oscillatorArea,
         joined (joined ({gain, range, tune, width, wave, {501, 454, 110, 90}, {611, 454, 76, 100}, toF1, toF2},
                         waveSymbols),
                 rangeMarks)},
        {"VCO2", makeVco2, oscillatorArea,
         joined (joined ({gain,
                          range,
                          tune,
                          width,
                          wave,
                          toF1,
                          toF2,
                          {605, 377, 54, 54},
                          {605, 433, 54, 54},
                          {605, 489, 54, 54}},
                         waveSymbols),
                 rangeMarks)},
        {"VCO3", makeVco3, oscillatorArea,
         joined (joined ({gain, range, tune, wave, toF1, toF2, {605, 441, 54, 54}}, waveSymbols),
                 {{285, 350, 40, 45},
                  {275, 300, 40, 45},
                  {285, 250, 40, 45},
                  {320, 223, 37, 35},
                  {365, 210, 45, 35},
                  {420, 225, 50, 35}})},
        {"VCF1", makeVcf1, filterArea,
         joined ({type, freq, res, keyboard, env, {979, 454, 110, 90}, pan}, filterTypes)},
        {"VCF2", makeVcf2, filterArea, joined ({type, freq, res, keyboard, env, pan}, filterTypes)},
        {"EG2",
         [] (PluginProcessor& p) { return makeEnvelope (p, 2); },
         envelopeArea,
         {{1396, 175, 141, 398}, {1537, 175, 141, 398}, {1678, 175, 141, 398}, {1819, 175, 141, 398}}},
        {"Noise",
         makeNoise,
         noiseArea,
         {{116, 681, 125, 170},
          {116, 863, 125, 170},
          {316, 768, 147, 147},
          {538, 681, 125, 170},
          {536, 863, 125, 170},
          {261, 680, 76, 80},
          {261, 944, 76, 80},
          {265, 850, 50, 40},
          {300, 747, 50, 37},
          {420, 745, 70, 40},
          {460, 850, 60, 40}}},
        {"LFO1", [] (PluginProcessor& p) { return makeLfo (p, 1); }, lfoArea, lfoChildren},
        {"LFO2", [] (PluginProcessor& p) { return makeLfo (p, 2); }, lfoArea,
         joined (lfoChildren, {{988, 965, 96, 48}})},
    };
}

struct EditorSize
{
    int width, height;
    // The panel's pixel rectangle in the main panel of that size, one per
    // area: oscillators, filters, envelopes, noise, LFOs.
    PanelLayout::PixelRect areas[5];
};

// The middle entry equals the canvas, so nothing is rounded there. In the last one the axes scale
// separately: 618 x 1200 / 2066 = 358.95 gives 358, and 455 x 760 / 1308 = 264.37 gives 264.
const EditorSize editorSizes[] = {
    {1033,
     654,
     {{41, 52, 309, 227}, {362, 52, 309, 227}, {683, 52, 309, 227}, {41, 291, 309, 227}, {362, 291, 309, 227}}},
    {2066,
     1308,
     {{82, 104, 618, 455}, {725, 104, 618, 455}, {1366, 104, 618, 455}, {82, 583, 618, 455}, {725, 583, 618, 455}}},
    {1200,
     760,
     {{47, 60, 358, 264}, {421, 60, 358, 264}, {793, 60, 358, 264}, {47, 338, 358, 264}, {421, 338, 358, 264}}},
};

int areaIndex (Rect area)
{
    // Must keep the order of EditorSize::areas. Comparing x and y is enough because no two areas
    // share a corner.
    const Rect all[] = {oscillatorArea, filterArea, envelopeArea, noiseArea, lfoArea};
    for (int i = 0; i < 5; ++i)
        if (all[i].x == area.x && all[i].y == area.y)
            return i;
    // Not a valid index into areas, so a new area has to be added to the list above and to each
    // editor size.
    return -1;
}
} // namespace

TEST_F (PanelTest, EveryControlLandsOnItsCanvasRectangleAtEachEditorSize)
{
    for (const auto& panelCase : panelCases())
    {
        // One panel goes through all the sizes in turn, so bounds left over from the previous size
        // would show as well.
        auto panel = panelCase.make (processor);
        // Stops the test on a mismatch, since the loop below would otherwise ask for children that
        // do not exist.
        ASSERT_EQ (panel->getNumChildComponents(), (int)panelCase.children.size()) << panelCase.name;
        for (const auto& size : editorSizes)
        {
            SCOPED_TRACE (std::string (panelCase.name) + " at " + std::to_string (size.width) + " x " +
                          std::to_string (size.height));
            layOutForEditor (*panel, size.width, size.height);
            const auto expectedPanel = size.areas[areaIndex (panelCase.area)];
            // Fatal too, because the children's expected bounds are scaled from this size.
            ASSERT_EQ (show (boundsOf (*panel)), show (expectedPanel));
            for (size_t i = 0; i < panelCase.children.size(); ++i)
            {
                const auto expected =
                    expectedChild (panelCase.children[i], panelCase.area, expectedPanel.w, expectedPanel.h);
                EXPECT_EQ (show (boundsOf (*panel->getChildComponent ((int)i))), show (expected)) << "child " << i;
            }
        }
    }
}

// A few rectangles worked out by hand, where truncation decides.
TEST_F (PanelTest, ControlRectanglesTruncateTowardZero)
{
    auto vco1 = makeVco1 (processor);
    vco1->setSize (309, 227);
    // Truncated from 17, 48.39, 62.5 and 84.81; rounding to nearest would give 63 and 85 for the
    // size.
    EXPECT_EQ (show (boundsOf (vco1->gainKnob)), show ({17, 48, 62, 84}));
    // 358 x 264 (the 1200 x 760 editor): 34 x 358 / 618 = 19.70, 97 x 264 / 455 = 56.28.
    vco1->setSize (358, 264);
    EXPECT_EQ (show (boundsOf (vco1->gainKnob)), show ({19, 56, 72, 98}));
    // From canvas {501, 454, 110, 90}: 419 x 358 / 618 = 242.72 and 350 x 264 / 455 = 203.08.
    EXPECT_EQ (show (boundsOf (vco1->fmSwitch)), show ({242, 203, 63, 52}));
}

TEST_F (PanelTest, TheFirstLfoPlacesItsMonoKeyWithoutShowingIt)
{
    auto lfo1 = makeLfo (processor, 1);
    layOutForEditor (*lfo1, 2066, 1308);
    // At this editor size a canvas unit is one pixel, so subtracting the LFO area's corner is all
    // that is needed.
    EXPECT_EQ (show (boundsOf (lfo1->monoButton)), show ({988 - 725, 965 - 583, 96, 48}));
    EXPECT_EQ (lfo1->monoButton.getParentComponent(), nullptr);
    EXPECT_TRUE (lfo1->monoButton.getName().isEmpty());

    auto lfo2 = makeLfo (processor, 2);
    EXPECT_EQ (lfo2->monoButton.getParentComponent(), lfo2.get());
    EXPECT_TRUE (lfo2->monoButton.isVisible());
}

// The trimmers draw their square picture 51 canvas units wide, a quarter of
// that in from the slider's left edge, at its top, at any panel size.
TEST_F (PanelTest, TrimmersDrawASquarePictureOfTheirOwnWidth)
{
    auto vco1 = makeVco1 (processor);
    auto vcf1 = makeVcf1 (processor);
    auto noise = makeNoise (processor);
    // Raw pointers into the three panels above, which must outlive this table.
    const std::pair<ModulePanel*, LAFs::SliderLAF*> trimmers[] = {
        {vco1.get(), &vco1->widthLAF}, {vco1.get(), &vco1->fmAmountLAF},     {vcf1.get(), &vcf1->keyboardLAF},
        {vcf1.get(), &vcf1->envLAF},   {noise.get(), &noise->lowPassResLAF}, {noise.get(), &noise->highPassResLAF},
    };
    for (const auto& size : editorSizes)
        for (const auto& [panel, look] : trimmers)
        {
            SCOPED_TRACE (std::to_string (size.width) + " x " + std::to_string (size.height));
            layOutForEditor (*panel, size.width, size.height);
            panel->createComponentSnapshot (panel->getLocalBounds()); // draws, so the looks bind
            // 618 is the canvas width of all the areas used here. The height is checked against
            // the same value, since the vertical scale differs slightly: a 358 pixel panel gives
            // 29.54 both ways.
            const auto width = 51.0f * (float)panel->getWidth() / 618.0f;
            // Read after the snapshot, once the look has been bound by drawing.
            const auto area = look->getPictureArea();
            EXPECT_NEAR (area.getWidth(), width, 1e-3f);
            EXPECT_NEAR (area.getHeight(), width, 1e-3f);
            EXPECT_NEAR (area.getX(), 0.25f * width, 1e-3f);
            EXPECT_EQ (area.getY(), 0.0f);
        }
}
