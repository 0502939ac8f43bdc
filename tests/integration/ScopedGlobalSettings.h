#pragma once

#include <juce_core/juce_core.h>

// The plug-in's per-user settings file (in this test process's own HOME),
// holding the given values while the object lives. It is removed afterwards,
// so later tests in the same process start from the defaults.
class ScopedGlobalSettings
{
public:
    ScopedGlobalSettings (const juce::String& name, const juce::String& value)
    {
        juce::XmlElement properties ("PROPERTIES");
        auto* entry = properties.createNewChildElement ("VALUE");
        entry->setAttribute ("name", name);
        entry->setAttribute ("val", value);
        ok = file.getParentDirectory().createDirectory().wasOk() && properties.writeTo (file);
    }

    ~ScopedGlobalSettings() { file.deleteFile(); }

    ScopedGlobalSettings (const ScopedGlobalSettings&) = delete;
    ScopedGlobalSettings& operator= (const ScopedGlobalSettings&) = delete;

    bool written() const { return ok; }

private:
    const juce::File file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile ("Orvane Labs/TAVRO/TAVRO_Globals.settings");
    bool ok = false;
};
