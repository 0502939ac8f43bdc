#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// One run of the built tavro-host on the built bundle: its exit code, its
// output and the "key: value" lines of that output.
class HostRun
{
public:
    // Runs "tavro-host COMMAND BUNDLE ARGS..." (no shell in between).
    static HostRun onBundle (const juce::String& command, const juce::StringArray& arguments = {});
    // The same without DISPLAY, so that the host starts an Xvfb of its own: a
    // window of another test on a shared display can lie over this one's.
    static HostRun onBundleOwnDisplay (const juce::String& command, const juce::StringArray& arguments = {});
    // Runs tavro-host with exactly these arguments, after the prefix (a
    // command that runs the rest, such as "env -u DISPLAY").
    static HostRun withArguments (const juce::StringArray& arguments, const juce::StringArray& prefix = {});

    static juce::String bundlePath() { return TAVRO_VST3_BUNDLE; }
    static juce::String hostPath() { return TAVRO_HOST_EXE; }

    int exitCode() const { return code; }
    const juce::String& output() const { return text; }
    bool started() const { return didStart; }

    bool has (const juce::String& key) const;
    // The first value for the key, empty when there is none.
    juce::String get (const juce::String& key) const;
    double getNumber (const juce::String& key) const;
    // Every value given for the key, in order (for repeated keys such as "param").
    juce::StringArray getAll (const juce::String& key) const;

private:
    struct Entry
    {
        juce::String key, value;
    };

    bool didStart = false;
    int code = -1;
    juce::String text;
    std::vector<Entry> entries;
};

// A render through the built VST3 into a temporary WAV, read back.
struct HostRender
{
    // Runs "tavro-host render BUNDLE ARGS... --out TEMPORARY.wav".
    static HostRender of (juce::StringArray arguments);

    // Channel's samples from startSeconds on, seconds long (cut at the end).
    std::vector<float> slice (int channel, double startSeconds, double seconds) const;

    HostRun run;
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels;
};
