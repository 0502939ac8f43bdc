#pragma once

#include <functional>

// Runs a function once on the message thread, no sooner than the given time
// from now. JUCE 7's Timer::callAfterDelay can fire early: its timer thread
// takes the time it slept since its last round off a timer that was just
// started, so a fresh timer can run up to one round early (up to 100 ms while
// no other timer runs). This one reads the clock when it fires and waits out
// the rest. The function checks for itself that what it works on still
// exists. Message thread only.
class DelayedCall
{
public:
    static void after (int milliseconds, std::function<void()> function);
};
