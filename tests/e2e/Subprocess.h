#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

// A program started without a shell, with an environment of our choosing
// (juce::ChildProcess can set neither that nor the child's stdin), its stdin
// and stdout on pipes and its stderr in a file.
class Subprocess
{
public:
    Subprocess() = default;
    // Ends a child still running (SIGKILL) and reaps it.
    ~Subprocess();
    Subprocess (const Subprocess&) = delete;
    Subprocess& operator= (const Subprocess&) = delete;

    // arguments[0] is looked up on PATH. Each "NAME=" entry of environmentChanges
    // removes NAME, any other "NAME=VALUE" sets it. False when it cannot start.
    bool start (const juce::StringArray& arguments, const juce::StringArray& environmentChanges,
                const juce::File& stderrFile);

    // Writes all of the text to the child's stdin.
    bool write (const juce::String& text);
    void closeStdin();
    // The next line of stdout (without "\n"), waiting up to timeoutMs; false
    // at the end of stdout or when the time is up.
    bool readLine (juce::String& line, int timeoutMs);

    // Waits up to timeoutMs for the child to end; true when it has.
    bool waitForExit (int timeoutMs);
    bool isRunning();
    // How it ended: its exit code, or minus the signal that ended it.
    int getExitStatus() const { return exitStatus; }

    // Runs a program to its end (up to timeoutMs, then kills it) with stdout
    // and stderr into output; returns its exit status, or -1000 when it did
    // not start or end.
    static int run (const juce::StringArray& arguments, const juce::StringArray& environmentChanges,
                    juce::String& output, int timeoutMs);

private:
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    int exitStatus = -1000;
    juce::MemoryBlock pending;
    bool stdoutEnded = false;
};
