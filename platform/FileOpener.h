#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Opens a file or folder in the program the user's desktop picks for it, or a
// web page (http, https or mailto) in the browser. On Linux it starts
// `xdg-open TARGET` with an argument list: no shell reads the name, and an
// executable file is opened, not run (JUCE's own calls do both through
// /bin/sh). Only an existing file or folder given by an absolute path, or one
// of those URLs, is opened; false otherwise or when the program cannot start.
bool openInDefaultProgram (const juce::String& fileOrUrl);

// Test seam: while one lives, openInDefaultProgram records each command line
// here instead of starting it. Message thread only.
class FileOpenerRecorder
{
public:
    FileOpenerRecorder();
    ~FileOpenerRecorder();
    FileOpenerRecorder (const FileOpenerRecorder&) = delete;
    FileOpenerRecorder& operator= (const FileOpenerRecorder&) = delete;

    const juce::Array<juce::StringArray>& getCommandLines() const { return commandLines; }

private:
    friend bool openInDefaultProgram (const juce::String&);
    FileOpenerRecorder* previous;
    juce::Array<juce::StringArray> commandLines;
};
} // namespace platform
