#include "tools/LatencyWait.h"

#include <chrono>

int LatencyWait::untilSettled (juce::AudioPluginInstance& instance)
{
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;
    auto* messages = juce::MessageManager::getInstance();

    // Reports that were already on their way before the new settings arrived
    // are not the answer: deliver them first, then watch for the next one.
    messages->runDispatchLoopUntil (sliceMs);
    const int before = instance.getLatencySamples();

    const auto start = Clock::now();
    auto lastChange = start;
    int latency = before;
    for (;;)
    {
        messages->runDispatchLoopUntil (sliceMs);
        const auto now = Clock::now();
        if (const int reported = instance.getLatencySamples(); reported != latency)
        {
            latency = reported;
            lastChange = now;
        }

        const auto held = now - lastChange;
        if (latency != before && held >= Ms (holdAfterChangeMs))
            break;
        if (latency == before && held >= Ms (quietMs))
            break;
        if (now - start >= Ms (deadlineMs))
            break;
    }
    return latency;
}
