#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's slider: the framework's, drawn by a LAFs::SliderLAF, with two
// additions. A right click can fall through to whatever lies behind it, and
// every wheel movement over it reaches the scrolling list or panel around it,
// so that a list full of knobs still scrolls. Message thread only.
class MSlider : public juce::Slider
{
public:
    explicit MSlider (const juce::String& name = {});

    // While the right mouse button is held the slider is not there for the
    // mouse, so that a right click reaches the component behind it.
    bool rightClickPassThrough = false;
    // The wheel moves the value as on any slider (before being handed on).
    bool wheelMovesValue = true;

    // The slider's own wheel handling, when it takes the movement, then the
    // movement once to the nearest enclosing viewport, or to the parent when
    // there is none.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;

private:
    bool usesWheel() const;
    juce::Component* wheelTarget() const;
};
