/*
 * Waits with a timer that compares the clock with a deadline, re-arms itself while time remains,
 * and otherwise deletes itself and runs the function.
 */
#include "gui/editor/DelayedCall.h"

#include <cmath>
#include <juce_events/juce_events.h>

namespace
{
// Owns itself from start to its one call.
class Invoker final : private juce::Timer
{
public:
    Invoker (int milliseconds, std::function<void()> f)
        : deadlineMs (juce::Time::getMillisecondCounterHiRes() + milliseconds), function (std::move (f))
    {
        // A zero or negative delay still takes one tick of 1 ms, so the function does not run
        // inside the caller.
        startTimer (juce::jmax (1, milliseconds));
    }

private:
    void timerCallback() override
    {
        const double remaining = deadlineMs - juce::Time::getMillisecondCounterHiRes();
        if (remaining > 0.0)
        {
            // Rounded up so as not to aim short of the deadline: 12.4 ms left waits 13.
            startTimer (juce::jmax (1, (int)std::ceil (remaining)));
            return;
        }
        stopTimer();
        // Moved to a local because the delete below destroys the member.
        auto f = std::move (function);
        delete this;
        f();
    }

    const double deadlineMs; // on the high-resolution millisecond counter
    std::function<void()> function;
};
} // namespace

void DelayedCall::after (int milliseconds, std::function<void()> function)
{
    new Invoker (milliseconds, std::move (function));
}
