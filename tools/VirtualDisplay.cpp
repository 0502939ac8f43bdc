#include "tools/VirtualDisplay.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Xvfb reports its display number as soon as it accepts connections.
constexpr int startTimeoutMs = 10000;
// Display numbers tried, well above :0 (where JUCE connects when DISPLAY is
// unset, so a tavro-host without a display would find ours and lose it when
// we exit) and above where xvfb-run -a starts counting (99).
constexpr int firstNumber = 400;
constexpr int numbersToTry = 100;
} // namespace

juce::String VirtualDisplay::getName()
{
    const char* name = std::getenv ("DISPLAY");
    return name != nullptr ? juce::String (name) : juce::String();
}

bool VirtualDisplay::startIfNoDisplay (juce::String& error)
{
    if (getName().isNotEmpty())
        return true;

    for (int number = firstNumber; number < firstNumber + numbersToTry; ++number)
    {
        // A lock file names a display in use (or one that died without
        // cleaning up); either way, not ours to take.
        if (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
            continue;
        if (tryStart (number))
        {
            setenv ("DISPLAY", (":" + juce::String (number)).toRawUTF8(), 1);
            return true;
        }
    }
    error = "Xvfb did not start (is it installed? scripts/setup installs it)";
    return false;
}

bool VirtualDisplay::tryStart (int number)
{
    int reportPipe[2] = {};
    if (pipe (reportPipe) != 0)
        return false;

    const auto name = ":" + std::to_string (number);
    const auto fdText = std::to_string (reportPipe[1]);
    const auto screen = std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + "x24";
    const char* const arguments[] = {"Xvfb", name.c_str(),   "-displayfd", fdText.c_str(), "-screen",
                                     "0",    screen.c_str(), "-nolisten",  "tcp",          nullptr};

    const pid_t child = fork();
    if (child < 0)
    {
        close (reportPipe[0]);
        close (reportPipe[1]);
        return false;
    }
    if (child == 0)
    {
        // The server goes with us, even when we are killed.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        close (reportPipe[0]);
        const int quiet = open ("/dev/null", O_WRONLY);
        dup2 (quiet, STDOUT_FILENO);
        dup2 (quiet, STDERR_FILENO);
        execvp (arguments[0], const_cast<char* const*> (arguments));
        _exit (127);
    }
    close (reportPipe[1]);

    // The server writes its number once it takes connections, and exits
    // without a word when the display is taken.
    std::string reported;
    pollfd reader{reportPipe[0], POLLIN, 0};
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)startTimeoutMs;
    while (reported.find ('\n') == std::string::npos)
    {
        const int left = (int)(deadline - juce::Time::getMillisecondCounter());
        if (left <= 0 || poll (&reader, 1, left) <= 0)
            break;
        char buffer[32];
        const auto got = read (reportPipe[0], buffer, sizeof (buffer));
        if (got <= 0)
            break;
        reported.append (buffer, (size_t)got);
    }
    close (reportPipe[0]);

    if (juce::String (reported).trim() == juce::String (number))
    {
        pid = child;
        return true;
    }
    kill (child, SIGTERM);
    waitpid (child, nullptr, 0);
    return false;
}

VirtualDisplay::~VirtualDisplay()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}
