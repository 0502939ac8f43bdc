#include "gui/presets/MListBox.h"

namespace
{
// A tenth wider than the list, so that only the top, left and bottom edges of
// the outline show, as on the tree beside it.
constexpr float edgeWidthFactor = 1.1f;
} // namespace

MListBox::MListBox() : juce::ListBox (juce::String(), nullptr)
{
    // The list paints its own background; an opaque colour here would have
    // the viewport paint over it.
    setColour (backgroundColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

MListBox::~MListBox()
{
    onKeyPress = nullptr;
}

bool MListBox::keyPressed (const juce::KeyPress& key)
{
    if (onKeyPress)
        onKeyPress (key);
    return true;
}

void MListBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundBase));
    g.fillAll (juce::Colour (backgroundTint));
}

void MListBox::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (edgeColour));
    g.drawRect (juce::Rectangle<int> (0, 0, (int)(edgeWidthFactor * (float)getWidth()), getHeight()), 1);
}
