#pragma once

#include <juce_core/juce_core.h>

// "render BUNDLE ... --out FILE.wav": plays MIDI through the plug-in, writes
// the audio to a WAV file and reports its levels and the real-time factor.
class RenderCommand
{
public:
    // Returns the process exit code.
    static int run (const juce::StringArray& arguments);
};
