/*
 * Scales layout rectangles to the size of the window given at construction, then shifts them by
 * its position, giving screen pixels.
 */
#include "e2e/EditorGeometry.h"

juce::Rectangle<int> EditorGeometry::screenRect (PanelLayout::CanvasRect rect) const
{
    const auto r = PanelLayout::canvasToPixels (rect, window.getWidth(), window.getHeight());
    return juce::Rectangle<int> (r.x, r.y, r.w, r.h) + window.getPosition();
}

juce::Point<int> EditorGeometry::pointIn (PanelLayout::CanvasRect rect, float acrossShare, float downShare) const
{
    // Shares apply to the truncated pixel rectangle: 0.25 across 101 pixels from x 10 is 35.25,
    // rounded to 35.
    const auto r = screenRect (rect).toFloat();
    return juce::Point<float> (r.getX() + acrossShare * r.getWidth(), r.getY() + downShare * r.getHeight())
        .roundToInt();
}

juce::Rectangle<int> EditorGeometry::screenRect (PanelLayout::DesignRect rect) const
{
    const auto r = PanelLayout::designToPixels (rect, window.getWidth(), window.getHeight());
    return juce::Rectangle<int> (r.x, r.y, r.w, r.h) + window.getPosition();
}
