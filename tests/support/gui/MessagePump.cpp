#include "support/gui/MessagePump.h"

#include <juce_events/juce_events.h>

namespace
{
// How long one turn of the loop may dispatch before the condition is checked
// again, in milliseconds.
constexpr int slice = 5;
} // namespace

void MessagePump::runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool MessagePump::runUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    while (!condition())
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0.0)
            return false;
        runFor (juce::jlimit (1, slice, (int)left));
    }
    return true;
}
