/*
 * Sets up the third oscillator's panel: four sliders and three keys are bound to parameters,
 * styled and placed, and two rows of marks act as shortcuts for the shape and range knobs. The
 * marks have no binding of their own, so they work through those knobs.
 */
#include "gui/editor/VCO3_GUI.h"

#include "processor/PluginProcessor.h"

VCO3_GUI::VCO3_GUI (PluginProcessor& p, float x, float y, float w, float h)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    for (juce::Slider* s : {&gainKnob, &rangeKnob, &tuneKnob, &shapeKnob})
        attachments.attach (*s);
    for (juce::Button* b : {&toF1Button, &toF2Button, &trigButton})
        attachments.attach (*b);

    attachSliderLookAndFeel (gainKnob, gainLAF);
    attachSliderLookAndFeel (rangeKnob, rangeLAF);
    rangeLAF.showTextBox = false;
    attachSliderLookAndFeel (tuneKnob, tuneLAF);
    attachSliderLookAndFeel (shapeKnob, shapeLAF);
    attachButtonLookAndFeel (toF1Button, toF1LAF);
    attachButtonLookAndFeel (toF2Button, toF2LAF);
    attachButtonLookAndFeel (trigButton, trigLAF);
    attachMarks (shapeMarks, markLAF);
    attachMarks (rangeMarks, markLAF);
}

void VCO3_GUI::resized()
{
    placeSlider (Layout::gainKnob, gainKnob, gainLAF);
    placeSlider (Layout::rangeKnob, rangeKnob, rangeLAF);
    placeSlider (Layout::tuneKnob, tuneKnob, tuneLAF);
    // The layout calls this position waveKnob, while the control and its marks are named shape.
    placeSlider (Layout::waveKnob, shapeKnob, shapeLAF);
    placeButton (Layout::toF1Button, toF1Button, toF1LAF);
    placeButton (Layout::toF2Button, toF2Button, toF2LAF);
    placeButton (Layout::trigButton, trigButton, trigLAF);
    placeMarks (Layout::shapeMarks, shapeMarks, markLAF);
    placeMarks (Layout::rangeMarks, rangeMarks, markLAF);
}

void VCO3_GUI::buttonClicked (juce::Button* button)
{
    // Shape marks are tried first, then the six range marks. Each array is searched with the table
    // that placed it, so both must keep the same order and length.
    if (const auto* mark = markOf (button, shapeMarks, Layout::shapeMarks))
        setFromMark (shapeKnob, *mark);
    else if (const auto* range = markOf (button, rangeMarks, Layout::rangeMarks))
        setFromMark (rangeKnob, *range);
}
