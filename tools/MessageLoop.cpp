/*
 * Runs JUCE's dispatch loop for a fixed time, or in 10 ms slices between checks of a condition.
 */
#include "tools/MessageLoop.h"

#include <juce_events/juce_events.h>

bool MessageLoop::runUntil (const std::function<bool()>& condition, int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (!condition())
    {
        // The signed difference stays right when the 32-bit millisecond counter wraps past zero.
        if ((int)(deadline - juce::Time::getMillisecondCounter()) <= 0)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

void MessageLoop::runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
