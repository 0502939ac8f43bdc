/*
 * Collects the set-up options into one state block and one ordered list of settings, and later
 * hands both to a plug-in instance. read has to run first, since loadState and applySettings only
 * use what it stored. Patch lines join the list before --set and --set-text, so a command-line
 * setting for the same parameter is applied later and wins.
 */
#include "tools/PatchOptions.h"

#include "tools/PluginLoader.h"

namespace
{
// An absolute path comes back as it is; only a relative one is resolved against the working
// directory.
juce::File argumentFile (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

std::vector<CommandLine::Option> PatchOptions::options()
{
    return {
        {"state", "FILE", "load a saved state first (as written by: tavro-host state BUNDLE --out FILE)"},
        {"patch", "FILE", "then apply a patch file: one --set or --set-text line per setting (repeatable)"},
        {"set", "ID=VALUE", "then set a parameter (id, name or plug-in id) to a normalised 0..1 value (repeatable)"},
        {"set-text", "ID=TEXT", "then set a parameter from its own text, e.g. \"VCF1 Freq=1.2K\" (repeatable)"}};
}

bool PatchOptions::parsePatch (const juce::String& text, const juce::String& origin,
                               std::vector<ParameterTable::Setting>& result, juce::String& error)
{
    const auto lines = juce::StringArray::fromLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        // Skipped lines count too, and i starts at 0, so the first line of lead.patch is
        // "lead.patch:1".
        const auto where = origin + ":" + juce::String (i + 1);
        // "--set-text VCF1 Freq=1.2K" splits here into "--set-text" and "VCF1 Freq=1.2K". Only a
        // space ends the option word, so a tab after it is refused.
        const auto option = line.upToFirstOccurrenceOf (" ", false, false);
        if (option != "--set" && option != "--set-text")
        {
            error = where + ": wants \"--set ID=VALUE\" or \"--set-text ID=TEXT\", not \"" + line + "\"";
            return false;
        }
        // The rest of the line is the assignment, blanks inside a name kept.
        const auto assignment = line.fromFirstOccurrenceOf (" ", false, false).trimStart();
        result.push_back ({assignment, option == "--set-text", where});
    }
    return true;
}

bool PatchOptions::read (const CommandLine& commandLine, juce::String& error)
{
    if (commandLine.has ("state"))
    {
        const auto file = argumentFile (commandLine.getValue ("state"));
        // An empty file is refused as well, because hasState takes an empty block to mean that no
        // state was given.
        if (!file.loadFileAsData (state) || state.isEmpty())
        {
            error = "cannot read the state file " + file.getFullPathName();
            return false;
        }
    }

    for (auto& path : commandLine.getValues ("patch"))
    {
        const auto file = argumentFile (path);
        // loadFileAsString gives an empty string for a missing file, which would pass as a patch
        // without settings.
        if (!file.existsAsFile())
        {
            error = "cannot read the patch file " + file.getFullPathName();
            return false;
        }
        if (!parsePatch (file.loadFileAsString(), file.getFileName(), settings, error))
            return false;
    }

    for (auto& assignment : commandLine.getValues ("set"))
        settings.push_back ({assignment, false, {}});
    for (auto& assignment : commandLine.getValues ("set-text"))
        settings.push_back ({assignment, true, {}});
    return true;
}

void PatchOptions::loadState (juce::AudioPluginInstance& instance) const
{
    if (hasState())
        PluginLoader::loadPluginState (instance, state);
}

bool PatchOptions::applySettings (const ParameterTable& table, juce::String& error) const
{
    return table.applySettings (settings, error);
}
