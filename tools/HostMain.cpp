// tavro-host: a command-line VST3 host for testing and demonstrating the
// plug-in without a DAW. Only the snapshot opens a window; it starts an Xvfb
// of its own when no display is set, so every command runs headless.

#include "tools/InfoCommand.h"
#include "tools/RenderCommand.h"
#include "tools/Report.h"
#include "tools/SnapshotCommand.h"
#include "tools/StateCommand.h"
#include "tools/VirtualDisplay.h"
#include "tools/XlibSession.h"

#include <cstdio>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const char* const usage = "usage: tavro-host info BUNDLE\n"
                          "       tavro-host render BUNDLE [options] --out FILE.wav\n"
                          "       tavro-host state BUNDLE [--out FILE]\n"
                          "       tavro-host snapshot BUNDLE --out FILE.png [--size WxH] [--set id=normalised]... "
                          "[--set-text id=text]... [--state FILE]\n";
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 2; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const juce::String command = argc > 1 ? juce::String::fromUTF8 (argv[1]) : juce::String();
    if (command == "help" || command == "--help" || command == "-h")
    {
        std::fputs (usage, stdout);
        return 0;
    }

    // A snapshot opens windows: Xlib is set up before anything opens the
    // display, and a server of our own, when there is none, outlives JUCE's
    // connections to it.
    VirtualDisplay display;
    if (command == "snapshot")
    {
        XlibSession::prepare();
        juce::String error;
        if (!display.startIfNoDisplay (error))
        {
            Report::error (error);
            return 1;
        }
        Report::line ("own_display", display.isOwn());
    }

    // The message manager: VST3 plug-ins are made, and their state moved, on
    // this thread.
    juce::ScopedJuceInitialiser_GUI juce;

    if (command == "info")
        return InfoCommand::run (arguments);
    if (command == "render")
        return RenderCommand::run (arguments);
    if (command == "state")
        return StateCommand::run (arguments);
    if (command == "snapshot")
        return SnapshotCommand::run (arguments);

    Report::error (command.isEmpty() ? juce::String ("no command") : "unknown command \"" + command + "\"");
    std::fputs (usage, stderr);
    return 2;
}
