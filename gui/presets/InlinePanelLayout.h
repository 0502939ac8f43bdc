#pragma once

#include "gui/widgets/ButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The inline panels' rectangles are fractions of the panel's size; each
// product is truncated toward zero.
struct InlinePanelLayout
{
    static juce::Rectangle<int> place (const juce::Rectangle<double>& fraction, int width, int height)
    {
        return {(int)(fraction.getX() * width), (int)(fraction.getY() * height), (int)(fraction.getWidth() * width),
                (int)(fraction.getHeight() * height)};
    }

    // The button at its fraction of the panel, its look sized to match.
    static void placeButton (juce::Button& button, LAFs::ButtonLAF& look, const juce::Rectangle<double>& fraction,
                             int width, int height);

    // First black, then dark grey at alpha 0.3: a very dark grey.
    static void paintBackground (juce::Graphics& g);
    // A 1-pixel light-grey outline of the whole panel, over everything else.
    static void paintEdge (juce::Graphics& g, int width, int height);
};
