/*
 * Turns a bundle path into a plug-in description, then makes instances from that description. open
 * has to succeed before createInstance; loadPluginState is independent of both and works on any
 * instance.
 */
#include "tools/PluginLoader.h"

bool PluginLoader::open (const juce::String& bundlePath, juce::String& error)
{
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
    if (!bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return false;
    }

    // A JUCE bundle holds one audio-processor class; take the first.
    description = *found.getFirst();
    // Reached only on success: a failed open returns earlier and leaves an earlier description
    // usable.
    opened = true;
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::createInstance (double sampleRate, int blockSize,
                                                                         juce::String& error)
{
    if (!opened)
    {
        error = "no bundle opened";
        return nullptr;
    }

    juce::String message;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, message);
    if (instance == nullptr)
        error = "could not load " + description.name + (message.isEmpty() ? juce::String() : ": " + message);
    return instance;
}

void PluginLoader::loadPluginState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState)
{
    // getXmlFromBinary returns null for data without JUCE's own binary XML header, so raw plug-in
    // bytes fall through to the wrapping below. The tag test sends a plug-in's own XML state there
    // too, as its root has another name.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int)pluginState.getSize());
        xml != nullptr && xml->hasTagName ("VST3PluginState"))
    {
        instance.setStateInformation (pluginState.getData(), (int)pluginState.getSize());
        return;
    }
    juce::XmlElement wrapped ("VST3PluginState");
    // This is MemoryBlock's own text encoding, which JUCE's VST3 host decodes; standard Base64
    // would not be read back.
    wrapped.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (wrapped, hostState);
    instance.setStateInformation (hostState.getData(), (int)hostState.getSize());
}
