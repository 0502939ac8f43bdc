#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

// The parameters a plug-in instance shows its host, without the stand-ins that
// JUCE's VST3 wrapper adds to carry MIDI controllers (16 channels x 130, named
// "MIDI CC channel|controller"), which no user edits.
class ParameterTable
{
public:
    explicit ParameterTable (juce::AudioPluginInstance& instance);

    const std::vector<juce::AudioPluginInstance::HostedParameter*>& getParameters() const { return parameters; }
    int getNumMidiControllerStandIns() const { return numMidiControllerStandIns; }
    bool isBypass (const juce::AudioProcessorParameter* parameter) const { return parameter == bypass; }

    // By host-side id, by exact name, or by the plug-in's own string id (which
    // JUCE's VST3 wrapper turns into the host-side id by hashing it); failing
    // that, the same with blanks trimmed off both ends of the key and of the
    // names, so that "Plate" finds the parameter named "Plate ".
    juce::AudioPluginInstance::HostedParameter* find (const juce::String& key) const;

    // The host-side id that JUCE's VST3 wrapper gives a plug-in's string id.
    static juce::String hostIdForPluginId (const juce::String& pluginId);

    // One "id=value" of --set (normalised) or --set-text (the plug-in's own text).
    struct Setting
    {
        juce::String assignment;
        bool asText;
        juce::String origin; // where it was written, for messages ("lead.patch:3"); empty on the command line
    };

    // Applies each setting in order and reports what it set; false with a
    // message at the first setting it cannot apply.
    bool applySettings (const std::vector<Setting>& settings, juce::String& error) const;

    static bool isMidiControllerStandIn (const juce::AudioPluginInstance::HostedParameter& parameter);

    // A normalised value other than the default: for a stepped parameter the
    // next step, for a continuous one a shift that depends on `salt`, so that
    // neighbouring parameters get different values.
    static float nonDefaultValue (const juce::AudioProcessorParameter& parameter, int salt);

private:
    std::vector<juce::AudioPluginInstance::HostedParameter*> parameters;
    const juce::AudioProcessorParameter* bypass = nullptr;
    int numMidiControllerStandIns = 0;
};
