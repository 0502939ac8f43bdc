#pragma once

#include "gui/editor/layout/CanvasLayout.h"
#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/SliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

// How every panel of the editor binds and places a film-strip control: the
// module panels, the main panel and the window's gear button. One set of
// steps, so that a knob on the main panel and one on a module panel cannot
// come to behave differently. Message thread only.
class ControlBinding
{
public:
    // The value box the framework lays out first; the look-and-feel's layout
    // replaces its size.
    static constexpr int textBoxWidth = 80;
    static constexpr int textBoxHeight = 20;

    // The listener hears the control; a slider gets its value box below it
    // and becomes a rotary control with the look-and-feel installed (a style
    // 0 look leaves the framework's vertical slider); a button becomes a
    // toggle with its look-and-feel. Either is added to `owner`, visible.
    static void attachSlider (juce::Component& owner, juce::Slider& slider, LAFs::SliderLAF& look,
                              juce::Slider::Listener& listener);
    static void attachButton (juce::Component& owner, juce::Button& button, LAFs::ButtonLAF& look,
                              juce::Button::Listener& listener);

    // Places the control at `r` (pixels of its parent) and sizes its
    // look-and-feel; a trimmer adds its picture size (pixels) and pivot. A
    // flip switch (styles 9 to 12) is dragged sideways only, across its whole
    // range by a drag as long as it is wide (an owner that wants another
    // distance sets it after this call).
    static void placeSlider (juce::Slider& slider, LAFs::SliderLAF& look, PanelLayout::PixelRect r,
                             float pictureWidth = 0.0f, float pictureHeight = 0.0f, float pivotX = 0.0f,
                             float pivotY = 0.0f);
    static void placeButton (juce::Button& button, LAFs::ButtonLAF& look, PanelLayout::PixelRect r);

    static constexpr bool isFlipSwitch (int style) { return style >= 9 && style <= 12; }
};
