/*
 * Gives module panels their shared plumbing: it converts canvas rectangles to the panel's current
 * pixels and passes binding and placing on to ControlBinding, with the panel itself as owner and
 * listener. It also makes the attachments that link controls to parameters by name.
 */
#include "gui/editor/ModulePanel.h"

#include "gui/editor/ControlBinding.h"
#include "processor/PluginProcessor.h"

ModulePanel::ModulePanel (PluginProcessor& processorToUse, PanelLayout::CanvasRect bounds)
    : juce::AudioProcessorEditor (processorToUse), canvasBounds (bounds), processor (processorToUse)
{
    // Self and every child, present and later.
    addMouseListener (this, true);
    startTimer (frameTimerId, frameTimerPeriodMs);
}

ModulePanel::~ModulePanel()
{
    stopTimer (frameTimerId);
}

PanelLayout::PixelRect ModulePanel::toPixels (PanelLayout::CanvasRect r) const
{
    return PanelLayout::childToPixels (r, canvasBounds, getWidth(), getHeight());
}

void ModulePanel::attachSliderLookAndFeel (juce::Slider& slider, LAFs::SliderLAF& look)
{
    ControlBinding::attachSlider (*this, slider, look, *this);
}

void ModulePanel::attachButtonLookAndFeel (juce::Button& button, LAFs::ButtonLAF& look)
{
    ControlBinding::attachButton (*this, button, look, *this);
}

void ModulePanel::placeSlider (const PanelLayout::SliderPlace& place, juce::Slider& slider, LAFs::SliderLAF& look)
{
    // A trimmer's second width and height are converted from canvas units like its rectangle,
    // while the pivot is passed on unscaled.
    ControlBinding::placeSlider (
        slider, look, toPixels (place.rect), PanelLayout::widthToPixels (place.secondWidth, canvasBounds, getWidth()),
        PanelLayout::heightToPixels (place.secondHeight, canvasBounds, getHeight()), place.pivotX, place.pivotY);
}

void ModulePanel::placeButton (PanelLayout::CanvasRect rect, juce::Button& button, LAFs::ButtonLAF& look)
{
    ControlBinding::placeButton (button, look, toPixels (rect));
}

void ModulePanel::setFromMark (juce::Slider& knob, const PanelLayout::Mark& mark)
{
    if (mark.setsValue)
        knob.setValue (mark.value, juce::sendNotificationAsync);
}

//==============================================================================
bool PanelAttachments::attach (juce::Slider& slider)
{
    // Tested first because the framework's attachment expects a parameter that exists; the caller
    // learns of a miss only from the result.
    if (tree.getParameter (slider.getName()) == nullptr)
        return false;
    // Held by pointer, so the attachment keeps its address when the vector grows, as it must while
    // it is registered as a listener.
    sliders.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, slider.getName(), slider));
    return true;
}

bool PanelAttachments::attach (juce::Button& button)
{
    if (tree.getParameter (button.getName()) == nullptr)
        return false;
    // Making the attachment also brings the button to the parameter's present value.
    buttons.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, button.getName(), button));
    return true;
}
