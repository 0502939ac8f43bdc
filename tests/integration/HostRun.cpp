#include "integration/HostRun.h"

#include <cstdlib>

namespace
{
// A render of a few seconds takes well under one; this only stops a hang.
constexpr int timeoutMs = 60000;
} // namespace

HostRun HostRun::onBundle (const juce::String& command, const juce::StringArray& arguments)
{
    juce::StringArray all{command, bundlePath()};
    all.addArray (arguments);
    return withArguments (all);
}

HostRun HostRun::withArguments (const juce::StringArray& arguments)
{
    juce::StringArray commandLine{hostPath()};
    commandLine.addArray (arguments);

    HostRun run;
    juce::ChildProcess process;
    run.didStart = process.start (commandLine, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    if (!run.didStart)
        return run;

    run.text = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish (timeoutMs))
        process.kill();
    run.code = (int)process.getExitCode();

    for (auto& line : juce::StringArray::fromLines (run.text))
    {
        const int colon = line.indexOf (": ");
        if (colon > 0)
            run.entries.push_back ({line.substring (0, colon), line.substring (colon + 2)});
    }
    return run;
}

bool HostRun::has (const juce::String& key) const
{
    for (auto& entry : entries)
        if (entry.key == key)
            return true;
    return false;
}

juce::String HostRun::get (const juce::String& key) const
{
    for (auto& entry : entries)
        if (entry.key == key)
            return entry.value;
    return {};
}

double HostRun::getNumber (const juce::String& key) const
{
    // strtod reads "-inf" too, which the host prints for silence in dB.
    return std::strtod (get (key).toRawUTF8(), nullptr);
}

juce::StringArray HostRun::getAll (const juce::String& key) const
{
    juce::StringArray values;
    for (auto& entry : entries)
        if (entry.key == key)
            values.add (entry.value);
    return values;
}
