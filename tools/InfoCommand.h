#pragma once

#include <juce_core/juce_core.h>

// "info BUNDLE": the plug-in's identity, buses, latency and parameters.
class InfoCommand
{
public:
    // Returns the process exit code.
    static int run (const juce::StringArray& arguments);
};
