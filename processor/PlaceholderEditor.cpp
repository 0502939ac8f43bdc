/*
 * Draws a fixed-size black window with centred white text.
 */
#include "processor/PlaceholderEditor.h"

PlaceholderEditor::PlaceholderEditor (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor)
{
    // JUCE expects an editor's size set before construction ends.
    setSize (designWidth, designHeight);
}

void PlaceholderEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.drawText ("Tavro", getLocalBounds(), juce::Justification::centred);
}
