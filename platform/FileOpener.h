#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
enum class OpenResult
{
    started,   // the opener is on its way; whether the desktop finds a program is its business
    refused,   // not something this program opens
    notStarted // the opener is missing or could not be started
};

// Opens a file or folder in the program the user's desktop picks for it. On
// Linux it starts `xdg-open PATH` with an argument list, without waiting for
// it: no shell reads the name (JUCE's own calls go through /bin/sh, and run a
// file with the execute bit as a command). Only an existing folder, or an
// existing regular file without any execute bit, is opened; a link counts as
// what it finally points at, and the resolved path is what is handed over.
// Message thread.
OpenResult openInDefaultProgram (const juce::File& fileOrFolder);

namespace detail
{
    OpenResult openWebPage (const char* address);
}

// Opens an https page in the browser. The address is a string literal of the
// program's own, never text from a preset, the state or a settings file: the
// parameter takes character arrays only. Anything but "https://host..." in
// printable ASCII without spaces is refused. Message thread.
template <size_t size> OpenResult openWebPage (const char (&httpsAddress)[size])
{
    return detail::openWebPage (httpsAddress);
}

// Test seam: while one lives, the functions above record each command line
// here, after all their checks, instead of starting it. Message thread only.
class FileOpenerRecorder
{
public:
    FileOpenerRecorder();
    ~FileOpenerRecorder();
    FileOpenerRecorder (const FileOpenerRecorder&) = delete;
    FileOpenerRecorder& operator= (const FileOpenerRecorder&) = delete;

    const juce::Array<juce::StringArray>& getCommandLines() const { return commandLines; }

private:
    friend OpenResult launch (const juce::StringArray&);
    FileOpenerRecorder* previous;
    juce::Array<juce::StringArray> commandLines;
};
} // namespace platform
