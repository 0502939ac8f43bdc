#pragma once

#include "gui/widgets/PixelFont.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's pixel font as the default typeface while this lives, as the
// editor installs it.
struct ScopedEditorFont
{
    ScopedEditorFont()
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (PixelFont::getTypeface());
        juce::Typeface::clearTypefaceCache();
    }
    ~ScopedEditorFont()
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
    ScopedEditorFont (const ScopedEditorFont&) = delete;
    ScopedEditorFont& operator= (const ScopedEditorFont&) = delete;
};

// How many pixels of `area` are `colour` within `tolerance` on each channel.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int found = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - colour.getRed()) <= tolerance &&
                std::abs (c.getGreen() - colour.getGreen()) <= tolerance &&
                std::abs (c.getBlue() - colour.getBlue()) <= tolerance &&
                std::abs (c.getAlpha() - colour.getAlpha()) <= tolerance)
                ++found;
        }
    return found;
}

// `top` drawn over `bottom` (both translucent), as the renderer mixes them.
inline juce::Colour over (juce::Colour top, juce::Colour bottom)
{
    return bottom.overlaidWith (top);
}
