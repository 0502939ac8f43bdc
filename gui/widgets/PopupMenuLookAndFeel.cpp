#include "gui/widgets/PopupMenuLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int separatorWidth = 50;
constexpr int separatorHeight = 8;
// An item is at least this much of the font's height tall.
constexpr double itemHeightOfFont = 0.6;
// Width: the text's width (measured in the framework's default font) scaled
// by the menu font's height, plus room for the tick and the arrow.
constexpr double widthPerTextAndFontPixel = 0.035;
constexpr double widthMargin = 30.0;
// Of the font's ascent; the framework's arrow is 0.6.
constexpr float arrowOfAscent = 0.27f;
constexpr float arrowWidthOfHeight = 0.6f;
constexpr float arrowStroke = 2.0f;
// The framework's item proportions, kept: the font fits 1.3 times into the
// item, the shortcut is three quarters of the font.
constexpr float itemHeightPerFont = 1.3f;
constexpr float shortcutOfFont = 0.75f;
constexpr float shortcutScale = 0.95f;
constexpr int textGapBeforeArrow = 3;
constexpr float separatorAlpha = 0.3f;
constexpr float inactiveTextAlpha = 0.5f;
} // namespace

juce::Font PopupMenuLookAndFeel::getPopupMenuFont()
{
    return juce::Font (menuFontHeight, juce::Font::plain);
}

float PopupMenuLookAndFeel::getSubMenuArrowHeight()
{
    return arrowOfAscent * getPopupMenuFont().getAscent();
}

void PopupMenuLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = separatorWidth;
        idealHeight = separatorHeight;
        return;
    }
    const double fontHeight = getPopupMenuFont().getHeight();
    juce::TextLayout layout;
    layout.createLayout (juce::AttributedString (text), std::numeric_limits<float>::max());
    const double textWidth = layout.getWidth();
    idealHeight = juce::jmax ((int)std::ceil (itemHeightOfFont * fontHeight), standardMenuItemHeight);
    idealWidth = (int)std::ceil (fontHeight * textWidth * widthPerTextAndFontPixel + widthMargin);
}

void PopupMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto ink = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    if (isSeparator)
    {
        // A one-pixel line across the middle, inset at both ends.
        auto line = area.reduced (5, 0);
        line.removeFromTop (juce::roundToInt ((float)line.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (separatorAlpha));
        g.fillRect (line.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (ink.withMultipliedAlpha (isActive ? 1.0f : inactiveTextAlpha));
    }
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    const float fontLimit = (float)r.getHeight() / itemHeightPerFont;
    if (font.getHeight() > fontLimit)
        font.setHeight (fontLimit);
    g.setFont (font);

    // The tick or icon column, as wide as the font may be high.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (fontLimit)).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
        r.removeFromLeft (juce::roundToInt (fontLimit * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // A chevron at the right end, from the unreduced font's ascent.
        const float arrowH = getSubMenuArrowHeight();
        const float x = (float)r.removeFromRight ((int)arrowH).getX();
        const float midY = (float)r.getCentreY();
        juce::Path chevron;
        chevron.startNewSubPath (x, midY - arrowH * 0.5f);
        chevron.lineTo (x + arrowH * arrowWidthOfHeight, midY);
        chevron.lineTo (x, midY + arrowH * 0.5f);
        g.strokePath (chevron, juce::PathStrokeType (arrowStroke));
    }

    r.removeFromRight (textGapBeforeArrow);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * shortcutOfFont).withHorizontalScale (shortcutScale));
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
