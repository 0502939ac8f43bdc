/*
 * Connects the noise panel's seven sliders to their parameters and looks, lays them out together
 * with the four type marks, and turns a click on a mark into a value of the type knob.
 */
#include "gui/editor/NoiseGUI.h"

#include "processor/PluginProcessor.h"

NoiseGUI::NoiseGUI (PluginProcessor& p, float x, float y, float w, float h)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    // The slider is all that attach gets, so the parameter is found through the slider's own name,
    // the ID given in the header.
    for (juce::Slider* s :
         {&lowPassKnob, &highPassKnob, &typeKnob, &panKnob, &levelKnob, &lowPassResKnob, &highPassResKnob})
        attachments.attach (*s);

    attachSliderLookAndFeel (lowPassKnob, lowPassLAF);
    attachSliderLookAndFeel (highPassKnob, highPassLAF);
    attachSliderLookAndFeel (typeKnob, typeLAF);
    typeLAF.showTextBox = false;
    attachSliderLookAndFeel (panKnob, panLAF);
    attachSliderLookAndFeel (levelKnob, levelLAF);
    attachSliderLookAndFeel (lowPassResKnob, lowPassResLAF);
    attachSliderLookAndFeel (highPassResKnob, highPassResLAF);
    attachMarks (typeMarks, markLAF);
}

void NoiseGUI::resized()
{
    placeSlider (Layout::lowPassKnob, lowPassKnob, lowPassLAF);
    placeSlider (Layout::highPassKnob, highPassKnob, highPassLAF);
    placeSlider (Layout::typeKnob, typeKnob, typeLAF);
    placeSlider (Layout::panKnob, panKnob, panLAF);
    placeSlider (Layout::levelKnob, levelKnob, levelLAF);
    placeSlider (Layout::lowPassResKnob, lowPassResKnob, lowPassResLAF);
    placeSlider (Layout::highPassResKnob, highPassResKnob, highPassResLAF);
    placeMarks (Layout::typeMarks, typeMarks, markLAF);
}

void NoiseGUI::buttonClicked (juce::Button* button)
{
    // A button that is not one of the marks gives a null pointer here, and the knob keeps its
    // value.
    if (const auto* mark = markOf (button, typeMarks, Layout::typeMarks))
        setFromMark (typeKnob, *mark);
}
