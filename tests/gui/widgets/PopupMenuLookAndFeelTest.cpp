#include "gui/widgets/PopupMenuLookAndFeel.h"

#include "WidgetTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

// The menu look: item sizes from the menu font, and the small sub-menu arrow.

namespace
{
// The rows of drawn pixels in the right `width` columns of `image`: the
// arrow's vertical extent when nothing else is drawn there.
juce::Range<int> drawnRows (const juce::Image& image, int width)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = image.getWidth() - width; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x40)
            {
                if (top < 0)
                    top = y;
                bottom = y + 1;
            }
    return top < 0 ? juce::Range<int>() : juce::Range<int> (top, bottom);
}

// An item with a sub-menu and no text, drawn by `look` on a clear image.
juce::Image subMenuItem (juce::LookAndFeel& look, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    const juce::Colour ink (0xffffffff);
    look.drawPopupMenuItem (g, area, false, true, false, false, true, {}, {}, nullptr, &ink);
    return image;
}

// The framework's menu look with the same font as ours.
struct FrameworkLook : juce::LookAndFeel_V4
{
    explicit FrameworkLook (float height) : fontHeight (height) {}
    juce::Font getPopupMenuFont() override { return juce::Font (fontHeight); }
    float fontHeight;
};
} // namespace

// What the menu asks of an item: a separator is always 50 x 8; an item is
// at least 0.6 of the font high (the menu's standard height wins when
// larger) and its width grows from 30 pixels with the text and the font.
TEST (PopupMenuLookAndFeel, MeasuresItemsFromTheMenuFont)
{
    ScopedPixelFont pixelFont;
    const juce::String text ("Save preset as...");
    // The text in the framework's default font, measured here on its own.
    const double textWidth = juce::Font().getStringWidthFloat (text);
    const struct
    {
        const char* what;
        juce::String text;
        bool separator;
        float fontHeight;
        int standardHeight;
        double width; // expected, within a pixel
        int height;
    } cases[] = {
        {"separator", text, true, 18.0f, 24, 50, 8},
        {"separator with a large font", text, true, 60.0f, 0, 50, 8},
        {"item of a 654-pixel editor", text, false, 32.7f, 0, std::ceil (32.7 * textWidth * 0.035 + 30), 20},
        {"the menu's standard height is taller", text, false, 32.7f, 24, std::ceil (32.7 * textWidth * 0.035 + 30), 24},
        {"the standard height is lower", text, false, 32.7f, 19, std::ceil (32.7 * textWidth * 0.035 + 30), 20},
        {"default font", text, false, 18.0f, 0, std::ceil (18.0 * textWidth * 0.035 + 30), 11},
        {"empty text", {}, false, 18.0f, 0, 30, 11},
        {"empty text, large font", {}, false, 65.4f, 0, 30, 40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PopupMenuLookAndFeel look;
        look.menuFontHeight = c.fontHeight;
        int width = -1, height = -1;
        look.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, width, height);
        EXPECT_NEAR (width, c.width, 1.0);
        EXPECT_EQ (height, c.height);
    }
}

// The menu font is the default typeface at the height the editor sets.
TEST (PopupMenuLookAndFeel, FontFollowsTheHeightTheEditorSets)
{
    ScopedPixelFont pixelFont;
    PopupMenuLookAndFeel look;
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 18.0f);
    look.menuFontHeight = 32.7f;
    const auto font = look.getPopupMenuFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 32.7f);
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Unifont");
}

// The sub-menu arrow is 0.27 of the font's ascent high, less than half of
// the framework's arrow for the same font, at the item's right end and
// centred on it.
TEST (PopupMenuLookAndFeel, SubMenuArrowIsSmall)
{
    ScopedPixelFont pixelFont;
    for (const float fontHeight : {18.0f, 32.7f, 65.4f})
    {
        SCOPED_TRACE (fontHeight);
        PopupMenuLookAndFeel look;
        look.menuFontHeight = fontHeight;
        FrameworkLook framework (fontHeight);
        const juce::Rectangle<int> area (0, 0, 240, (int)(fontHeight * 1.6f));
        const float ascent = look.getPopupMenuFont().getAscent();
        EXPECT_NEAR (look.getSubMenuArrowHeight(), 0.27f * ascent, 1.0e-4f);

        const auto ours = drawnRows (subMenuItem (look, area), 200);
        const auto theirs = drawnRows (subMenuItem (framework, area), 200);
        ASSERT_FALSE (ours.isEmpty()) << "no arrow drawn";
        ASSERT_FALSE (theirs.isEmpty());
        // The stroke adds about its width to the drawn height.
        EXPECT_NEAR (ours.getLength(), 0.27f * ascent + 2.0f, 2.0f);
        // Without the stroke, less than half of theirs.
        EXPECT_LT (ours.getLength() - 2.0f, 0.5f * (float)(theirs.getLength() - 1));
        EXPECT_NEAR ((ours.getStart() + ours.getEnd()) * 0.5f, area.getCentreY(), 1.5f);
    }
}

// Everything else is the framework's item: the highlight fills the item.
TEST (PopupMenuLookAndFeel, HighlightedItemIsTheFrameworksFill)
{
    ScopedPixelFont pixelFont;
    PopupMenuLookAndFeel look;
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, image.getBounds(), false, true, true, false, false, "Init", {}, nullptr, nullptr);
    }
    const auto fill = look.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    EXPECT_EQ (image.getPixelAt (190, 2), fill);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "inset by a pixel";
}
