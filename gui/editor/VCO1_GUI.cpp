/*
 * Binds the first oscillator's controls to the parameter tree, gives each its look, lays them out
 * and turns clicks on marks into knob values. The constructor does the binding and styling once,
 * while resized can run again at each new size. The mark buttons are not attached to parameters: a
 * click reaches the tree only through the knob it moves.
 */
#include "gui/editor/VCO1_GUI.h"

#include "processor/PluginProcessor.h"

VCO1_GUI::VCO1_GUI (PluginProcessor& p, float x, float y, float w, float h)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    for (juce::Slider* s : {&gainKnob, &rangeKnob, &tuneKnob, &widthKnob, &waveKnob})
        attachments.attach (*s);
    // attach receives the control and no parameter ID, so the control itself has to identify its
    // parameter.
    attachments.attach (toF1Button);
    attachments.attach (toF2Button);
    attachments.attach (fmSwitch);
    attachments.attach (fmAmountKnob);

    attachSliderLookAndFeel (gainKnob, gainLAF);
    attachSliderLookAndFeel (rangeKnob, rangeLAF);
    rangeLAF.showTextBox = false;
    attachSliderLookAndFeel (tuneKnob, tuneLAF);
    attachSliderLookAndFeel (widthKnob, widthLAF);
    attachSliderLookAndFeel (waveKnob, waveLAF);
    attachSliderLookAndFeel (fmSwitch, fmLAF);
    fmLAF.showTextBox = false;
    attachSliderLookAndFeel (fmAmountKnob, fmAmountLAF);
    attachButtonLookAndFeel (toF1Button, toF1LAF);
    attachButtonLookAndFeel (toF2Button, toF2LAF);
    attachMarks (waveMarks, markLAF);
    attachMarks (rangeMarks, markLAF);
}

void VCO1_GUI::resized()
{
    placeSlider (Layout::gainKnob, gainKnob, gainLAF);
    placeSlider (Layout::rangeKnob, rangeKnob, rangeLAF);
    placeSlider (Layout::tuneKnob, tuneKnob, tuneLAF);
    placeSlider (Layout::widthKnob, widthKnob, widthLAF);
    placeSlider (Layout::waveKnob, waveKnob, waveLAF);
    placeSlider (Layout::fmSwitch, fmSwitch, fmLAF);
    placeSlider (Layout::fmAmountKnob, fmAmountKnob, fmAmountLAF);
    placeButton (Layout::toF1Button, toF1Button, toF1LAF);
    placeButton (Layout::toF2Button, toF2Button, toF2LAF);
    placeMarks (Layout::waveMarks, waveMarks, markLAF);
    placeMarks (Layout::rangeMarks, rangeMarks, markLAF);
}

void VCO1_GUI::buttonClicked (juce::Button* button)
{
    // The same Layout table places the marks in resized and is searched here, so buttons and table
    // entries must stay in the same order. A button found in neither array changes nothing.
    if (const auto* mark = markOf (button, waveMarks, Layout::waveMarks))
        setFromMark (waveKnob, *mark);
    else if (const auto* range = markOf (button, rangeMarks, Layout::rangeMarks))
        setFromMark (rangeKnob, *range);
}
