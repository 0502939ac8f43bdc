#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the preset browser's name entries: the whole box a translucent
// black over the panel's own dark grey, everything else JUCE's.
class TreeEditorLAF : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 backgroundColour = 0x4c000000; // black, alpha 0.3

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&) override
    {
        g.setColour (juce::Colour (backgroundColour));
        g.fillRect (0, 0, width, height);
    }
};
