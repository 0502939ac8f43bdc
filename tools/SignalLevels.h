#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Peak and RMS of each channel of a rendered buffer (linear, full scale 1.0),
// and a count of samples that are not finite numbers.
class SignalLevels
{
public:
    struct Channel
    {
        double peak = 0.0;
        double rms = 0.0;
    };

    explicit SignalLevels (const juce::AudioBuffer<float>& buffer);

    const std::vector<Channel>& getChannels() const { return channels; }
    double getPeak() const;
    // Over all channels together.
    double getRms() const;
    juce::int64 getNumNonFinite() const { return nonFinite; }

private:
    std::vector<Channel> channels;
    double sumOfSquares = 0.0;
    juce::int64 numSamples = 0;
    juce::int64 nonFinite = 0;
};
