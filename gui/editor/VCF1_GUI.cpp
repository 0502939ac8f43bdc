/*
 * Binds seven sliders to their parameters, places them from the layout constants and turns mark
 * clicks into filter types. The pan lock is not set by the routing slider directly: each frame
 * tick compares the routing value with the knob's enabled state.
 */
#include "gui/editor/VCF1_GUI.h"

#include "processor/PluginProcessor.h"

VCF1_GUI::VCF1_GUI (PluginProcessor& p, float x, float y, float w, float h)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    // The sliders are declared before attachments, so they outlive it on destruction.
    for (juce::Slider* s : {&typeKnob, &freqKnob, &resKnob, &keyboardKnob, &envKnob, &routingSwitch, &panKnob})
        attachments.attach (*s);

    attachSliderLookAndFeel (typeKnob, typeLAF);
    typeLAF.showTextBox = false;
    attachSliderLookAndFeel (freqKnob, freqLAF);
    attachSliderLookAndFeel (resKnob, resLAF);
    attachSliderLookAndFeel (keyboardKnob, keyboardLAF);
    attachSliderLookAndFeel (envKnob, envLAF);
    attachSliderLookAndFeel (routingSwitch, routingLAF);
    routingLAF.showTextBox = false;
    attachSliderLookAndFeel (panKnob, panLAF);
    attachMarks (typeMarks, markLAF);
}

void VCF1_GUI::resized()
{
    placeSlider (Layout::typeKnob, typeKnob, typeLAF);
    placeSlider (Layout::freqKnob, freqKnob, freqLAF);
    placeSlider (Layout::resKnob, resKnob, resLAF);
    placeSlider (Layout::keyboardKnob, keyboardKnob, keyboardLAF);
    placeSlider (Layout::envKnob, envKnob, envLAF);
    placeSlider (Layout::routingSwitch, routingSwitch, routingLAF);
    placeSlider (Layout::panKnob, panKnob, panLAF);
    placeMarks (Layout::typeMarks, typeMarks, markLAF);
}

void VCF1_GUI::buttonClicked (juce::Button* button)
{
    // A button outside typeMarks gives null and leaves the type alone.
    if (const auto* mark = markOf (button, typeMarks, Layout::typeMarks))
        setFromMark (typeKnob, *mark);
}

void VCF1_GUI::timerCallback (int timerId)
{
    if (timerId != frameTimerId)
        return;
    const bool serial = (int)routingSwitch.getValue() == serialRouting;
    // isEnabled counts a disabled parent too.
    const bool free = panKnob.isEnabled();
    // Only a mismatch acts, so a settled lock costs no repaint. Routing going from 1 to 2 with the
    // knob enabled disables and dims it once; the next tick finds free false and serial true, and
    // neither branch runs.
    if (free && serial)
    {
        panKnob.setEnabled (false);
        panKnob.setAlpha (lockedOpacity);
        repaint();
    }
    else if (!free && !serial)
    {
        panKnob.setEnabled (true);
        panKnob.setAlpha (1.0f);
        repaint();
    }
}
