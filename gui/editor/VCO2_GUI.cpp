/*
 * Connects the second oscillator's five sliders and five keys to the parameter tree and handles
 * its wave and range marks. Controls are bound and styled in the constructor, then positioned by
 * resized from the layout's tables. A clicked mark moves its knob, and the knob's own attachment
 * carries the value on.
 */
#include "gui/editor/VCO2_GUI.h"

#include "processor/PluginProcessor.h"

VCO2_GUI::VCO2_GUI (PluginProcessor& p, float x, float y, float w, float h)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    for (juce::Slider* s : {&gainKnob, &rangeKnob, &tuneKnob, &widthKnob, &waveKnob})
        attachments.attach (*s);
    // A control added to the class must also be added to one of these lists, or it will be drawn
    // without driving a parameter.
    for (juce::Button* b : {&toF1Button, &toF2Button, &trigButton, &syncButton, &keyOffButton})
        attachments.attach (*b);

    attachSliderLookAndFeel (gainKnob, gainLAF);
    attachSliderLookAndFeel (rangeKnob, rangeLAF);
    rangeLAF.showTextBox = false;
    attachSliderLookAndFeel (tuneKnob, tuneLAF);
    attachSliderLookAndFeel (widthKnob, widthLAF);
    attachSliderLookAndFeel (waveKnob, waveLAF);
    attachButtonLookAndFeel (toF1Button, toF1LAF);
    attachButtonLookAndFeel (toF2Button, toF2LAF);
    attachButtonLookAndFeel (trigButton, trigLAF);
    attachButtonLookAndFeel (syncButton, syncLAF);
    attachButtonLookAndFeel (keyOffButton, keyOffLAF);
    // Both mark arrays share one LAF object, so a change to its settings affects wave and range
    // marks together.
    attachMarks (waveMarks, markLAF);
    attachMarks (rangeMarks, markLAF);
}

void VCO2_GUI::resized()
{
    placeSlider (Layout::gainKnob, gainKnob, gainLAF);
    placeSlider (Layout::rangeKnob, rangeKnob, rangeLAF);
    placeSlider (Layout::tuneKnob, tuneKnob, tuneLAF);
    placeSlider (Layout::widthKnob, widthKnob, widthLAF);
    placeSlider (Layout::waveKnob, waveKnob, waveLAF);
    placeButton (Layout::toF1Button, toF1Button, toF1LAF);
    placeButton (Layout::toF2Button, toF2Button, toF2LAF);
    placeButton (Layout::trigButton, trigButton, trigLAF);
    placeButton (Layout::syncButton, syncButton, syncLAF);
    placeButton (Layout::keyOffButton, keyOffButton, keyOffLAF);
    placeMarks (Layout::waveMarks, waveMarks, markLAF);
    placeMarks (Layout::rangeMarks, rangeMarks, markLAF);
}

void VCO2_GUI::buttonClicked (juce::Button* button)
{
    // markOf gives null when the button is not in the array, which lets the range marks be tried
    // next; for any other button neither knob moves.
    if (const auto* mark = markOf (button, waveMarks, Layout::waveMarks))
        setFromMark (waveKnob, *mark);
    else if (const auto* range = markOf (button, rangeMarks, Layout::rangeMarks))
        setFromMark (rangeKnob, *range);
}
