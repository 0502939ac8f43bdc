#include "gui/presets/PresetSettings.h"

#include "processor/Consts.h"
#include "processor/GlobalSettings.h"

namespace
{
// Written 200 ms after a change of any other key; the favourites are written
// at once, inside the lock.
constexpr int millisecondsBeforeSaving = 200;

// JUCE keeps its lock files in one folder for all users (/var/tmp) and never
// removes them: one lock per user, named after the user, whichever file.
juce::String lockName()
{
    return Consts::productNameUpper + "_Presets_" +
           juce::String::toHexString (juce::SystemStats::getLogonName().hashCode64()) + ".lock";
}
} // namespace

PresetSettings::PresetSettings() : PresetSettings (defaultFile()) {}

PresetSettings::PresetSettings (const juce::File& file) : lock (lockName()), properties (file, makeOptions (&lock)) {}

juce::PropertiesFile::Options PresetSettings::makeOptions (juce::InterProcessLock* lockToUse)
{
    juce::PropertiesFile::Options options;
    options.applicationName = Consts::productNameUpper + "_Presets";
    options.filenameSuffix = "settings";
    options.folderName = "Orvane Labs/" + Consts::productNameUpper;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = lockToUse;
    return options;
}

juce::File PresetSettings::defaultFile()
{
    // JUCE would put the file in ~/<folder name> here; ours live with the
    // global settings.
    const auto options = makeOptions (nullptr);
    return GlobalSettings::settingsFolder().getChildFile (options.applicationName + "." + options.filenameSuffix);
}

juce::StringArray PresetSettings::parseFavourites (const juce::String& stored)
{
    juce::StringArray lines;
    lines.addLines (stored);
    juce::StringArray favourites;
    for (const auto& line : lines)
        if (!line.trim().isEmpty() && !favourites.contains (line, true))
            favourites.add (line);
    return favourites;
}

juce::StringArray PresetSettings::loadFavourites()
{
    const juce::InterProcessLock::ScopedLockType held (lock);
    properties.reload();
    return parseFavourites (properties.getValue (favouritesKey));
}

template <typename Change> juce::StringArray PresetSettings::changeFavourites (Change&& change)
{
    const juce::InterProcessLock::ScopedLockType held (lock);
    properties.reload();
    auto favourites = parseFavourites (properties.getValue (favouritesKey));
    change (favourites);
    properties.setValue (favouritesKey, favourites.joinIntoString ("\n"));
    properties.save(); // a failed save is not reported: the stars stay in memory
    return favourites;
}

juce::StringArray PresetSettings::addFavourite (const juce::String& path)
{
    return changeFavourites (
        [&path] (juce::StringArray& favourites)
        {
            if (!favourites.contains (path))
                favourites.add (path);
        });
}

juce::StringArray PresetSettings::removeFavourite (const juce::String& path)
{
    return changeFavourites ([&path] (juce::StringArray& favourites) { favourites.removeString (path, true); });
}
