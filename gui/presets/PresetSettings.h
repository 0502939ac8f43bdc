#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The preset browser's settings file, "TAVRO_Presets.settings" next to the
// global settings, and the favourites it keeps under "favoritePresets": full
// paths of preset files joined with line feeds.
//
// Every open editor, in this process or another host's, has its own object on
// the same file. Each change of the favourites therefore takes the file's
// inter-process lock, reads the list afresh, applies the one change and
// writes the file before letting go, so that starring in one editor never
// drops a star made in another.
//
// Message thread.
class PresetSettings
{
public:
    static constexpr const char* favouritesKey = "favoritePresets";

    // The per-user file (<application data>/Orvane Labs/TAVRO).
    PresetSettings();
    // Any file, for tests.
    explicit PresetSettings (const juce::File& file);

    static juce::File defaultFile();
    static juce::PropertiesFile::Options makeOptions (juce::InterProcessLock* lock);

    juce::PropertiesFile& getFile() noexcept { return properties; }

    // The favourites as stored now: empty and white-space-only lines
    // dropped, later duplicates (ignoring case) dropped, nothing trimmed.
    juce::StringArray loadFavourites();

    // Adds the path unless the same string is stored already; returns the
    // list as stored afterwards.
    juce::StringArray addFavourite (const juce::String& path);

    // Removes every entry equal to the path ignoring case; returns the list
    // as stored afterwards.
    juce::StringArray removeFavourite (const juce::String& path);

    static juce::StringArray parseFavourites (const juce::String& stored);

private:
    template <typename Change> juce::StringArray changeFavourites (Change&& change);

    // Before the file, which holds a pointer to it.
    juce::InterProcessLock lock;
    juce::PropertiesFile properties;
};
