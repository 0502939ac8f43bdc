/*
 * Checks a state round trip between two instances of one plug-in. The first is moved off its
 * defaults, run for one silent block, read into lists that share an index, and saved to memory.
 * The second takes that state, runs a silent block as well, and is compared with the lists
 * position by position. Ids and texts decide the exit code; a normalised value that differs under
 * the same text is only counted.
 */
#include "tools/StateCommand.h"

#include "tools/BlockRenderer.h"
#include "tools/CommandLine.h"
#include "tools/ParameterTable.h"
#include "tools/PluginLoader.h"
#include "tools/Report.h"

#include <cmath>

namespace
{
constexpr double stateRate = 44100.0;
constexpr int stateBlock = 512;
// Normalised values travel as floats on the host side.
constexpr float tolerance = 1.0e-5f;
} // namespace

CommandLine StateCommand::commandLine()
{
    return CommandLine (
        "state BUNDLE [--out FILE]",
        "Moves every parameter off its default, saves the state, restores it into a fresh instance "
        "and compares every parameter.",
        {{"out", "FILE", "also write the saved state to FILE (render and snapshot read it with --state)"}});
}

int StateCommand::run (const CommandLine& options)
{
    juce::String error;
    if (options.getPositional().size() != 1)
    {
        Report::error (options.getUsage());
        return 2;
    }

    // Declared before both instances, so it is destroyed after them.
    PluginLoader loader;
    if (!loader.open (options.getPositional()[0], error))
    {
        Report::error (error);
        return 1;
    }

    auto original = loader.createInstance (stateRate, stateBlock, error);
    if (original == nullptr)
    {
        Report::error (error);
        return 1;
    }

    juce::MemoryBlock state;
    // Filled in step with the three lists below: index i means the same parameter in all four, in
    // the table's order.
    std::vector<float> expected;
    std::vector<juce::String> ids, names, texts;
    int changed = 0;
    {
        BlockRenderer renderer (*original, stateRate, stateBlock, false);
        ParameterTable table (*original);
        // Goes up by one per parameter, so no two parameters are given the same salt.
        int salt = 0;
        for (auto* parameter : table.getParameters())
            parameter->setValueNotifyingHost (ParameterTable::nonDefaultValue (*parameter, salt++));

        // One block hands the changes to the plug-in's processor side.
        renderer.processSilentBlock();

        // Values are read back after the block instead of being kept from the loop above, so the
        // lists hold what the parameters report just before the save.
        for (auto* parameter : table.getParameters())
        {
            expected.push_back (parameter->getValue());
            ids.push_back (parameter->getParameterID());
            names.push_back (parameter->getName (256));
            texts.push_back (parameter->getText (parameter->getValue(), 256));
            // Shows how much the run really tests: a parameter still at its default would match in
            // a fresh instance even if the state were ignored. The count does not affect the exit
            // code.
            if (std::abs (parameter->getValue() - parameter->getDefaultValue()) > tolerance)
                ++changed;
        }
        original->getStateInformation (state);
    }

    Report::line ("parameters", (int)expected.size());
    Report::line ("changed", changed);
    Report::line ("state_bytes", (juce::int64)state.getSize());

    // Written before the restore, so the file is there for a look even when the comparison fails.
    if (options.has ("out"))
    {
        // A relative path is taken from the working directory; an absolute one is used as it is.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.getValue ("out"));
        file.getParentDirectory().createDirectory();
        if (!file.replaceWithData (state.getData(), state.getSize()))
        {
            Report::error ("cannot write " + file.getFullPathName());
            return 1;
        }
        Report::line ("out", file.getFullPathName());
    }

    auto restored = loader.createInstance (stateRate, stateBlock, error);
    if (restored == nullptr)
    {
        Report::error (error);
        return 1;
    }

    int mismatches = 0;
    // Same text but another normalised value: the plug-in snapped the value we
    // set to its interval when it stored it, which the host's copy cannot know.
    int snapped = 0;
    {
        BlockRenderer renderer (*restored, stateRate, stateBlock, false);
        // The state goes in before the block and the values are read after it, the same order as
        // on the saving side.
        restored->setStateInformation (state.getData(), (int)state.getSize());
        renderer.processSilentBlock();

        ParameterTable table (*restored);
        // The loop below indexes this table by the length of the saved lists, so a different count
        // has to end the run here.
        if (table.getParameters().size() != expected.size())
        {
            Report::error ("the fresh instance has " + juce::String ((int)table.getParameters().size()) +
                           " parameters, the saved one " + juce::String ((int)expected.size()));
            return 1;
        }

        for (size_t i = 0; i < expected.size(); ++i)
        {
            auto* parameter = table.getParameters()[i];
            const float value = parameter->getValue();
            const auto text = parameter->getText (value, 256);
            // Ids are compared at the same position, so parameters that come back in another order
            // count as mismatches.
            if (parameter->getParameterID() == ids[i] && text == texts[i])
            {
                // For example, 0.503 saved and 0.5 restored, both shown as "50 %", differ by
                // 0.003: more than the tolerance, so snapped and not a mismatch.
                if (std::abs (value - expected[i]) > tolerance)
                    ++snapped;
                continue;
            }

            ++mismatches;
            // Tab-separated: id, name, saved value and text, then restored value and text.
            Report::line ("mismatch", ids[i] + "\t" + names[i] + "\t" + juce::String (expected[i], 6) + "\t" +
                                          texts[i] + "\t" + juce::String (value, 6) + "\t" + text);
        }
    }

    Report::line ("snapped", snapped);
    Report::line ("mismatches", mismatches);
    Report::line ("result", juce::String (mismatches == 0 ? "ok" : "mismatch"));
    if (mismatches != 0)
    {
        Report::error (juce::String (mismatches) + " parameters did not survive the state round trip");
        return 1;
    }
    return 0;
}
