#include "platform/FileOpener.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform
{
namespace
{
    // The recorder in use, or null to start programs. Message thread only.
    FileOpenerRecorder* recorder = nullptr;

    bool isWebPage (const juce::String& text)
    {
        for (auto* scheme : {"http://", "https://", "mailto:"})
            if (text.startsWithIgnoreCase (scheme))
                return text.length() > juce::String (scheme).length();
        return false;
    }

#if JUCE_LINUX || JUCE_BSD
    bool start (const juce::StringArray& commandLine)
    {
        // Started programs that have not been waited for yet: xdg-open often waits
        // for the program it starts, and a child nobody waits for stays a zombie.
        // Each launch reaps the ones that ended (isRunning waits for them).
        static std::vector<std::unique_ptr<juce::ChildProcess>> running;
        running.erase (std::remove_if (running.begin(), running.end(), [] (auto& p) { return !p->isRunning(); }),
                       running.end());

        auto process = std::make_unique<juce::ChildProcess>();
        // No output wanted: it goes to /dev/null rather than into a pipe nobody reads.
        if (!process->start (commandLine, 0))
            return false;
        running.push_back (std::move (process));
        return true;
    }
#endif
} // namespace

FileOpenerRecorder::FileOpenerRecorder() : previous (recorder)
{
    recorder = this;
}

FileOpenerRecorder::~FileOpenerRecorder()
{
    recorder = previous;
}

bool openInDefaultProgram (const juce::String& fileOrUrl)
{
    juce::String target;
    if (isWebPage (fileOrUrl))
    {
        target = fileOrUrl;
    }
    else
    {
        // An absolute path also keeps the argument from starting with '-',
        // which xdg-open would read as an option.
        if (!juce::File::isAbsolutePath (fileOrUrl))
            return false;
        const juce::File file (fileOrUrl);
        if (!file.exists())
            return false;
        target = file.getFullPathName();
    }

    const juce::StringArray commandLine{"xdg-open", target};
    if (recorder != nullptr)
    {
        recorder->commandLines.add (commandLine);
        return true;
    }

#if JUCE_LINUX || JUCE_BSD
    return start (commandLine);
#else
    return isWebPage (target) ? juce::URL (target).launchInDefaultBrowser() : juce::File (target).startAsProcess();
#endif
}
} // namespace platform
