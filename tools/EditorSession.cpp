/*
 * Turns one line of text into one action on the editor or the plug-in and prints the outcome as
 * key and value lines. The first word picks the action and the rest are its arguments, which each
 * action checks for itself before it changes anything. Failures are reported as lines and leave
 * the session running; only quit makes the caller stop. The session keeps no state of its own:
 * whether the editor is open is asked of the window each time.
 */
#include "tools/EditorSession.h"

#include "processor/PresetFolder.h"
#include "tools/CommandLine.h"
#include "tools/MessageLoop.h"
#include "tools/Report.h"
#include "tools/XWindowCapture.h"
#include "tools/XlibSession.h"

#include <sys/resource.h>

namespace
{
// "idle" runs at most this long, in seconds: ten is the measurement, the
// rest leaves room without letting a typo hang a test.
constexpr double longestIdle = 600.0;
// "close MS" waits at most this long: enough for input already sent to arrive.
constexpr double longestCloseDelayMs = 1000.0;

void fail (const juce::String& why)
{
    Report::line ("fail", why);
}

// User and system time of all threads of the process together, so that work on the plug-in's
// background threads counts too. 1 s and 250000 us give 1.25.
double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}
} // namespace

EditorSession::EditorSession (PreparedPlugin& pluginToUse, EditorWindow& editorToUse)
    : plugin (pluginToUse), editor (editorToUse)
{
}

juce::String EditorSession::help()
{
    return "Commands on stdin, one a line; each answer ends with \"done: COMMAND\":\n"
           "  window            window: X id, position: X,Y, size: WxH\n"
           "  params [KEY...]   param: ID=VALUE (normalised), all or those named\n"
           "  presets           presets_root:, preset_folder: and preset: lines\n"
           "  size WxH          resizes the editor: resized:, size:\n"
           "  idle SECONDS      runs idle, then cpu_percent: of the whole process\n"
           "  close [MS]        closes the editor, after running MS milliseconds first\n"
           "  open              opens it again: open_ms:, then what window says\n"
           "  quit              ends, as the end of stdin does\n";
}

bool EditorSession::handle (const juce::String& line)
{
    auto words = juce::StringArray::fromTokens (line, " \t", "");
    words.removeEmptyStrings();
    // A blank line is no command: it gets no answer at all, not even "done".
    if (words.isEmpty())
        return true;

    const auto command = words[0];
    // From here on words holds only the arguments. A missing one reads as an empty string, since
    // StringArray returns that for an index out of range, so words[0] below needs no check of the
    // count.
    words.remove (0);
    bool goOn = true;
    if (command == "window")
        reportWindow();
    else if (command == "params")
        reportParameters (words);
    else if (command == "presets")
        reportPresets();
    else if (command == "size")
        resize (words[0]);
    else if (command == "idle")
        idle (words[0]);
    else if (command == "close")
        close (words[0]);
    else if (command == "open")
    {
        // openEditor does not look for an editor that is already open, so the check has to be made
        // here.
        if (editor.isOpen())
            fail ("the editor is open");
        else
            openEditor();
    }
    else if (command == "quit")
        goOn = false;
    else
        fail ("unknown command \"" + command + "\" (tavro-host editor --help lists them)");

    // Names the command word alone: "size 800x600" ends with "done: size". Unknown commands and
    // quit get this line too, so a driver can wait for it in every case.
    Report::line ("done", command);
    std::fflush (stdout);
    return goOn;
}

bool EditorSession::openEditor()
{
    juce::String error;
    // The clock covers the whole of the open call, and is read again before the window is
    // reported, so the queries to the X server do not count.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    if (!editor.open (error))
    {
        fail (error);
        return false;
    }
    Report::line ("open_ms", juce::Time::getMillisecondCounterHiRes() - start);
    reportWindow();
    return true;
}

