#pragma once

#include <juce_core/juce_core.h>

// An Xvfb server of our own, for a host run where no display is set. It must
// outlive every X connection (JUCE's, the plug-in's), so it is made before
// JUCE starts and goes after JUCE has shut down.
class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    // Large enough for the editor at twice its design size and more.
    static constexpr int screenWidth = 4096;
    static constexpr int screenHeight = 3072;

    // Starts Xvfb on a free display number (from :400 up) and points DISPLAY
    // at it, unless DISPLAY is set already. False with a message when the server does not
    // come up.
    bool startIfNoDisplay (juce::String& error);

    bool isOwn() const { return pid > 0; }
    // The DISPLAY in use.
    static juce::String getName();

private:
    bool tryStart (int number);

    int pid = -1;
};
