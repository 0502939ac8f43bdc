#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A VST3 plug-in may tell its host of a new latency some time after the change
// that caused it: Tavro's settings timer publishes it from the plug-in's own
// message thread every 250 ms, and the hosting side applies it when this
// thread's message loop runs. Call on the message thread after the plug-in has
// seen its new settings (prepared, or given a block).
class LatencyWait
{
public:
    // Runs the message loop in short slices until the reported latency has
    // moved and holds, or has not moved for longer than one period of the
    // plug-in's timer; never longer than the deadline. Returns the latency.
    static int untilSettled (juce::AudioPluginInstance& instance);

    static constexpr int sliceMs = 10;
    // A change arrives as one value; a little longer catches a second report
    // that follows on the heels of the first.
    static constexpr int holdAfterChangeMs = 30;
    // The 250 ms timer period plus room for a late tick and both message queues.
    static constexpr int quietMs = 350;
    // A latency that keeps moving is taken as it stands after this long.
    static constexpr int deadlineMs = 2000;
};
