#pragma once

#include "tools/CommandLine.h"
#include "tools/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

// How render and snapshot set the plug-in up before they run it: a saved
// state (--state), patch files (--patch), then single settings (--set, then
// --set-text), applied in that order, so that each can change what the one
// before it left.
//
// A patch file holds one setting a line, written as on the command line but
// without quotes ("--set-text VCF1 Freq=1.2K", "--set Bypass=0"); blank lines
// and lines that start with '#' are skipped.
class PatchOptions
{
public:
    static std::vector<CommandLine::Option> options();

    // Reads the files the options name. False with a message when one cannot
    // be read or a patch line is not a setting.
    bool read (const CommandLine& commandLine, juce::String& error);

    // Parses one patch file's text; origin names it in messages.
    static bool parsePatch (const juce::String& text, const juce::String& origin,
                            std::vector<ParameterTable::Setting>& settings, juce::String& error);

    bool hasState() const { return !state.isEmpty(); }
    // Loads the state into the instance (which must be prepared).
    void loadState (juce::AudioPluginInstance& instance) const;
    // False with a message at the first setting the instance has no parameter for.
    bool applySettings (const ParameterTable& table, juce::String& error) const;

private:
    juce::MemoryBlock state;
    std::vector<ParameterTable::Setting> settings;
};
