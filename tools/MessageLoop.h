#pragma once

#include <functional>

// The host's message loop, run from the top of a command (never from inside
// a message or an event callback: JUCE's Linux event loop is not re-entrant).
// The plug-in's view gets its X events and timers through it.
class MessageLoop
{
public:
    // Runs the loop until the condition holds or the time is up; false when
    // the time ran out.
    static bool runUntil (const std::function<bool()>& condition, int milliseconds);

    static void runFor (int milliseconds);
};
