#pragma once

#include <functional>

// Runs JUCE's message loop on the test's thread (the message thread), so that
// timers fire and asynchronous calls arrive.
class MessagePump
{
public:
    // Dispatches messages for this long.
    static void runFor (int milliseconds);

    // Dispatches messages until the condition holds or the time is up; true
    // when it held. Checks before dispatching anything, so a condition that
    // already holds returns at once.
    static bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds);
};
