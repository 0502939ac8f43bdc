#pragma once

#include "gui/editor/layout/CanvasLayout.h"

#include <juce_graphics/juce_graphics.h>

// Where the editor's layout puts things on the screen, for the editor window
// at `window` (screen pixels): the main panel's canvas rectangles as the
// panel turns them into pixels, and the editor's own 1033 x 654 design frame.
class EditorGeometry
{
public:
    explicit EditorGeometry (juce::Rectangle<int> window) : window (window) {}

    // A canvas rectangle in screen pixels, truncated as the panel does.
    juce::Rectangle<int> screenRect (PanelLayout::CanvasRect rect) const;
    juce::Point<int> centreOf (PanelLayout::CanvasRect rect) const { return screenRect (rect).getCentre(); }
    // The point a share of the way across and down the rectangle.
    juce::Point<int> pointIn (PanelLayout::CanvasRect rect, float acrossShare, float downShare) const;
    // A point of the design frame (the editor's own children, the menu button).
    juce::Point<int> designPoint (float x, float y) const;

private:
    juce::Rectangle<int> window;
};
