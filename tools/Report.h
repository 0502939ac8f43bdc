#pragma once

#include <juce_core/juce_core.h>

// The host's output: one "key: value" line per fact on stdout, so that tests
// and scripts can read it; failures go to stderr as "error: ...".
class Report
{
public:
    static void line (const juce::String& key, const juce::String& value);
    // Without this a string literal would pick the bool overload.
    static void line (const juce::String& key, const char* value) { line (key, juce::String (value)); }
    static void line (const juce::String& key, double value);
    static void line (const juce::String& key, juce::int64 value);
    static void line (const juce::String& key, int value) { line (key, (juce::int64)value); }
    static void line (const juce::String& key, bool value) { line (key, juce::String (value ? "yes" : "no")); }

    static void error (const juce::String& message);

    // Linear gain as decibels full scale, "-inf" for silence.
    static juce::String decibels (double gain);
};
