#include "WidgetSheet.h"

#include "WidgetTestSupport.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/FakeInputState.h"

#include <gtest/gtest.h>

namespace
{
// Pixels of the cell that differ from the bare panel.
int changedPixels (const juce::Image& sheet, juce::Rectangle<int> area, const juce::Image& backdrop)
{
    int changed = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            changed += sheet.getPixelAt (area.getX() + x, area.getY() + y) != backdrop.getPixelAt (x, y) ? 1 : 0;
    return changed;
}
} // namespace

// Every slider and button style in its states, at the design size, at twice
// it and at an odd size, written out for a person to look at
// (widget-sheet-1033x654.png and so on, in the test output folder). Every
// style that draws shows something in every state, the click areas show
// nothing, and the doubled sheet holds the same cells at twice the size.
TEST (WidgetSheet, DrawsEveryStyleInEveryStateAtBothSizes)
{
    ScopedPixelFont pixelFont;
    FakeInputState input;
    std::vector<std::vector<juce::Rectangle<int>>> designAreas;
    const struct
    {
        juce::Point<int> size;
        int scale; // 0: not a whole multiple of the design size
    } sizes[] = {{{1033, 654}, 1}, {{2066, 1308}, 2}, {{1200, 760}, 0}};
    for (const auto& [size, scale] : sizes)
    {
        const auto name = juce::String (size.x) + "x" + juce::String (size.y);
        SCOPED_TRACE (name);
        const WidgetSheet sheet (size);
        const auto file = TestOutput::folder().getChildFile ("widget-sheet-" + name + ".png");
        ASSERT_TRUE (ComponentImage::writePng (sheet.getImage(), file)) << file.getFullPathName();

        size_t r = 0;
        for (const auto& row : sheet.getRows())
        {
            for (size_t c = 0; c < row.cells.size(); ++c)
            {
                const auto& cell = row.cells[c];
                SCOPED_TRACE (row.title + ", " + cell.caption);
                const int changed = changedPixels (sheet.getImage(), cell.area, cell.bare);
                if (cell.drawsSomething)
                    EXPECT_GT (changed, cell.area.getWidth() * cell.area.getHeight() / 20);
                else
                    EXPECT_EQ (changed, 0);
                if (scale != 2)
                    continue;
                ASSERT_LT (r, designAreas.size());
                ASSERT_LT (c, designAreas[r].size());
                // Within a few pixels: sizes truncate (a value box is 19 pixels
                // high at the design size, 39 at twice it).
                EXPECT_NEAR (cell.area.getWidth(), 2 * designAreas[r][c].getWidth(), 3);
                EXPECT_NEAR (cell.area.getHeight(), 2 * designAreas[r][c].getHeight(), 3);
            }
            if (scale == 1)
            {
                designAreas.emplace_back();
                for (const auto& cell : row.cells)
                    designAreas.back().push_back (cell.area);
            }
            ++r;
        }
        EXPECT_EQ (r, 25u + 27u);
    }
}
