#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one typeface: the embedded pixel font. Everything drawn with
// the default typeface (value boxes, text buttons, menus) uses it once the
// editor has installed it. Message thread.
class PixelFont
{
public:
    // Made from the embedded bytes on first use and shared afterwards.
    static juce::Typeface::Ptr getTypeface();

    // Makes it the default sans-serif typeface of the default look-and-feel,
    // so that every look-and-feel derived from it draws with it too.
    static void installAsDefault();
};
