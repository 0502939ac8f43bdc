#pragma once

#include <juce_core/juce_core.h>

// "state BUNDLE [--out FILE]": moves every parameter off its default, saves
// the state, restores it into a fresh instance and compares every parameter
// by its text (and reports values that the plug-in snapped on the way).
class StateCommand
{
public:
    // Returns the process exit code: 0 when every parameter came back.
    static int run (const juce::StringArray& arguments);
};
