#pragma once

#include <juce_core/juce_core.h>

// The folder tree's name order: letters ignoring case, runs of digits by
// their value ("Pad 9" before "Pad 10", "a01" equal to "a1"), a name before
// its own continuations ("abc" before "abcd"). -1, 0 or 1.
int naturalCompare (const juce::String& a, const juce::String& b);
