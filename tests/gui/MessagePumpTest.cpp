#include "support/gui/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

struct Ticker : juce::Timer
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};
} // namespace

// An asynchronous call waits for the loop, and runFor and runUntil deliver it.
TEST (MessagePump, DeliversAsynchronousCalls)
{
    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });
    EXPECT_FALSE (called);
    MessagePump::runFor (20);
    EXPECT_TRUE (called);

    int calls = 0;
    for (int i = 0; i < 3; ++i)
        juce::MessageManager::callAsync ([&calls] { ++calls; });
    EXPECT_TRUE (MessagePump::runUntil ([&calls] { return calls == 3; }, 1000));
}

// A timer fires from the loop, at its own pace: three ticks of 10 ms take
// about 30 ms, not no time at all.
TEST (MessagePump, RunsTimers)
{
    Ticker ticker;
    const auto start = now();
    ticker.startTimer (10);
    ASSERT_TRUE (MessagePump::runUntil ([&ticker] { return ticker.ticks >= 3; }, 2000));
    ticker.stopTimer();
    EXPECT_GE (now() - start, 20.0);
}

// runUntil gives up at its deadline (not much later) and says so; a condition
// that holds already returns before anything is dispatched.
TEST (MessagePump, RunUntilKeepsToItsDeadline)
{
    const auto start = now();
    EXPECT_FALSE (MessagePump::runUntil ([] { return false; }, 50));
    const auto waited = now() - start;
    EXPECT_GE (waited, 50.0);
    EXPECT_LT (waited, 500.0);

    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });
    EXPECT_TRUE (MessagePump::runUntil ([] { return true; }, 1000));
    EXPECT_FALSE (called);
    MessagePump::runFor (10);
    EXPECT_TRUE (called);
}
