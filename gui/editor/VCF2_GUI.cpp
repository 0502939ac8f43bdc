/*
 * Sets up the second filter's panel the same way as the first, with six sliders bound to
 * parameters and marks that set the type. It has no routing switch and does no work on a timer
 * here, so nothing in this code locks its pan knob.
 */
#include "gui/editor/VCF2_GUI.h"

#include "processor/PluginProcessor.h"

VCF2_GUI::VCF2_GUI (PluginProcessor& p, float x, float y, float w, float h)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    for (juce::Slider* s : {&typeKnob, &freqKnob, &resKnob, &keyboardKnob, &envKnob, &panKnob})
        attachments.attach (*s);

    attachSliderLookAndFeel (typeKnob, typeLAF);
    typeLAF.showTextBox = false;
    attachSliderLookAndFeel (freqKnob, freqLAF);
    attachSliderLookAndFeel (resKnob, resLAF);
    attachSliderLookAndFeel (keyboardKnob, keyboardLAF);
    attachSliderLookAndFeel (envKnob, envLAF);
    attachSliderLookAndFeel (panKnob, panLAF);
    attachMarks (typeMarks, markLAF);
}

void VCF2_GUI::resized()
{
    placeSlider (Layout::typeKnob, typeKnob, typeLAF);
    placeSlider (Layout::freqKnob, freqKnob, freqLAF);
    placeSlider (Layout::resKnob, resKnob, resLAF);
    placeSlider (Layout::keyboardKnob, keyboardKnob, keyboardLAF);
    placeSlider (Layout::envKnob, envKnob, envLAF);
    placeSlider (Layout::panKnob, panKnob, panLAF);
    placeMarks (Layout::typeMarks, typeMarks, markLAF);
}

void VCF2_GUI::buttonClicked (juce::Button* button)
{
    // The mark found supplies the value for typeKnob; the click changes the slider, not the
    // parameter directly. Null means another button, which is ignored.
    if (const auto* mark = markOf (button, typeMarks, Layout::typeMarks))
        setFromMark (typeKnob, *mark);
}
