#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A transport that is playing from sample zero at a fixed tempo in 4/4, moved
// on by the render loop before each block (the audio thread reads it).
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double sampleRate, double bpm);

    void setSamplePosition (juce::int64 samplePosition) { position = samplePosition; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate;
    double bpm;
    juce::int64 position = 0;
};
