/*
 * Keeps an oversampling factor and a force mode in process-wide atomics and mirrors them in one
 * XML properties file per user. Start-up goes through readOncePerProcess, which moves old files
 * first and then loads each value into its atomic. Later writes store the atomic and then save the
 * file before returning. Reads and writes take path and options from the same two helpers, so they
 * meet in the same file.
 */
#include "processor/GlobalSettings.h"

#include "platform/SpecialFolders.h"
#include "processor/Consts.h"

#include <mutex>

namespace GlobalSettings
{
namespace
{
    const juce::String makerFolderName{"Orvane Labs"};

    std::atomic<int> firstReads{0};

    juce::File makerFolder()
    {
        return platform::applicationDataFolder().getChildFile (makerFolderName);
    }

    // One properties-file object per access, destroyed at once, so a value
    // written by the menu is on disk before the call returns.
    template <typename Fn> void withGlobalFile (Fn&& fn)
    {
        juce::PropertiesFile file (globalSettingsFile(), makeGlobalSettingsOptions());
        fn (file);
        // setValue only marks the file as changed and starts the 200 ms save timer; this call
        // writes it now.
        file.saveIfNeeded();
    }
} // namespace

std::atomic<float>& globalOsFactor() noexcept
{
    // Constructed on the first call, so code running during static initialisation can use it in
    // any order.
    static std::atomic<float> value{defaultOsFactor};
    return value;
}

std::atomic<int32_t>& globalForceOsMode() noexcept
{
    static std::atomic<int32_t> value{defaultForceOsMode};
    return value;
}

juce::PropertiesFile::Options makeGlobalSettingsOptions()
{
    juce::PropertiesFile::Options options;
    // globalSettingsFile builds the file name from this field and the suffix; changing either one
    // leaves saved values behind in the old file.
    options.applicationName = Consts::productNameUpper + "_Globals";
    options.filenameSuffix = "settings";
    options.folderName = makerFolderName + "/" + Consts::productNameUpper;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 200;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File settingsFolder()
{
    return makerFolder().getChildFile (Consts::productNameUpper);
}

juce::File globalSettingsFile()
{
    const auto options = makeGlobalSettingsOptions();
    return settingsFolder().getChildFile (options.applicationName + "." + options.filenameSuffix);
}

void migrateSettingsFiles()
{
    const auto oldFolder = makerFolder();
    const auto newFolder = settingsFolder();
    if (!oldFolder.isDirectory())
        return;

    // Not recursive: the new folder lies inside the old one, and files already there must not be
    // found again.
    const auto files =
        oldFolder.findChildFiles (juce::File::findFiles, false, Consts::productNameUpper + "_*.settings");
    if (files.isEmpty())
        return;

    if (!newFolder.isDirectory() && !newFolder.createDirectory())
        return;

    for (const auto& file : files)
    {
        const auto target = newFolder.getChildFile (file.getFileName());
        if (!target.exists())
            file.moveFileTo (target); // a failed move leaves the old file in place
    }
}

void readOsFactorSetting()
{
    // Reading creates nothing: a missing file gives the default.
    float factor = defaultOsFactor;
    const auto file = globalSettingsFile();
    if (file.existsAsFile())
    {
        juce::PropertiesFile properties (file, makeGlobalSettingsOptions());
        // A stored 4 gives 4; 3.9, 8 or a missing key gives 2.
        factor = properties.getDoubleValue (osFactorKey, defaultOsFactor) == 4.0 ? 4.0f : 2.0f;
    }
    globalOsFactor().exchange (factor);
}

void readForceOsModeSetting()
{
    int32_t mode = defaultForceOsMode;
    const auto file = globalSettingsFile();
    if (file.existsAsFile())
    {
        juce::PropertiesFile properties (file, makeGlobalSettingsOptions());
        mode = properties.getIntValue (forceOsModeKey, defaultForceOsMode);
    }
    globalForceOsMode().exchange (mode);
}

void readOncePerProcess()
{
    // One flag per step. Migration comes first because the reads look only in the new folder. A
    // second thread waits in call_once until a running step ends, so it returns with both values
    // loaded.
    static std::once_flag migrated, factorRead, modeRead;
    std::call_once (migrated, [] { migrateSettingsFiles(); });
    std::call_once (factorRead,
                    []
                    {
                        firstReads.fetch_add (1);
                        readOsFactorSetting();
                    });
    std::call_once (modeRead, [] { readForceOsModeSetting(); });
}

int firstReadCount() noexcept
{
    return firstReads.load();
}

void writeOsFactorSetting (float factor)
{
    // The same rule as the read, so 8 is stored as 2 and reads back as 2.
    const float value = factor == 4.0f ? 4.0f : 2.0f;
    globalOsFactor().exchange (value);
    withGlobalFile ([value] (juce::PropertiesFile& f) { f.setValue (osFactorKey, (double)value); });
}

void writeForceOsModeSetting (int32_t mode)
{
    globalForceOsMode().exchange (mode);
    withGlobalFile ([mode] (juce::PropertiesFile& f) { f.setValue (forceOsModeKey, (int)mode); });
}
} // namespace GlobalSettings
