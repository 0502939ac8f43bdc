/*
 * Runs the host program as a child process and turns what it prints into entries that tests look
 * up by key. The two bundle variants only build an argument list; withArguments does the
 * launching, reading and parsing for both. A render goes through the same path, then loads the WAV
 * the host wrote into one float vector per channel. Failures are not thrown: they show in the
 * returned object, so callers check the run before using its data.
 */
#include "integration/HostRun.h"

#include <algorithm>
#include <cstdlib>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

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

HostRun HostRun::onBundleOwnDisplay (const juce::String& command, const juce::StringArray& arguments)
{
    juce::StringArray all{command, bundlePath()};
    all.addArray (arguments);
    // env replaces itself with the host, so the exit code and output are still the host's own.
    return withArguments (all, {"/usr/bin/env", "-u", "DISPLAY"});
}

HostRun HostRun::withArguments (const juce::StringArray& arguments, const juce::StringArray& prefix)
{
    juce::StringArray commandLine (prefix);
    commandLine.add (hostPath());
    commandLine.addArray (arguments);

    HostRun run;
    juce::ChildProcess process;
    // Both streams are captured, so error lines containing ": " become entries too.
    run.didStart = process.start (commandLine, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    // The code stays -1 here, with no text and no entries.
    if (!run.didStart)
        return run;

    run.text = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish (timeoutMs))
        process.kill();
    run.code = (int)process.getExitCode();

    for (auto& line : juce::StringArray::fromLines (run.text))
    {
        // Only the first ": " splits, so a value may contain more. "size: 1033x654" has it at 4:
        // the key is "size", and the value starts at 6.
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

// A missing key gives 0.0, just like a printed zero; has() tells them apart.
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

HostRender HostRender::of (juce::StringArray arguments)
{
    // Deletes its file on leaving this function, so the samples must be copied out before then.
    juce::TemporaryFile out (".wav");
    arguments.addArray ({"--out", out.getFile().getFullPathName()});
    HostRender result;
    result.run = HostRun::onBundle ("render", arguments);

    // A failed render leaves no file, and JUCE's reader wants a stream.
    auto stream = out.getFile().createInputStream();
    if (stream == nullptr)
        return result;
    juce::WavAudioFormat wav;
    // The reader takes over the stream; true has it deleted even if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return result;
    result.sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        result.channels.emplace_back (audio.getReadPointer (ch), audio.getReadPointer (ch) + audio.getNumSamples());
    return result;
}

// The channel must exist: after a failed render there are none.
std::vector<float> HostRender::slice (int channel, double startSeconds, double seconds) const
{
    const auto& samples = channels[(size_t)channel];
    // Clamps while still a double, since converting a negative one to size_t is undefined.
    const auto clampIndex = [&samples] (double index)
    { return (size_t)std::clamp (index, 0.0, (double)samples.size()); };
    const auto begin = clampIndex (startSeconds * sampleRate);
    // At 48000 Hz with 96000 samples, 1 s from 1.5 s gives 72000 to 120000, cut to 96000: 24000
    // samples.
    const auto end = clampIndex ((startSeconds + seconds) * sampleRate);
    return {samples.begin() + (std::ptrdiff_t)begin, samples.begin() + (std::ptrdiff_t)end};
}
