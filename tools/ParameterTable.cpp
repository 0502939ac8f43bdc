#include "tools/ParameterTable.h"

#include "tools/CommandLine.h"
#include "tools/Report.h"

#include <cmath>

ParameterTable::ParameterTable (juce::AudioPluginInstance& instance) : bypass (instance.getBypassParameter())
{
    const int count = instance.getParameters().size();
    for (int i = 0; i < count; ++i)
    {
        auto* parameter = instance.getHostedParameter (i);
        if (parameter == nullptr)
            continue;
        if (isMidiControllerStandIn (*parameter))
            ++numMidiControllerStandIns;
        else
            parameters.push_back (parameter);
    }
}

bool ParameterTable::isMidiControllerStandIn (const juce::AudioPluginInstance::HostedParameter& parameter)
{
    // The wrapper names them "MIDI CC 0|7" and marks them not automatable.
    if (parameter.isAutomatable())
        return false;

    const auto name = parameter.getName (64);
    if (!name.startsWith ("MIDI CC "))
        return false;

    // Skips the eight characters of "MIDI CC ". "0|7" splits into channel "0" and controller "7";
    // "0|7|2" fails because the second part still holds a "|".
    const auto numbers = name.substring (8);
    const auto channel = numbers.upToFirstOccurrenceOf ("|", false, false);
    const auto controller = numbers.fromFirstOccurrenceOf ("|", false, false);
    return numbers.containsChar ('|') && channel.isNotEmpty() && controller.isNotEmpty() &&
           channel.containsOnly ("0123456789") && controller.containsOnly ("0123456789");
}

juce::String ParameterTable::hostIdForPluginId (const juce::String& pluginId)
{
    // The wrapper's hash with the top bit cleared (some hosts reject negative ids).
    const auto hash = (juce::uint32)pluginId.hashCode() & 0x7fffffffu;
    // A decimal string, to compare with the host's parameter IDs. A hash of -1 becomes 2147483647.
    return juce::String (hash);
}

juce::AudioPluginInstance::HostedParameter* ParameterTable::find (const juce::String& key) const
{
    // Exact matches first: a name that only differs from another by its
    // blanks still finds itself.
    for (const bool trimmed : {false, true})
    {
        // The second pass trims the key and the names alike. In either pass an ID beats a name,
        // and a name beats the hash of the plug-in's own ID; among equal names the first in the
        // list wins.
        const auto wanted = trimmed ? key.trim() : key;
        const auto nameOf = [trimmed] (juce::AudioPluginInstance::HostedParameter* parameter)
        { return trimmed ? parameter->getName (256).trim() : parameter->getName (256); };

        for (auto* parameter : parameters)
            if (parameter->getParameterID() == wanted)
                return parameter;

        for (auto* parameter : parameters)
            if (nameOf (parameter) == wanted)
                return parameter;

        const auto hashed = hostIdForPluginId (wanted);
        for (auto* parameter : parameters)
            if (parameter->getParameterID() == hashed)
                return parameter;
    }
    return nullptr;
}

float ParameterTable::nonDefaultValue (const juce::AudioProcessorParameter& parameter, int salt)
{
    const float defaultValue = parameter.getDefaultValue();
    const int steps = parameter.getNumSteps();
    // At least two steps are needed, or steps - 1 would divide by zero.
    if (parameter.isDiscrete() && steps >= 2 && steps < juce::AudioProcessor::getDefaultNumParameterSteps())
    {
        const int defaultStep = juce::roundToInt (defaultValue * (float)(steps - 1));
        // The next step, wrapping at the end: with three steps a default of 0.5 is step 1 and
        // gives 1.0, while a default of 1.0 is step 2 and gives 0.0.
        const int step = (defaultStep + 1) % steps;
        return (float)step / (float)(steps - 1);
    }

    // A shift of a quarter to three quarters, wrapped into 0..1, never lands on
    // the default.
    const double shift = 0.25 + 0.5 * (double)(salt % 7) / 7.0;
    // With a default of 0.9 and a salt of 3 the shift is about 0.464, and the sum 1.364 wraps to
    // 0.364. Salts are expected to be zero or more.
    return (float)std::fmod ((double)defaultValue + shift, 1.0);
}

// Applies the settings in order and stops at the first error; those before it remain set.
bool ParameterTable::applySettings (const std::vector<Setting>& settings, juce::String& error) const
{
    for (auto& setting : settings)
    {
        const juce::String option = setting.asText ? "--set-text" : "--set";
        const auto where = setting.origin.isEmpty() ? juce::String() : setting.origin + ": ";
        const auto& assignment = setting.assignment;
        if (!assignment.containsChar ('='))
        {
            error = where + option + " wants id=value, not \"" + assignment + "\"";
            return false;
        }
        // Untrimmed, so that an exact name with a trailing blank matches first.
        const auto key = assignment.upToFirstOccurrenceOf ("=", false, false);
        // Cut at the first "=", so the value itself may contain one.
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

        auto* parameter = find (key);
        if (parameter == nullptr)
        {
            error = where + "no parameter \"" + key.trim() + "\"";
            return false;
        }

        double value = 0.0;
        if (setting.asText)
        {
            value = parameter->getValueForText (text);
        }
        else if (!CommandLine::parseNumber (text, value) || value < 0.0 || value > 1.0)
        {
            error = where + "--set " + key.trim() + " wants a normalised value from 0 to 1, not \"" + text + "\"";
            return false;
        }

        parameter->setValueNotifyingHost ((float)value);
        // Reads the value back from the parameter, so the line shows what it now holds, not what
        // was typed.
        Report::line ("set", parameter->getParameterID() + "\t" + parameter->getName (256) + "\t" +
                                 juce::String (parameter->getValue(), 6) + "\t" + parameter->getCurrentValueAsText());
    }
    return true;
}
