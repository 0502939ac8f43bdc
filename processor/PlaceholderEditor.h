#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A plain window of the design size, shown until the real editor lands. Keeps
// a reference to the processor, never ownership; the host deletes it.
class PlaceholderEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 1033;
    static constexpr int designHeight = 654;

    explicit PlaceholderEditor (juce::AudioProcessor& processor);

    void paint (juce::Graphics& g) override;
};
