/*
 * Draws the tree's open/close box as a two-segment stroked chevron, centred in the given area and
 * sized from it.
 */
#include "gui/presets/LookAndFeel_MTree.h"

namespace
{
// Of the box's smaller side: the chevron's half-size.
constexpr float chevronSizeFactor = 0.35f;
constexpr float strokeWidth = 2.0f;
} // namespace

void LookAndFeel_MTree::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                  bool isOpen, bool isMouseOver)
{
    const auto cx = area.getX() + 0.5f * area.getWidth();
    const auto cy = area.getY() + 0.5f * area.getHeight();
    const auto s = chevronSizeFactor * juce::jmin (area.getWidth(), area.getHeight());

    juce::Path chevron;
    if (isOpen)
    {
        // In a 20 by 20 box at the origin, s is 7 and the points are (3, 6.5), (10, 14.2) and (17,
        // 6.5).
        chevron.startNewSubPath (cx - s, cy - 0.5f * s);
        chevron.lineTo (cx, cy + 0.6f * s);
        chevron.lineTo (cx + s, cy - 0.5f * s);
    }
    else
    {
        chevron.startNewSubPath (cx - 0.4f * s, cy - s);
        chevron.lineTo (cx + 0.6f * s, cy);
        chevron.lineTo (cx - 0.4f * s, cy + s);
    }

    // Both alphas are uint8, so withAlpha reads them as 0..255, not as a 0..1 fraction.
    g.setColour (juce::Colour (chevronColour).withAlpha (isMouseOver ? chevronAlphaUnderMouse : chevronAlpha));
    g.strokePath (chevron,
                  juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
