/*
 * Turns each pointer or key action into one xdotool command line and runs it with DISPLAY set to
 * the chosen display. The public methods only build arguments; run takes exit status 0 as success
 * and otherwise keeps the command and its output in lastError, which a later success does not
 * clear.
 */
#include "e2e/Xdo.h"

#include "e2e/Subprocess.h"

namespace
{
// xdotool ends as soon as its requests are sent; this bounds a hang only.
constexpr int xdotoolTimeoutMs = 20000;
// Between the steps of a drag, as a hand's movement has its events apart.
const juce::String stepPause = "0.01";

juce::StringArray moveArguments (juce::Point<int> at)
{
    return {"mousemove", juce::String (at.x), juce::String (at.y)};
}
} // namespace

Xdo::Xdo (const juce::String& displayToUse) : display (displayToUse) {}

bool Xdo::run (const juce::StringArray& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addArray (arguments);
    juce::String output;
    const int status = Subprocess::run (command, {"DISPLAY=" + display}, output, xdotoolTimeoutMs);
    if (status != 0)
        lastError = command.joinIntoString (" ") + " -> " + juce::String (status) + "\n" + output;
    return status == 0;
}

bool Xdo::moveTo (juce::Point<int> at)
{
    return run (moveArguments (at));
}

bool Xdo::click (juce::Point<int> at, int button)
{
    auto arguments = moveArguments (at);
    arguments.addArray ({"click", juce::String (button)});
    return run (arguments);
}

bool Xdo::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    auto arguments = moveArguments (from);
    arguments.addArray ({"mousedown", "1"});
    for (int i = 1; i <= steps; ++i)
    {
        // Multiplying before dividing keeps short drags moving: 5 pixels in 12 steps give offsets
        // of 0, 0, 1, 1, 2 and so on, and the last step gives exactly 5, so the button goes up on
        // the target.
        const auto at = from + (to - from) * i / steps;
        arguments.addArray ({"sleep", stepPause});
        arguments.addArray (moveArguments (at));
    }
    arguments.addArray ({"sleep", stepPause, "mouseup", "1"});
    return run (arguments);
}

bool Xdo::key (const juce::String& keys)
{
    return run ({"key", "--delay", "20", keys});
}

bool Xdo::type (const juce::String& text)
{
    return run ({"type", "--delay", "20", text});
}
