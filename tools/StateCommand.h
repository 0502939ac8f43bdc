#pragma once

#include "tools/CommandLine.h"

// "state BUNDLE [--out FILE]": moves every parameter off its default, saves
// the state, restores it into a fresh instance and compares every parameter
// by its text (and reports values that the plug-in snapped on the way).
class StateCommand
{
public:
    // The command's options, which are also its --help.
    static CommandLine commandLine();

    // Runs on parsed options; returns the process exit code: 0 when every parameter came back.
    static int run (const CommandLine& options);
};
