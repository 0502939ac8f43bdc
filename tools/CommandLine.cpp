/*
 * Turns a command's argument list into named values and positional words, and prints help from the
 * same option table. parse must run before the getters have anything to return; it checks names
 * against the table and collects values per option in the order given. The getters then read that
 * map, and getNumber adds a range check on top of parseNumber.
 */
#include "tools/CommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const CommandLine::Option helpOption{"help", {}, "print this help and exit"};

// Used both to measure and to print the left help column, so the padding fits the text.
juce::String optionColumn (const CommandLine::Option& option)
{
    return "--" + option.name + (option.valueName.isEmpty() ? juce::String() : " " + option.valueName);
}
} // namespace

CommandLine::CommandLine (juce::String commandSynopsis, juce::String commandSummary, std::vector<Option> knownOptions)
    : synopsis (std::move (commandSynopsis)), summary (std::move (commandSummary)), options (std::move (knownOptions))
{
    options.push_back (helpOption);
}

juce::String CommandLine::getHelp() const
{
    int width = 0;
    for (auto& option : options)
        width = std::max (width, optionColumn (option).length());

    juce::String help = getUsage() + "\n" + summary + "\n";
    if (!options.empty())
        help << "\noptions:\n";
    for (auto& option : options)
        help << "  " << optionColumn (option).paddedRight (' ', width + 2) << option.help << "\n";
    return help;
}

// The pointer refers into the options vector, which does not change after construction.
const CommandLine::Option* CommandLine::findOption (const juce::String& name) const
{
    for (auto& option : options)
        if (name == option.name)
            return &option;
    return nullptr;
}

// Stops at the first bad argument; what was stored before it stays stored.
bool CommandLine::parse (const juce::StringArray& arguments, juce::String& error)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        if (argument == "-h")
        {
            helpAsked = true;
            continue;
        }
        // Other words with a single dash, such as "-3", count as positional.
        if (!argument.startsWith ("--"))
        {
            positional.add (argument);
            continue;
        }

        auto name = argument.substring (2);
        juce::String inlineValue;
        bool hasInlineValue = false;
        // Split at the first "=" only, so "--set=gain=0.5" gives the name "set" and the value
        // "gain=0.5".
        if (name.containsChar ('='))
        {
            inlineValue = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        const auto* option = findOption (name);
        if (option == nullptr)
        {
            error = "unknown option --" + name;
            return false;
        }

        // Parsing goes on after a help request, so an unknown option further along still makes it
        // fail.
        if (option->name == helpOption.name)
        {
            helpAsked = true;
            continue;
        }

        if (option->valueName.isEmpty())
        {
            if (hasInlineValue)
            {
                error = "--" + name + " takes no value";
                return false;
            }
            // The empty entry is what makes has() true for a flag.
            values[name].add ({});
            continue;
        }

        if (hasInlineValue)
        {
            values[name].add (inlineValue);
        }
        else if (i + 1 < arguments.size())
        {
            // The next argument is taken whatever it looks like, so "--gain -3.5" works; the
            // increment keeps it from being read again as a word of its own.
            values[name].add (arguments[++i]);
        }
        else
        {
            error = "--" + name + " needs a value";
            return false;
        }
    }
    return true;
}

bool CommandLine::has (const juce::String& name) const
{
    return values.find (name) != values.end();
}

juce::String CommandLine::getValue (const juce::String& name, const juce::String& fallback) const
{
    auto found = values.find (name);
    // The last one wins, as in most command-line tools.
    return found == values.end() ? fallback : found->second[found->second.size() - 1];
}

juce::StringArray CommandLine::getValues (const juce::String& name) const
{
    auto found = values.find (name);
    return found == values.end() ? juce::StringArray() : found->second;
}

// strtod stops at the first character it cannot use, so "60x" leaves end on the "x" and is
// refused. "nan" and "1e999", which overflows to infinity, fail the finite check. On failure
// result is left alone.
bool CommandLine::parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;

    char* end = nullptr;
    const double value = std::strtod (trimmed.c_str(), &end);
    if (end == nullptr || *end != '\0' || !std::isfinite (value))
        return false;

    result = value;
    return true;
}

// Both bounds are inclusive, and the fallback is returned without a range check. When the option
// is repeated, only its last value is looked at.
bool CommandLine::getNumber (const juce::String& name, double fallback, double minimum, double maximum, double& result,
                             juce::String& error) const
{
    if (!has (name))
    {
        result = fallback;
        return true;
    }

    const auto text = getValue (name);
    double value = 0.0;
    if (!parseNumber (text, value) || value < minimum || value > maximum)
    {
        error = "--" + name + " wants a number from " + juce::String (minimum) + " to " + juce::String (maximum) +
                ", not \"" + text + "\"";
        return false;
    }
    result = value;
    return true;
}
