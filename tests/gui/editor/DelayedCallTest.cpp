#include "gui/editor/DelayedCall.h"

#include "support/gui/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE 7's timer thread takes the time it slept off a timer that was just
// started: after an idle spell a fresh 100 ms timer could run almost at once.
TEST (DelayedCall, NeverRunsEarlyEvenAfterTheTimerThreadIdled)
{
    for (const int delay : {1, 100, 150})
    {
        // Nothing runs for a while: the timer thread sleeps in long rounds.
        juce::Thread::sleep (90);
        const double start = juce::Time::getMillisecondCounterHiRes();
        double ranAt = -1.0;
        int calls = 0;
        DelayedCall::after (delay,
                            [&]
                            {
                                ranAt = juce::Time::getMillisecondCounterHiRes();
                                ++calls;
                            });
        ASSERT_TRUE (MessagePump::runUntil ([&] { return calls > 0; }, 2000)) << delay;
        EXPECT_GE (ranAt - start, (double)delay) << delay;
        MessagePump::runFor (30);
        EXPECT_EQ (calls, 1) << delay;
    }
}
