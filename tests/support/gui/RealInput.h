#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Real input for tests with a real window under Xvfb, through xdotool (which
// scripts/setup installs): its events come from the X server's test device,
// so JUCE sees them as a user's. Moving the pointer from the program itself
// (XWarpPointer) sends the windows no motion on Xvfb.
//
// Wait for JUCE to have the event (a mouse listener heard it) before asking
// the live InputState: a real-time query is a round trip that reads pending
// events into Xlib's queue, where JUCE only looks when the connection next
// has data, so polling the query can keep the event from JUCE.
class RealInput
{
public:
    // Moves the pointer to this point of the screen; false when xdotool
    // cannot be run or fails.
    static bool movePointer (juce::Point<int> screenPosition);
};
