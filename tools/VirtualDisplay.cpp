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

    int reportPipe[2] = {};
    if (pipe (reportPipe) != 0)
    {
        error = "cannot make a pipe for Xvfb";
        return false;
    }

    const auto fdText = std::to_string (reportPipe[1]);
    const auto screen = std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + "x24";
    const char* const arguments[] = {"Xvfb",         "-displayfd", fdText.c_str(), "-screen", "0",
                                     screen.c_str(), "-nolisten",  "tcp",          nullptr};

    const pid_t child = fork();
    if (child < 0)
    {
        close (reportPipe[0]);
        close (reportPipe[1]);
        error = "cannot start Xvfb";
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

    pid = child;
    close (reportPipe[1]);

    std::string number;
    pollfd reader{reportPipe[0], POLLIN, 0};
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)startTimeoutMs;
    while (number.find ('\n') == std::string::npos)
    {
        const int left = (int)(deadline - juce::Time::getMillisecondCounter());
        if (left <= 0 || poll (&reader, 1, left) <= 0)
            break;
        char buffer[32];
        const auto got = read (reportPipe[0], buffer, sizeof (buffer));
        if (got <= 0)
            break;
        number.append (buffer, (size_t)got);
    }
    close (reportPipe[0]);

    const auto display = juce::String (number).trim();
    if (display.isEmpty() || !display.containsOnly ("0123456789"))
    {
        error = "Xvfb did not start (is it installed? scripts/setup installs it)";
        return false;
    }
    setenv ("DISPLAY", (":" + display).toRawUTF8(), 1);
    return true;
}

VirtualDisplay::~VirtualDisplay()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}
