#pragma once

#include "tools/CommandLine.h"

// "info BUNDLE": the plug-in's identity, buses, latency and parameters.
class InfoCommand
{
public:
    // The command's options, which are also its --help.
    static CommandLine commandLine();

    // Runs on parsed options; returns the process exit code.
    static int run (const CommandLine& options);
};
