// tavro-host: a command-line VST3 host for testing and demonstrating the
// plug-in without a DAW. Only the snapshot and the editor open windows; they
// start an Xvfb of their own when no display is set, so every command runs
// headless.

#include "tools/EditorCommand.h"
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
struct Command
{
    const char* name;
    CommandLine (*commandLine)();
    int (*run) (const CommandLine&);
    bool opensWindows;
};

const Command commands[] = {
    {"info", InfoCommand::commandLine, InfoCommand::run, false},
    {"render", RenderCommand::commandLine, RenderCommand::run, false},
    {"state", StateCommand::commandLine, StateCommand::run, false},
    {"snapshot", SnapshotCommand::commandLine, SnapshotCommand::run, true},
    {"editor", EditorCommand::commandLine, EditorCommand::run, true},
};

const Command* findCommand (const juce::String& name)
{
    for (auto& command : commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

// Every command's usage line; with details, each command's whole help.
juce::String overview (bool details)
{
    juce::String text;
    for (auto& command : commands)
        text << command.commandLine().getUsage() << "\n";
    text << "Prints \"key: value\" lines; errors go to stderr. \"tavro-host COMMAND --help\" explains one command.\n";
    if (details)
        for (auto& command : commands)
            text << "\n" << command.commandLine().getHelp();
    return text;
}

bool isHelp (const juce::String& word)
{
    return word == "help" || word == "--help" || word == "-h";
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 2; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const juce::String name = argc > 1 ? juce::String::fromUTF8 (argv[1]) : juce::String();
    if (isHelp (name))
    {
        // "tavro-host help render" is "tavro-host render --help".
        const auto* asked = arguments.isEmpty() ? nullptr : findCommand (arguments[0]);
        std::fputs ((asked != nullptr ? asked->commandLine().getHelp() : overview (true)).toRawUTF8(), stdout);
        return 0;
    }

    const auto* command = findCommand (name);
    if (command == nullptr)
    {
        Report::error (name.isEmpty() ? juce::String ("no command") : "unknown command \"" + name + "\"");
        std::fputs (overview (false).toRawUTF8(), stderr);
        return 2;
    }

    auto options = command->commandLine();
    juce::String error;
    if (!options.parse (arguments, error))
    {
        Report::error (error + " (tavro-host " + name + " --help lists the options)");
        return 2;
    }
    if (options.wantsHelp())
    {
        std::fputs (options.getHelp().toRawUTF8(), stdout);
        return 0;
    }

    // The snapshot and the editor open windows: Xlib is set up before anything opens the
    // display, and a server of our own, when there is none, outlives JUCE's
    // connections to it.
    VirtualDisplay display;
    if (command->opensWindows)
    {
        XlibSession::prepare();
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
    return command->run (options);
}
