/*
 * Prepares sliders and buttons for a panel in two stages: attaching sets the behaviour, look,
 * listener and parent, and placing sets the bounds and tells the look its picture size. Attach a
 * slider before placing it, because attaching sets the drag style again and would undo the one
 * placing gives a flip switch.
 */
#include "gui/editor/ControlBinding.h"

void ControlBinding::attachSlider (juce::Component& owner, juce::Slider& slider, LAFs::SliderLAF& look,
                                   juce::Slider::Listener& listener)
{
    slider.addListener (&listener);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    // A look of style 0 is not installed: the slider stays linear and keeps the look it inherits.
    if (look.getStyle() != 0)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setLookAndFeel (&look);
    }
    owner.addAndMakeVisible (slider);
}

void ControlBinding::attachButton (juce::Component& owner, juce::Button& button, LAFs::ButtonLAF& look,
                                   juce::Button::Listener& listener)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    owner.addAndMakeVisible (button);
    button.addListener (&listener);
}

void ControlBinding::placeSlider (juce::Slider& slider, LAFs::SliderLAF& look, PanelLayout::PixelRect r,
                                  float pictureWidth, float pictureHeight, float pivotX, float pivotY)
{
    slider.setBounds (r.x, r.y, r.w, r.h);
    look.setImageBounds ((float)r.w, (float)r.h, pictureWidth, pictureHeight, pivotX, pivotY);
    if (isFlipSwitch (look.getStyle()))
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalDrag);
        // The framework wants a positive distance; a panel not yet laid out
        // is 0 wide.
        slider.setMouseDragSensitivity (juce::jmax (1, r.w));
    }
}

void ControlBinding::placeButton (juce::Button& button, LAFs::ButtonLAF& look, PanelLayout::PixelRect r)
{
    button.setBounds (r.x, r.y, r.w, r.h);
    look.setImageBounds ((float)r.w, (float)r.h);
}
