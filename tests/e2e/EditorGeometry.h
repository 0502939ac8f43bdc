#pragma once

#include "gui/editor/layout/CanvasLayout.h"
#include "gui/editor/layout/EditorLayout.h"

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
    // A rectangle of the design frame (the editor's own children, the menu
    // button) in screen pixels, truncated as the editor does.
    juce::Rectangle<int> screenRect (PanelLayout::DesignRect rect) const;
    juce::Point<int> centreOf (PanelLayout::DesignRect rect) const { return screenRect (rect).getCentre(); }

private:
    juce::Rectangle<int> window;
};
