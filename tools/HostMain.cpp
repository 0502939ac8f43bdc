// tavro-host: a command-line VST3 host for testing and demonstrating the
// plug-in without a DAW. No editor is ever opened, so it runs headless.

#include "tools/InfoCommand.h"
#include "tools/RenderCommand.h"
#include "tools/Report.h"
#include "tools/StateCommand.h"

#include <cstdio>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const char* const usage = "usage: tavro-host info BUNDLE\n"
                          "       tavro-host render BUNDLE [options] --out FILE.wav\n"
                          "       tavro-host state BUNDLE [--out FILE]\n";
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

    // The message manager: VST3 plug-ins are made, and their state moved, on
    // this thread.
    juce::ScopedJuceInitialiser_GUI juce;

    if (command == "info")
        return InfoCommand::run (arguments);
    if (command == "render")
        return RenderCommand::run (arguments);
    if (command == "state")
        return StateCommand::run (arguments);

    Report::error (command.isEmpty() ? juce::String ("no command") : "unknown command \"" + command + "\"");
    std::fputs (usage, stderr);
    return 2;
}
