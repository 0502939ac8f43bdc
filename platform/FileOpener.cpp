#include "platform/FileOpener.h"

#include <cctype>
#include <cstring>

#if JUCE_LINUX || JUCE_BSD
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;
#endif

namespace platform
{
namespace
{
    // The recorder in use, or null to start programs. Message thread only.
    FileOpenerRecorder* recorder = nullptr;

    constexpr const char* opener = "xdg-open";

    bool isHttpsAddress (const char* address)
    {
        constexpr const char prefix[] = "https://";
        constexpr auto prefixLength = sizeof (prefix) - 1;
        if (address == nullptr || std::strncmp (address, prefix, prefixLength) != 0)
            return false;
        // A host must follow; this also keeps out "https:///etc/passwd".
        const auto first = (unsigned char)address[prefixLength];
        if (!std::isalnum (first))
            return false;
        // Printable ASCII without spaces: all an address of ours ever holds.
        for (const char* p = address; *p != 0; ++p)
            if ((unsigned char)*p <= ' ' || (unsigned char)*p >= 0x7f)
                return false;
        return true;
    }

#if JUCE_LINUX || JUCE_BSD
    // The first executable file of that name in an absolute PATH folder; the
    // empty and relative entries would let the working folder supply the
    // program. Empty when there is none.
    std::string findOnPath (const std::string& program)
    {
        const char* variable = std::getenv ("PATH");
        const std::string folders = variable != nullptr ? variable : "/usr/local/bin:/usr/bin:/bin";
        for (size_t start = 0; start <= folders.size();)
        {
            const auto end = std::min (folders.find (':', start), folders.size());
            const auto folder = folders.substr (start, end - start);
            start = end + 1;
            if (folder.empty() || folder[0] != '/')
                continue;
            const auto candidate = folder + "/" + program;
            struct stat status;
            if (stat (candidate.c_str(), &status) == 0 && S_ISREG (status.st_mode) &&
                access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return {};
    }

    pid_t forkInChild()
    {
#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 34)
        return _Fork(); // async-signal-safe, unlike fork()
#endif
#endif
        return fork();
    }

    // Leaves only the standard streams to the started program: the host's
    // files, sockets and pipes close on exec. Async-signal-safe.
    void closeOnExecFrom (int firstFd, int fallbackLimit)
    {
#if defined(CLOSE_RANGE_CLOEXEC)
        if (close_range ((unsigned)firstFd, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
            return;
#endif
        for (int fd = firstFd; fd < fallbackLimit; ++fd)
            fcntl (fd, F_SETFD, FD_CLOEXEC);
    }

    // The descriptor moved above the standard streams, close-on-exec: a host
    // that closed its stdin would otherwise get /dev/null or the report pipe
    // there, where the child's dup2 calls would lose it.
    int aboveStandardStreams (int fd)
    {
        if (fd < 0 || fd > STDERR_FILENO)
            return fd;
        const int moved = fcntl (fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close (fd);
        return moved;
    }

    // Starts the program and returns without waiting for it. A middle child
    // starts it and exits at once, so the program is init's to reap (never a
    // zombie of the host's) and runs in a session of its own, with its
    // standard streams on /dev/null. 0, or the errno of the failure; a failed
    // exec reports its errno through a pipe that a successful one closes.
    int startDetached (const std::string& program, const std::vector<std::string>& arguments)
    {
        // Everything the children use is made here: after fork only
        // async-signal-safe calls are allowed, the host's other threads may
        // hold locks (malloc's among them).
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        argv.push_back (nullptr);
        char** const envp = environ;
        // Descriptors above this are left alone when close_range is missing;
        // the cap bounds the loop where the limit is set very high.
        const int fallbackLimit = (int)std::min (sysconf (_SC_OPEN_MAX), 65536L);
        struct sigaction defaultAction
        {
        };
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset (&defaultAction.sa_mask);
        sigset_t allSignals, noSignals, previousMask;
        sigfillset (&allSignals);
        sigemptyset (&noSignals);

        const int devNull = aboveStandardStreams (open ("/dev/null", O_RDWR | O_CLOEXEC));
        if (devNull < 0)
            return errno;
        int report[2] = {-1, -1};
        if (pipe2 (report, O_CLOEXEC) != 0 || (report[0] = aboveStandardStreams (report[0])) < 0 ||
            (report[1] = aboveStandardStreams (report[1])) < 0)
        {
            const int error = errno;
            for (int fd : {devNull, report[0], report[1]})
                if (fd >= 0)
                    close (fd);
            return error;
        }

        // Blocked across the fork, so that none of the host's signal handlers
        // runs in a child before the child has put them back to default.
        pthread_sigmask (SIG_SETMASK, &allSignals, &previousMask);
        const pid_t middle = fork();
        if (middle == 0)
        {
            for (int signal = 1; signal < NSIG; ++signal)
                sigaction (signal, &defaultAction, nullptr);
            const pid_t child = forkInChild();
            if (child == 0)
            {
                setsid();
                for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                    dup2 (devNull, stream);
                closeOnExecFrom (STDERR_FILENO + 1, fallbackLimit);
                sigprocmask (SIG_SETMASK, &noSignals, nullptr);
                execve (program.c_str(), argv.data(), envp);
            }
            if (child > 0)
                _exit (0);
            const int error = errno;
            [[maybe_unused]] const auto written = write (report[1], &error, sizeof (error));
            _exit (127);
        }
        const int forkError = errno;
        pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
        close (report[1]);
        close (devNull);
        if (middle < 0)
        {
            close (report[0]);
            return forkError;
        }

        // The middle child ends at once. ECHILD: the host reaps its children itself.
        while (waitpid (middle, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        int error = 0;
        ssize_t received = 0;
        while ((received = read (report[0], &error, sizeof (error))) < 0 && errno == EINTR)
        {
        }
        close (report[0]);
        // End of file without a word: the program was started.
        return received == (ssize_t)sizeof (error) ? error : 0;
    }
#endif
} // namespace

// The one place a command line is started, or recorded by a test.
OpenResult launch (const juce::StringArray& commandLine)
{
    if (recorder != nullptr)
    {
        recorder->commandLines.add (commandLine);
        return OpenResult::started;
    }

#if JUCE_LINUX || JUCE_BSD
    const auto program = findOnPath (commandLine[0].toStdString());
    if (program.empty())
        return OpenResult::notStarted;
    std::vector<std::string> arguments;
    for (auto& argument : commandLine)
        arguments.push_back (argument.toStdString());
    return startDetached (program, arguments) == 0 ? OpenResult::started : OpenResult::notStarted;
#else
    const auto& target = commandLine[1];
    const bool opened = target.startsWith ("https://") ? juce::URL (target).launchInDefaultBrowser()
                                                       : juce::File (target).startAsProcess();
    return opened ? OpenResult::started : OpenResult::notStarted;
#endif
}

FileOpenerRecorder::FileOpenerRecorder() : previous (recorder)
{
    recorder = this;
}

FileOpenerRecorder::~FileOpenerRecorder()
{
    recorder = previous;
}

OpenResult openInDefaultProgram (const juce::File& fileOrFolder)
{
    const auto path = fileOrFolder.getFullPathName();
    // An absolute path also keeps the argument from starting with '-', which
    // xdg-open would read as an option.
    if (!juce::File::isAbsolutePath (path))
        return OpenResult::refused;

#if JUCE_LINUX || JUCE_BSD
    // Checked and handed over with every link resolved, so a link to a
    // program counts as that program.
    char* resolved = realpath (path.toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return OpenResult::refused;
    const auto canonical = juce::String::fromUTF8 (resolved);
    std::free (resolved);

    struct stat status;
    if (stat (canonical.toRawUTF8(), &status) != 0)
        return OpenResult::refused;
    const bool isFolder = S_ISDIR (status.st_mode);
    // A desktop entry names a command, and file managers run it when it is opened.
    const bool isDocument = S_ISREG (status.st_mode) && (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 &&
                            !canonical.endsWithIgnoreCase (".desktop");
    if (!isFolder && !isDocument)
        return OpenResult::refused;
    return launch ({opener, canonical});
#else
    if (!fileOrFolder.isDirectory() && !fileOrFolder.existsAsFile())
        return OpenResult::refused;
    return launch ({opener, path});
#endif
}

OpenResult detail::openWebPage (const char* address)
{
    if (!isHttpsAddress (address))
        return OpenResult::refused;
    return launch ({opener, juce::String::fromUTF8 (address)});
}
} // namespace platform
