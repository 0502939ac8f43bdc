#include "gui/editor/ModulePanel.h"

#include "processor/PluginProcessor.h"

namespace
{
// The value box the framework lays out first; the look-and-feel's layout
// replaces its size.
constexpr int textBoxWidth = 80;
constexpr int textBoxHeight = 20;

bool isFlipSwitch (int style)
{
    return style >= 9 && style <= 12;
}
} // namespace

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
    slider.addListener (this);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    if (look.getStyle() != 0)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setLookAndFeel (&look);
    }
    addAndMakeVisible (slider);
}

void ModulePanel::attachButtonLookAndFeel (juce::Button& button, LAFs::ButtonLAF& look)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    addAndMakeVisible (button);
    button.addListener (this);
}

void ModulePanel::placeSlider (const PanelLayout::SliderPlace& place, juce::Slider& slider, LAFs::SliderLAF& look)
{
    const auto r = toPixels (place.rect);
    slider.setBounds (r.x, r.y, r.w, r.h);
    look.setImageBounds (
        (float)r.w, (float)r.h, PanelLayout::widthToPixels (place.secondWidth, canvasBounds, getWidth()),
        PanelLayout::heightToPixels (place.secondHeight, canvasBounds, getHeight()), place.pivotX, place.pivotY);
    if (isFlipSwitch (look.getStyle()))
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalDrag);
        // The framework wants a positive distance; a panel not yet laid out
        // is 0 wide.
        slider.setMouseDragSensitivity (juce::jmax (1, r.w));
    }
}

void ModulePanel::placeButton (PanelLayout::CanvasRect rect, juce::Button& button, LAFs::ButtonLAF& look)
{
    const auto r = toPixels (rect);
    button.setBounds (r.x, r.y, r.w, r.h);
    look.setImageBounds ((float)r.w, (float)r.h);
}

void ModulePanel::setFromMark (juce::Slider& knob, const PanelLayout::Mark& mark)
{
    if (mark.setsValue)
        knob.setValue (mark.value, juce::sendNotificationAsync);
}

//==============================================================================
bool PanelAttachments::attach (juce::Slider& slider)
{
    if (tree.getParameter (slider.getName()) == nullptr)
        return false;
    sliders.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, slider.getName(), slider));
    return true;
}

bool PanelAttachments::attach (juce::Button& button)
{
    if (tree.getParameter (button.getName()) == nullptr)
        return false;
    buttons.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, button.getName(), button));
    return true;
}
