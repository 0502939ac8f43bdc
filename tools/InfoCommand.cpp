/*
 * Loads one plug-in and prints what a host can learn from it as report lines. The file's
 * description comes first, then the buses of a fresh instance, then the latency after a
 * preparation, and last one tab-separated row per parameter. No audio is processed. Exit code 2
 * means wrong usage, 1 a plug-in that could not be opened or created, 0 success.
 */
#include "tools/InfoCommand.h"

#include "tools/CommandLine.h"
#include "tools/LatencyWait.h"
#include "tools/ParameterTable.h"
#include "tools/PluginLoader.h"
#include "tools/Report.h"

namespace
{
// Sample rate and block size at which the latency is asked for.
constexpr double probeRate = 44100.0;
constexpr int probeBlock = 512;

// Keeps a plug-in's own text from breaking the table: a tab would start a new column and a line
// break a new row. The two strings pair up character by character, so the second needs as many
// blanks as the first has characters.
juce::String field (const juce::String& text)
{
    return text.replaceCharacters ("\t\r\n", "   ");
}

// Must run before prepareToPlay, since the layout questions are meant for an inactive plug-in.
void reportBuses (juce::AudioPluginInstance& instance, bool isInput)
{
    const juce::String side = isInput ? "input" : "output";
    const int count = instance.getBusCount (isInput);
    Report::line (side + "_buses", count);

    // Layouts the bus is asked about while the plug-in is inactive.
    const juce::Array<juce::AudioChannelSet> probes{
        juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::createLCR(),
        juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::create5point1()};

    for (int i = 0; i < count; ++i)
    {
        auto* bus = instance.getBus (isInput, i);
        const juce::String key = side + "_bus_" + juce::String (i) + "_";
        Report::line (key + "name", bus->getName());
        Report::line (key + "channels", bus->getNumberOfChannels());
        Report::line (key + "layout", bus->getCurrentLayout().getDescription());
        Report::line (key + "enabled", bus->isEnabled());

        // Only the probed layouts can show up here, so the list is a sample of what the bus takes,
        // and it is empty when none of them fits.
        juce::StringArray accepted;
        for (auto& layout : probes)
            if (bus->isLayoutSupported (layout))
                accepted.add (layout.getDescription());
        Report::line (key + "accepts", accepted.joinIntoString (", "));
    }
}
} // namespace

CommandLine InfoCommand::commandLine()
{
    return CommandLine ("info BUNDLE",
                        "Reports the plug-in's identity, buses, latency and parameters (id, name, default and "
                        "current value with their texts, steps, flags).",
                        {});
}

int InfoCommand::run (const CommandLine& options)
{
    juce::String error;
    if (options.getPositional().size() != 1)
    {
        Report::error (options.getUsage());
        return 2;
    }

    // Declared before the instance, so it is destroyed after it.
    PluginLoader loader;
    if (!loader.open (options.getPositional()[0], error))
    {
        Report::error (error);
        return 1;
    }

    // The description needs no instance, so these lines are printed even when creating one fails
    // below.
    const auto& description = loader.getDescription();
    Report::line ("name", description.name);
    Report::line ("vendor", description.manufacturerName);
    Report::line ("version", description.version);
    Report::line ("category", description.category);
    Report::line ("format", description.pluginFormatName);
    Report::line ("is_instrument", description.isInstrument);
    Report::line ("uid", juce::String::toHexString (description.uniqueId));
    Report::line ("file", description.fileOrIdentifier);

    auto instance = loader.createInstance (probeRate, probeBlock, error);
    if (instance == nullptr)
    {
        Report::error (error);
        return 1;
    }

    Report::line ("accepts_midi", instance->acceptsMidi());
    Report::line ("produces_midi", instance->producesMidi());
    Report::line ("double_precision", instance->supportsDoublePrecisionProcessing());
    Report::line ("tail_seconds", instance->getTailLengthSeconds());
    reportBuses (*instance, true);
    reportBuses (*instance, false);

    // Latency is only meaningful once the plug-in knows its rate, and may be
    // reported a little after the preparation.
    instance->prepareToPlay (probeRate, probeBlock);
    // Waits by running the message loop, so this has to happen on the message thread and before
    // the resources are released.
    Report::line ("latency_samples", LatencyWait::untilSettled (*instance));
    instance->releaseResources();

    // The table holds pointers to the instance's parameters and is of use only while the instance
    // lives.
    ParameterTable table (*instance);
    Report::line ("parameters", (int)table.getParameters().size());
    Report::line ("hidden_midi_cc_parameters", table.getNumMidiControllerStandIns());
    Report::line ("param_columns",
                  juce::String ("index\tid\tname\tdefault\tdefault_text\tvalue\tvalue_text\tsteps\tflags"));

    int index = 0;
    for (auto* parameter : table.getParameters())
    {
        juce::StringArray flags;
        if (parameter->isAutomatable())
            flags.add ("automatable");
        if (parameter->isDiscrete())
            flags.add ("discrete");
        if (table.isBypass (parameter))
            flags.add ("bypass");

        // Both values are normalised; the text columns show the same two values as the plug-in
        // words them.
        const float defaultValue = parameter->getDefaultValue();
        const float value = parameter->getValue();
        // The order here has to match the header in param_columns. Flags are joined with commas,
        // so they stay within one column.
        juce::StringArray columns{juce::String (index++),
                                  field (parameter->getParameterID()),
                                  field (parameter->getName (256)),
                                  juce::String (defaultValue, 6),
                                  field (parameter->getText (defaultValue, 256)),
                                  juce::String (value, 6),
                                  field (parameter->getText (value, 256)),
                                  juce::String (parameter->getNumSteps()),
                                  flags.joinIntoString (",")};
        Report::line ("param", columns.joinIntoString ("\t"));
    }
    return 0;
}
