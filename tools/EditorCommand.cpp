/*
 * Opens a plug-in's editor in a window, then alternates between running the message loop and
 * handing lines from stdin to the session. The options are checked before the plug-in is prepared,
 * and the plug-in is prepared before the window opens. The exit code tells a driver how it ended:
 * 2 for bad usage, 1 for an editor that did not open, the code from preparing the plug-in when
 * that fails, and 0 after quit or the end of input.
 */
#include "tools/EditorCommand.h"

#include "tools/EditorSession.h"
#include "tools/EditorWindow.h"
#include "tools/LineReader.h"
#include "tools/MessageLoop.h"
#include "tools/PatchOptions.h"
#include "tools/PreparedPlugin.h"
#include "tools/Report.h"
#include "tools/VirtualDisplay.h"
#include "tools/WindowSize.h"

#include <cstdio>
#include <unistd.h>

namespace
{
// How long the loop runs between looks at stdin: a command waits at most
// this long before it is read.
constexpr int stdinPollMs = 10;
} // namespace

CommandLine EditorCommand::commandLine()
{
    std::vector<CommandLine::Option> list{WindowSize::option()};
    for (auto& option : PatchOptions::options())
        list.push_back (option);
    return CommandLine ("editor BUNDLE [options]",
                        "Opens the plug-in's editor in a real window (on an Xvfb of its own when no display is set) "
                        "and keeps it open, answering commands on stdin; prints \"ready: yes\" once the window "
                        "shows.\n" +
                            EditorSession::help(),
                        std::move (list));
}

int EditorCommand::run (const CommandLine& options)
{
    if (options.getPositional().size() != 1)
    {
        Report::error (options.getUsage());
        return 2;
    }
    std::optional<WindowSize> asked;
    if (juce::String error; !WindowSize::fromOptions (options, asked, error))
    {
        Report::error (error);
        return 2;
    }

    // A driver reads each answer as it comes.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);

    PreparedPlugin plugin;
    if (const int code = plugin.prepare (options); code != 0)
        return code;

    // Declared after the plug-in, so it goes first.
    EditorWindow editor (plugin.getInstance());
    EditorSession session (plugin, editor);
    Report::line ("plugin", plugin.getDescription().name);
    Report::line ("display", VirtualDisplay::getName());
    if (!session.openEditor())
    {
        Report::error ("the editor did not open");
        return 1;
    }
    // Without a size option the editor keeps the size it opened with and neither line is printed.
    if (asked)
    {
        Report::line ("resized", editor.resize (*asked));
        Report::line ("size", editor.getSize().toString());
    }
    // Comes after any resize, so a driver that waits for this line can start sending commands
    // knowing the start-up report is complete.
    Report::line ("ready", true);
    std::fflush (stdout);

    LineReader input (STDIN_FILENO);
    for (;;)
    {
        MessageLoop::runFor (stdinPollMs);
        juce::String line;
        // Takes every line that is ready before looking for the end, so commands piped in ahead of
        // a closed stdin are still carried out.
        while (input.next (line))
            if (!session.handle (line))
                return 0;
        if (input.atEnd())
            return 0;
    }
}
