/*
 * Runs one host process and talks to it in text lines: a command goes out, and "key: value" lines
 * come back until a "done" line names that command. The constructor starts the process and reads
 * up to its "ready" line; from then on parameters, presets and window bounds are all read through
 * ask(). quit() ends the dialogue and gives the exit status. Commands and replies collect in one
 * log, which transcript() puts before the host's stderr.
 */
#include "e2e/HostSession.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// How often the waits ask again.
constexpr int pollMs = 20;

juce::File homeFile (const juce::String& name)
{
    return juce::File (juce::String (std::getenv ("HOME"))).getChildFile (name);
}

// Splits at the first ": " only, so "fail: a: b" gives key "fail" and value "a: b". Without a
// separator, key and value stay as they were.
bool splitLine (const juce::String& line, juce::String& key, juce::String& value)
{
    if (!line.contains (": "))
        return false;
    key = line.upToFirstOccurrenceOf (": ", false, false);
    value = line.fromFirstOccurrenceOf (": ", false, false);
    return true;
}
} // namespace

juce::String HostSession::Answer::get (const juce::String& key) const
{
    // The first match wins; a missing key reads the same as an empty value.
    for (auto& [k, v] : lines)
        if (k == key)
            return v;
    return {};
}

juce::StringArray HostSession::Answer::getAll (const juce::String& key) const
{
    juce::StringArray values;
    for (auto& [k, v] : lines)
        if (k == key)
            values.add (v);
    return values;
}

juce::String HostSession::Answer::text() const
{
    juce::String result;
    for (auto& [k, v] : lines)
        result << k << ": " << v << "\n";
    return result + (complete ? "" : "(no \"done\")\n");
}

HostSession::HostSession (const juce::StringArray& arguments)
{
    static int sessions = 0;
    const juce::String session (++sessions);
    stderrFile = homeFile ("host-stderr-" + session + ".txt");
    // A home of its own: each session starts with a fresh presets folder,
    // whatever the sessions before it saved.
    const auto home = homeFile ("home-" + session);
    home.createDirectory();

    juce::StringArray command{TAVRO_HOST_EXE, "editor", TAVRO_VST3_BUNDLE};
    command.addArray (arguments);
    if (!process.start (command, {"DISPLAY=", "HOME=" + home.getFullPathName()}, stderrFile))
    {
        log << "tavro-host did not start\n";
        return;
    }

    juce::String line;
    // The timeout starts afresh for each line, so startup as a whole may take longer. A "ready"
    // line with another value than "yes" still completes the startup answer but leaves the session
    // not ready.
    while (process.readLine (line, startTimeoutMs))
    {
        log << line << "\n";
        juce::String key, value;
        if (!splitLine (line, key, value))
            continue;
        startup.lines.emplace_back (key, value);
        if (key == "ready")
        {
            ready = value == "yes";
            startup.complete = true;
            break;
        }
    }
    display = startup.get ("display");
    takeWindow (startup);
}

HostSession::~HostSession()
{
    if (process.isRunning())
    {
        process.write ("quit\n");
        process.closeStdin();
        process.waitForExit (answerTimeoutMs);
    }
}

HostSession::Answer HostSession::ask (const juce::String& command, int timeoutMs)
{
    Answer answer;
    log << "> " << command << "\n";
    if (!process.write (command + "\n"))
        return answer;

    // The closing line carries the command's first word alone: "params some_id" ends at "done:
    // params". A "done" for another word is stored like any other line.
    const auto word = command.upToFirstOccurrenceOf (" ", false, false);
    juce::String line;
    while (process.readLine (line, timeoutMs))
    {
        log << line << "\n";
        juce::String key, value;
        if (!splitLine (line, key, value))
            continue;
        if (key == "done" && value == word)
        {
            answer.complete = true;
            break;
        }
        answer.lines.emplace_back (key, value);
    }
    takeWindow (answer);
    return answer;
}

void HostSession::takeWindow (const Answer& answer)
{
    // Answers lacking either key leave the last known bounds in place. "10,20" with "1033x654"
    // gives {10, 20, 1033, 654}.
    const auto position = answer.get ("position");
    const auto size = answer.get ("size");
    if (position.isEmpty() || size.isEmpty())
        return;
    windowBounds = {position.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                    position.fromFirstOccurrenceOf (",", false, false).getIntValue(),
                    size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                    size.fromFirstOccurrenceOf ("x", false, false).getIntValue()};
}

double HostSession::parameter (const juce::String& key)
{
    const auto answer = ask ("params " + key);
    const auto value = answer.get ("param");
    // Including "=" in the prefix keeps "gain" from accepting "gain2=0.5".
    if (answer.failed() || !value.startsWith (key + "="))
        return std::numeric_limits<double>::quiet_NaN();
    return value.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
}

double HostSession::waitForParameter (const juce::String& key, const std::function<bool (double)>& condition,
                                      int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    for (;;)
    {
        const double value = parameter (key);
        // The signed difference survives the counter's wrap: deadline 5 at time 4294967290 leaves
        // 11 ms. NaN never reaches the condition, and on timeout the last reading is returned, so
        // callers must check it themselves.
        if ((!std::isnan (value) && condition (value)) || (int)(deadline - juce::Time::getMillisecondCounter()) <= 0)
            return value;
        juce::Thread::sleep (pollMs);
    }
}

juce::StringArray HostSession::presets()
{
    const auto answer = ask ("presets");
    auto entries = answer.getAll ("preset");
    // Folders follow the files and end in "/", so comparing the whole list also shows an
    // unexpected folder.
    for (auto& folder : answer.getAll ("preset_folder"))
        entries.add (folder + "/");
    return entries;
}

juce::StringArray HostSession::waitForPresets (const std::function<bool (const juce::StringArray&)>& condition,
                                               int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    for (;;)
    {
        const auto entries = presets();
        // Unlike in waitForParameter, an answer that failed is not filtered out: the condition may
        // see an empty list.
        if (condition (entries) || (int)(deadline - juce::Time::getMillisecondCounter()) <= 0)
            return entries;
        juce::Thread::sleep (pollMs);
    }
}

int HostSession::quit()
{
    if (process.isRunning())
    {
        log << "> quit\n";
        process.write ("quit\n");
        process.closeStdin();
        juce::String line;
        // Reads on until no line comes, so the host's last words reach the transcript before the
        // wait for its exit.
        while (process.readLine (line, answerTimeoutMs))
            log << line << "\n";
    }
    // Not exiting in time gives -1000, which a caller expecting 0 sees as a failure.
    if (!process.waitForExit (answerTimeoutMs))
        return -1000;
    return process.getExitStatus();
}

juce::String HostSession::transcript() const
{
    return "--- host session ---\n" + log + "--- stderr ---\n" + stderrFile.loadFileAsString();
}
