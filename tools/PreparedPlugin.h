#pragma once

#include "tools/BlockRenderer.h"
#include "tools/CommandLine.h"
#include "tools/ParameterTable.h"
#include "tools/PluginLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// The plug-in of a command's BUNDLE argument, loaded, prepared and set up
// from the patch options (--state, --patch, --set, --set-text), with one
// silent block run so that the settings reach its processor side: what the
// commands that show the editor start from.
class PreparedPlugin
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    // Reports what went wrong; returns the process exit code (0 when ready):
    // 1 for a file or bundle that cannot be read, 2 for a setting that does
    // not apply.
    int prepare (const CommandLine& options);

    juce::AudioPluginInstance& getInstance() { return *instance; }
    const ParameterTable& getParameters() const { return *table; }
    const juce::PluginDescription& getDescription() const { return loader.getDescription(); }

private:
    // In this order, so that the renderer (which releases the instance's
    // resources) goes before the instance and the loader after both.
    PluginLoader loader;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<BlockRenderer> renderer;
    std::unique_ptr<ParameterTable> table;
};
