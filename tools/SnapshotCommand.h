#pragma once

#include "tools/CommandLine.h"

// "snapshot BUNDLE --out FILE.png [--size WxH] [--state FILE] [--patch FILE]... [--set id=value]...":
// opens the plug-in's editor in a real top-level window on the X display,
// waits until it has painted and writes what the window shows as PNG. The
// display must be there (main starts Xvfb when none is set).
class SnapshotCommand
{
public:
    // The command's options, which are also its --help.
    static CommandLine commandLine();

    // Runs on parsed options; returns the process exit code.
    static int run (const CommandLine& options);
};
