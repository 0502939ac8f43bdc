/*
 * Moves the real pointer by running xdotool as a child process and waiting for it to finish.
 */
#include "support/gui/RealInput.h"

namespace
{
// xdotool returns at once; this only bounds a hang.
constexpr int timeoutMs = 10000;

bool runXdotool (const juce::StringArray& arguments)
{
    juce::StringArray commandLine{"xdotool"};
    commandLine.addArray (arguments);
    juce::ChildProcess process;
    if (!process.start (commandLine, 0))
        return false;
    // Running out of time counts as failure, just like a non-zero exit code.
    return process.waitForProcessToFinish (timeoutMs) && process.getExitCode() == 0;
}
} // namespace

bool RealInput::movePointer (juce::Point<int> screenPosition)
{
    return runXdotool ({"mousemove", juce::String (screenPosition.x), juce::String (screenPosition.y)});
}
