#pragma once

#include <juce_core/juce_core.h>

// "snapshot BUNDLE --out FILE.png [--size WxH] [--set id=value]... [--state FILE]":
// opens the plug-in's editor in a real top-level window on the X display,
// waits until it has painted and writes what the window shows as PNG. The
// display must be there (main starts Xvfb when none is set).
class SnapshotCommand
{
public:
    // Returns the process exit code.
    static int run (const juce::StringArray& arguments);
};
