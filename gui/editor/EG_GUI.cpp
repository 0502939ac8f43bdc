/*
 * Sets up four faders, each tied to the parameter whose ID it carries as its name, and lays them
 * out again from a fixed table whenever the panel is resized.
 */
#include "gui/editor/EG_GUI.h"

#include "processor/PluginProcessor.h"

EG_GUI::EG_GUI (PluginProcessor& p, float x, float y, float w, float h, const juce::String& attackId,
                const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    // Naming comes before attaching, since attach finds the parameter by the slider's name.
    attackFader.setName (attackId);
    decayFader.setName (decayId);
    sustainFader.setName (sustainId);
    releaseFader.setName (releaseId);
    for (juce::Slider* s : {&attackFader, &decayFader, &sustainFader, &releaseFader})
        attachments.attach (*s);

    attachSliderLookAndFeel (attackFader, attackLAF);
    attachSliderLookAndFeel (decayFader, decayLAF);
    attachSliderLookAndFeel (sustainFader, sustainLAF);
    attachSliderLookAndFeel (releaseFader, releaseLAF);
}

void EG_GUI::resized()
{
    // Placing also sizes the look-and-feel, so each fader must be passed with its own.
    placeSlider (Layout::attackFader, attackFader, attackLAF);
    placeSlider (Layout::decayFader, decayFader, decayLAF);
    placeSlider (Layout::sustainFader, sustainFader, sustainLAF);
    placeSlider (Layout::releaseFader, releaseFader, releaseLAF);
}
