#pragma once

#include "tools/CommandLine.h"

// "render BUNDLE ... --out FILE.wav": plays MIDI through the plug-in, writes
// the audio to a WAV file and reports its levels and the real-time factor.
class RenderCommand
{
public:
    // The command's options, which are also its --help.
    static CommandLine commandLine();

    // Runs on parsed options; returns the process exit code.
    static int run (const CommandLine& options);
};
