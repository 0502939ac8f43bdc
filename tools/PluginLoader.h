#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// Finds the plug-in class in a VST3 bundle and makes instances of it. Runs on
// the message thread (the VST3 format wants loading and state calls there).
class PluginLoader
{
public:
    PluginLoader() = default;

    // Reads the bundle's description; false with a message when the path is no
    // loadable VST3 bundle.
    bool open (const juce::String& bundlePath, juce::String& error);

    // A fresh instance, or null with a message.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

    const juce::PluginDescription& getDescription() const { return description; }

    // Hands the plug-in a saved state: either as the plug-in saves it itself
    // (the files under tests/data/state-corpus), which JUCE's VST3 host wants
    // wrapped as the component's chunk, or as the host saved it (what the
    // state command writes), which goes in as it is.
    static void loadPluginState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState);

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    bool opened = false;
};
