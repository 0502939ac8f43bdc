#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the editor's menus: the framework's, with a font whose height
// the editor sets before each menu opens (so menus scale with the window),
// items sized from that font, and a small sub-menu arrow. Message thread.
class PopupMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // In pixels; the editor sets it from its own height.
    float menuFontHeight = 18.0f;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // The sub-menu arrow's height for the current font, in pixels.
    float getSubMenuArrowHeight();
};
