/*
 * Takes a plug-in from command-line options to a configured instance, stopping with an exit code
 * at the first step that fails. The patch files are read first, so an unreadable one is reported
 * before the bundle is opened.
 */
#include "tools/PreparedPlugin.h"

#include "tools/PatchOptions.h"
#include "tools/Report.h"

int PreparedPlugin::prepare (const CommandLine& options)
{
    juce::String error;
    PatchOptions patch;
    if (!patch.read (options, error))
    {
        Report::error (error);
        return 1;
    }

    if (!loader.open (options.getPositional()[0], error))
    {
        Report::error (error);
        return 1;
    }
    instance = loader.createInstance (sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        Report::error (error);
        return 1;
    }

    renderer = std::make_unique<BlockRenderer> (*instance, sampleRate, blockSize, false);
    // The state goes in before the single settings, so a setting wins over the value the state
    // carried.
    patch.loadState (*instance);
    table = std::make_unique<ParameterTable> (*instance);
    if (!patch.applySettings (*table, error))
    {
        Report::error (error);
        return 2;
    }
    renderer->processSilentBlock();
    return 0;
}
