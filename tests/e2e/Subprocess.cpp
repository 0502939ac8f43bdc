/*
 * Starts a program on pipes with fork and execvpe, feeds its stdin and hands out its stdout line
 * by line under a deadline. start fills in the pid and the two pipe ends that the other member
 * functions work on. isRunning is the one place that reaps the child and stores its exit status;
 * waitForExit and the destructor go through it. Bytes read past the end of a line wait in pending
 * for the next readLine.
 */
#include "e2e/Subprocess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// The parent's environment with the changes applied, as execve wants it.
std::vector<std::string> buildEnvironment (const juce::StringArray& changes)
{
    // With DISPLAY=:1 in the parent, the change "DISPLAY=" leaves the name out and "DISPLAY=:7"
    // replaces it. The old entry is dropped first, so that the name does not appear twice.
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const juce::String text (*entry);
        const auto name = text.upToFirstOccurrenceOf ("=", true, false);
        bool changed = false;
        for (auto& change : changes)
            changed = changed || change.upToFirstOccurrenceOf ("=", true, false) == name;
        if (!changed)
            result.push_back (*entry);
    }
    for (auto& change : changes)
        if (!change.endsWithChar ('='))
            result.push_back (change.toStdString());
    return result;
}

// Folds a wait status into one number: exit code 3 gives 3, an end by SIGKILL gives -9, and -1000
// lies outside both ranges.
int statusOf (int waitStatus)
{
    if (WIFEXITED (waitStatus))
        return WEXITSTATUS (waitStatus);
    if (WIFSIGNALED (waitStatus))
        return -WTERMSIG (waitStatus);
    return -1000;
}
} // namespace

Subprocess::~Subprocess()
{
    closeStdin();
    if (isRunning())
    {
        kill (pid, SIGKILL);
        waitForExit (5000);
    }
    if (fromChild >= 0)
        close (fromChild);
}

bool Subprocess::start (const juce::StringArray& arguments, const juce::StringArray& environmentChanges,
                        const juce::File& stderrFile)
{
    // argv and envp only point into these strings, so each vector of strings is complete before
    // its pointers are taken. All of it is built before fork, which leaves the child little more
    // than system calls.
    std::vector<std::string> argumentTexts;
    for (auto& argument : arguments)
        argumentTexts.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& text : argumentTexts)
        argv.push_back (text.data());
    argv.push_back (nullptr);
    auto environmentTexts = buildEnvironment (environmentChanges);
    std::vector<char*> envp;
    for (auto& text : environmentTexts)
        envp.push_back (text.data());
    envp.push_back (nullptr);
    const auto errorPath = stderrFile.getFullPathName().toStdString();

    int in[2], out[2];
    // Close-on-exec keeps these ends out of other programs started meanwhile; one that held a copy
    // of the write end would keep this child from seeing the end of its stdin. dup2 clears the
    // flag on the child's own copies.
    if (pipe2 (in, O_CLOEXEC) != 0)
        return false;
    if (pipe2 (out, O_CLOEXEC) != 0)
    {
        close (in[0]);
        close (in[1]);
        return false;
    }

    pid = fork();
    if (pid == 0)
    {
        const int errorFile = open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2 (in[0], STDIN_FILENO);
        dup2 (out[1], STDOUT_FILENO);
        dup2 (errorFile >= 0 ? errorFile : out[1], STDERR_FILENO);
        execvpe (argv[0], argv.data(), envp.data());
        // Leaves without the exit handlers copied from the parent. The fork has succeeded by now,
        // so start returns true and a program that was not found shows as exit status 127.
        _exit (127);
    }
    // If the parent kept the write end of stdout, readLine would never see the end of it.
    close (in[0]);
    close (out[1]);
    if (pid < 0)
    {
        close (in[1]);
        close (out[0]);
        return false;
    }
    toChild = in[1];
    fromChild = out[0];
    // A child that has gone must not take us with it through SIGPIPE.
    signal (SIGPIPE, SIG_IGN);
    return true;
}

bool Subprocess::write (const juce::String& text)
{
    const std::string bytes = text.toStdString();
    size_t done = 0;
    while (toChild >= 0 && done < bytes.size())
    {
        const auto wrote = ::write (toChild, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            return false;
        done += (size_t)wrote;
    }
    return toChild >= 0;
}

void Subprocess::closeStdin()
{
    if (toChild >= 0)
        close (toChild);
    toChild = -1;
}

bool Subprocess::readLine (juce::String& line, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    for (;;)
    {
        const auto* bytes = static_cast<const char*> (pending.getData());
        for (size_t i = 0; i < pending.getSize(); ++i)
            if (bytes[i] == '\n')
            {
                line = juce::String::fromUTF8 (bytes, (int)i);
                pending.removeSection (0, i + 1);
                return true;
            }
        // The unsigned difference taken as int survives a wrap of the millisecond counter: 5 ms
        // past the deadline gives -5.
        const int left = (int)(deadline - juce::Time::getMillisecondCounter());
        if (stdoutEnded || fromChild < 0 || left <= 0)
            return false;
        pollfd reader{fromChild, POLLIN, 0};
        if (poll (&reader, 1, left) <= 0)
            continue;
        char buffer[4096];
        const auto got = read (fromChild, buffer, sizeof (buffer));
        if (got <= 0)
            stdoutEnded = true;
        else
            pending.append (buffer, (size_t)got);
    }
}

bool Subprocess::isRunning()
{
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid (pid, &status, WNOHANG) == pid)
    {
        exitStatus = statusOf (status);
        // Once reaped, the pid may belong to another process, so it must not be waited for or
        // killed again.
        pid = -1;
        return false;
    }
    return true;
}

bool Subprocess::waitForExit (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (isRunning())
    {
        if ((int)(deadline - juce::Time::getMillisecondCounter()) <= 0)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

int Subprocess::run (const juce::StringArray& arguments, const juce::StringArray& environmentChanges,
                     juce::String& output, int timeoutMs)
{
    const auto errors = juce::File::createTempFile (".stderr");
    int status = -1000;
    {
        // The end of this scope kills a child that ran out of time, before its stderr file is
        // read.
        Subprocess child;
        if (!child.start (arguments, environmentChanges, errors))
            return status;
        child.closeStdin();
        juce::String line;
        while (child.readLine (line, timeoutMs))
            output << line << "\n";
        if (child.waitForExit (timeoutMs))
            status = child.getExitStatus();
    }
    output << errors.loadFileAsString();
    errors.deleteFile();
    return status;
}
