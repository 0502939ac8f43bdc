#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <vector>

// The options of one host command: "--name value" (or "--name=value") for
// options that take a value, "--name" alone for flags; the rest are positional.
// "--help" and "-h" are known to every command; the table of options is also
// what its help prints, so the two cannot drift apart.
class CommandLine
{
public:
    struct Option
    {
        juce::String name;      // without the leading "--"
        juce::String valueName; // what the value is ("FILE", "N"); empty for a flag
        juce::String help;      // one line for --help
    };

    // synopsis: the command's usage after "tavro-host", e.g. "render BUNDLE [options] --out FILE.wav";
    // summary: one sentence on what it does.
    CommandLine (juce::String synopsis, juce::String summary, std::vector<Option> knownOptions);

    // False with a message when an option is unknown or lacks its value.
    bool parse (const juce::StringArray& arguments, juce::String& error);

    // "--help" or "-h" was given: print getHelp() and do nothing else.
    bool wantsHelp() const { return helpAsked; }
    // "usage: tavro-host SYNOPSIS", the summary and one line per option.
    juce::String getHelp() const;
    juce::String getUsage() const { return "usage: tavro-host " + synopsis; }

    const juce::StringArray& getPositional() const { return positional; }
    bool has (const juce::String& name) const;
    juce::String getValue (const juce::String& name, const juce::String& fallback = {}) const;
    // Every value given for a repeatable option, in order.
    juce::StringArray getValues (const juce::String& name) const;

    // The option as a number in [minimum, maximum]; the fallback when absent.
    // False with a message when the text is not such a number.
    bool getNumber (const juce::String& name, double fallback, double minimum, double maximum, double& result,
                    juce::String& error) const;

    // A finite number from the whole of the text ("60", "-3.5", "1e3").
    static bool parseNumber (const juce::String& text, double& result);

private:
    const Option* findOption (const juce::String& name) const;

    juce::String synopsis, summary;
    std::vector<Option> options;
    bool helpAsked = false;
    juce::StringArray positional;
    std::map<juce::String, juce::StringArray> values;
};
