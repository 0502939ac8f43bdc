#pragma once

#include "tools/EditorWindow.h"
#include "tools/PreparedPlugin.h"

#include <juce_core/juce_core.h>

// The editor command's line protocol: one command a line on stdin, the
// answer as "key: value" lines on stdout closed by "done: COMMAND", so that a
// driver (the end-to-end tests) knows where each answer ends. A command that
// cannot be carried out answers "fail: why" before its "done".
//
//   window            window: X id (0 while closed), position: X,Y, size: WxH,
//                     top_level_windows: N (mapped on the screen: menus count)
//   params [KEY...]   param: ID=VALUE (normalised) for every parameter, or for
//                     each KEY (an id, a name or the plug-in's own id) as given
//   presets           presets_root: PATH, then preset_folder: and preset:
//                     lines with paths inside the root, sorted
//   size WxH          resized: yes|no, size: WxH
//   idle SECONDS      runs that long, then idle_seconds:, cpu_seconds: and
//                     cpu_percent: (of one core) of the whole process
//   close [MS]        closed: yes (no when it was not open); with MS, runs the
//                     loop that long first, so that input already sent
//                     (a click) arrives before the editor goes
//   open              open_ms: time to a mapped window, then what window says
//   quit              ends the host, as the end of stdin does
//
// Commands run from the top of the host's loop, never inside a message, so
// that open and idle can run the message loop themselves.
class EditorSession
{
public:
    EditorSession (PreparedPlugin& plugin, EditorWindow& editor);

    // Carries out one command line; false after quit.
    bool handle (const juce::String& line);

    // What "open" reports; the command's start-up reports it too.
    bool openEditor();
    void reportWindow() const;

    static juce::String help();

private:
    void reportParameters (const juce::StringArray& keys) const;
    void reportPresets() const;
    void resize (const juce::String& sizeText);
    void idle (const juce::String& secondsText);
    void close (const juce::String& delayText);

    PreparedPlugin& plugin;
    EditorWindow& editor;
};
