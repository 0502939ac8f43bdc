#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's toggle button: the framework's, drawn by a LAFs::ButtonLAF,
// whose right click can fall through to whatever lies behind it. Message
// thread only.
class MToggleButton : public juce::ToggleButton
{
public:
    MToggleButton() = default;
    // The name is both the component's name and the button's text.
    explicit MToggleButton (const juce::String& name);

    // While the right mouse button is held the button is not there for the
    // mouse, so that a right click reaches the component behind it.
    bool rightClickPassThrough = false;

    bool hitTest (int x, int y) override;
};