void EditorSession::reportWindow() const
{
    Report::line ("window", (juce::int64)editor.getWindowId());
    const auto position = editor.getScreenPosition();
    Report::line ("position", juce::String (position.x) + "," + juce::String (position.y));
    Report::line ("size", editor.getSize().toString());
    Report::line ("top_level_windows", XWindowCapture::countViewableTopLevelWindows());
    Report::line ("ignored_x_errors", XlibSession::getNumIgnoredErrors());
}

void EditorSession::reportParameters (const juce::StringArray& keys) const
{
    const auto& table = plugin.getParameters();
    // Nine significant digits are enough to read a float back as exactly the same value, so a
    // driver can compare values before and after an edit without rounding doubts.
    const auto report = [] (const juce::String& key, const juce::AudioProcessorParameter& parameter)
    { Report::line ("param", key + "=" + juce::String::formatted ("%.9g", (double)parameter.getValue())); };

    if (keys.isEmpty())
        for (auto* parameter : table.getParameters())
            report (parameter->getParameterID(), *parameter);

    // An unknown key gets its own fail line and the remaining keys are still answered. A found key
    // is echoed as it was typed, not as the parameter's id, so the driver can match answers to its
    // request.
    for (auto& key : keys)
    {
        if (auto* parameter = table.find (key))
            report (key, *parameter);
        else
            fail ("no parameter \"" + key + "\"");
    }
}

void EditorSession::reportPresets() const
{
    const auto root = PresetFolder().getRoot();
    Report::line ("presets_root", root.getFullPathName());
    // Symbolic links are not followed, so a link back to a parent folder cannot make the search
    // run in circles.
    auto entries = root.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
    // The file system lists entries in no fixed order; sorting makes the answer the same from run
    // to run.
    entries.sort();
    for (auto& entry : entries)
        Report::line (entry.isDirectory() ? "preset_folder" : "preset", entry.getRelativePathFrom (root));
}

void EditorSession::resize (const juce::String& sizeText)
{
    WindowSize asked;
    if (!WindowSize::parse (sizeText, asked))
    {
        fail (WindowSize::parseError ("size", sizeText));
        return;
    }
    Report::line ("resized", editor.resize (asked));
    // Read back from the editor after the resize, so this is the size it ended up with, which may
    // not be the one asked for.
    Report::line ("size", editor.getSize().toString());
}

void EditorSession::close (const juce::String& delayText)
{
    double delayMs = 0.0;
    // No argument means no wait; anything given must be a number from 0 to the limit, or the
    // editor stays open.
    if (delayText.isNotEmpty() &&
        (!CommandLine::parseNumber (delayText, delayMs) || delayMs < 0.0 || delayMs > longestCloseDelayMs))
    {
        fail ("close waits up to " + juce::String (longestCloseDelayMs) + " ms, not \"" + delayText + "\"");
        return;
    }
    if (delayMs > 0.0)
        MessageLoop::runFor ((int)delayMs);
    // Asked after the wait and before closing: it says whether there was still an editor to close
    // once the pending input had been handled.
    Report::line ("closed", editor.isOpen());
    editor.close();
}

void EditorSession::idle (const juce::String& secondsText)
{
    double seconds = 0.0;
    if (!CommandLine::parseNumber (secondsText, seconds) || seconds <= 0.0 || seconds > longestIdle)
    {
        fail ("idle wants a number of seconds up to " + juce::String (longestIdle) + ", not \"" + secondsText + "\"");
        return;
    }
    const auto cpuBefore = processCpuSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    MessageLoop::runFor ((int)(seconds * 1000.0));
    // The loop may run longer than asked, so the share below is taken over the time that really
    // passed.
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
    const auto cpu = processCpuSeconds() - cpuBefore;
    Report::line ("idle_seconds", wall);
    Report::line ("cpu_seconds", cpu);
    // 0.5 s of CPU over 10 s gives 5. Several busy threads can take it above 100.
    Report::line ("cpu_percent", wall > 0.0 ? 100.0 * cpu / wall : 0.0);
}
