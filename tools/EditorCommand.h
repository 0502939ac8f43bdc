#pragma once

#include "tools/CommandLine.h"

// "editor BUNDLE [--size WxH] [--state FILE] [--patch FILE]... [--set id=value]...":
// opens the plug-in's editor in a real top-level window on the X display and
// keeps it open, answering the commands of EditorSession on stdin until
// "quit" or the end of stdin. For driving the editor with real input
// (xdotool) and checking what it changed.
class EditorCommand
{
public:
    static CommandLine commandLine();
    static int run (const CommandLine& options);
};
