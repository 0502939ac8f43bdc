#pragma once

#include "tools/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

// The parameter changes of render's "--automate id=normalised@seconds": each
// lands at the start of the block that begins at its sample, as a DAW's
// automation reaches a plug-in between blocks. The render cuts its blocks at
// these samples, so a change is exact to the sample.
class AutomationList
{
public:
    struct Point
    {
        juce::int64 sample;
        juce::AudioPluginInstance::HostedParameter* parameter;
        float value;
    };

    // False with a message at the first entry it cannot read.
    bool parse (const juce::StringArray& entries, const ParameterTable& table, double sampleRate, juce::String& error);

    bool isEmpty() const { return points.empty(); }
    int size() const { return (int)points.size(); }

    // Samples from `start` to the next change after it, at most `limit`.
    int lengthUntilNext (juce::int64 start, int limit) const;
    // Applies every change due at or before `start` not applied yet.
    void applyDue (juce::int64 start);

private:
    std::vector<Point> points; // in time order
    size_t next = 0;
};
