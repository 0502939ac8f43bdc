/*
 * Exercises the oversampling settings that processors in this process share: the XML file that
 * holds them, the rules for reading it and the move from an older folder. A value travels from the
 * file through the read functions into process-wide atomics, and the write functions bring it back
 * to the file. Because that state outlasts a single call, the tests first set it to something
 * known, often different from the expected result. The last test builds real processors on two
 * threads to check that the first read happens once.
 */
#include "ProcessorTestSupport.h"

#include <thread>

using namespace ProcessorTestSupport;

namespace
{
// Replaces the whole file on each call. An empty value leaves its key out, so a missing entry can
// be told apart from unusable text. A failed ASSERT here only returns from this helper; the
// calling test goes on.
void writeSettingsFile (const juce::String& osFactor, const juce::String& forceMode)
{
    juce::XmlElement properties ("PROPERTIES");
    const auto add = [&properties] (const char* key, const juce::String& value)
    {
        if (value.isEmpty())
            return;
        auto* e = properties.createNewChildElement ("VALUE");
        e->setAttribute ("name", key);
        e->setAttribute ("val", value);
    };
    add (GlobalSettings::osFactorKey, osFactor);
    add (GlobalSettings::forceOsModeKey, forceMode);
    const auto file = GlobalSettings::globalSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (properties.writeTo (file));
}

// The folder migration takes old files from. It also contains the settings folder, so deleting it
// recursively removes both.
juce::File makerFolder()
{
    return GlobalSettings::settingsFolder().getParentDirectory();
}
} // namespace

using GlobalSettingsTest = ProcessorTest;

TEST_F (GlobalSettingsTest, FileLivesInTheProductFolderUnderApplicationData)
{
    const auto file = GlobalSettings::globalSettingsFile();
    EXPECT_EQ (file.getFileName(), "TAVRO_Globals.settings");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "TAVRO");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getFileName(), "Orvane Labs");
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));

    const auto options = GlobalSettings::makeGlobalSettingsOptions();
    EXPECT_EQ (options.applicationName, "TAVRO_Globals");
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_EQ (options.folderName, "Orvane Labs/TAVRO");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_EQ (options.millisecondsBeforeSaving, 200);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
}

TEST_F (GlobalSettingsTest, MissingFileGivesDefaultsAndCreatesNothing)
{
    // Neither value is the default, so the checks below fail if a read without a file leaves the
    // atomics alone.
    GlobalSettings::globalOsFactor().store (4.0f);
    GlobalSettings::globalForceOsMode().store (1);
    GlobalSettings::readOsFactorSetting();
    GlobalSettings::readForceOsModeSetting();
    EXPECT_EQ (GlobalSettings::globalOsFactor().load(), 2.0f);
    EXPECT_EQ (GlobalSettings::globalForceOsMode().load(), 0);
    EXPECT_FALSE (GlobalSettings::globalSettingsFile().exists());
}

TEST_F (GlobalSettingsTest, ReadingRules)
{
    struct Case
    {
        const char* osFactor;
        const char* forceMode;
        float expectedFactor;
        int expectedMode;
    };
    // Factors other than 2 and 4 fall back to 2.0, and "4.5" is not cut down to 4. The mode is not
    // limited in the same way: "5" comes through as 5, while "x" and a missing key give 0.
    const Case cases[] = {
        {"4.0", "0", 4.0f, 0}, {"4", "1", 4.0f, 1},   {"2.0", "2", 2.0f, 2}, {"3", "0", 2.0f, 0},
        {"8", "0", 2.0f, 0},   {"abc", "x", 2.0f, 0}, {"", "5", 2.0f, 5},    {"4.5", "", 2.0f, 0},
    };
    for (const auto& c : cases)
    {
        writeSettingsFile (c.osFactor, c.forceMode);
        GlobalSettings::readOsFactorSetting();
        GlobalSettings::readForceOsModeSetting();
        EXPECT_EQ (GlobalSettings::globalOsFactor().load(), c.expectedFactor) << c.osFactor;
        EXPECT_EQ (GlobalSettings::globalForceOsMode().load(), c.expectedMode) << c.forceMode;
    }
}

TEST_F (GlobalSettingsTest, MenuWritesReachTheFileAtOnce)
{
    // A PropertiesFile can put off its save by millisecondsBeforeSaving; these values must be on
    // disk on return, as the reads follow at once.
    GlobalSettings::writeOsFactorSetting (4.0f);
    GlobalSettings::writeForceOsModeSetting (2);
    EXPECT_EQ (GlobalSettings::globalOsFactor().load(), 4.0f);

    // Overwrites the values in memory, so the 4.0 and 2 below can only come from the file.
    GlobalSettings::globalOsFactor().store (2.0f);
    GlobalSettings::globalForceOsMode().store (0);
    GlobalSettings::readOsFactorSetting();
    GlobalSettings::readForceOsModeSetting();
    EXPECT_EQ (GlobalSettings::globalOsFactor().load(), 4.0f);
    EXPECT_EQ (GlobalSettings::globalForceOsMode().load(), 2);

    // Only the two keys are in the file.
    auto xml = juce::parseXML (GlobalSettings::globalSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 2);
}

TEST_F (GlobalSettingsTest, MigrationMovesOnlyWhatIsNotAlreadyThere)
{
    const auto oldFolder = makerFolder();
    const auto newFolder = GlobalSettings::settingsFolder();
    ASSERT_TRUE (newFolder.createDirectory());

    const auto oldGlobals = oldFolder.getChildFile ("TAVRO_Globals.settings");
    const auto newGlobals = newFolder.getChildFile ("TAVRO_Globals.settings");
    const auto oldPresets = oldFolder.getChildFile ("TAVRO_Presets.settings");
    const auto unrelated = oldFolder.getChildFile ("OTHER_Globals.settings");
    // The differing texts show which file survived: where both folders hold the same name, neither
    // copy may change.
    ASSERT_TRUE (oldGlobals.replaceWithText ("old"));
    ASSERT_TRUE (newGlobals.replaceWithText ("new"));
    ASSERT_TRUE (oldPresets.replaceWithText ("favourites"));
    ASSERT_TRUE (unrelated.replaceWithText ("x"));

    GlobalSettings::migrateSettingsFiles();

    EXPECT_EQ (oldGlobals.loadFileAsString(), "old");
    EXPECT_EQ (newGlobals.loadFileAsString(), "new");
    EXPECT_FALSE (oldPresets.exists());
    EXPECT_EQ (newFolder.getChildFile ("TAVRO_Presets.settings").loadFileAsString(), "favourites");
    EXPECT_TRUE (unrelated.exists());

    oldFolder.deleteRecursively();
}

TEST_F (GlobalSettingsTest, MigrationWithoutOldFolderCreatesNothing)
{
    // Clears what is there, the settings folder included, so a folder found afterwards was made by
    // the migration.
    makerFolder().deleteRecursively();
    GlobalSettings::migrateSettingsFiles();
    EXPECT_FALSE (makerFolder().exists());
}

TEST_F (GlobalSettingsTest, TwoInstancesBuiltAtOnceReadTheFileOnce)
{
    writeSettingsFile ("4.0", "1");

    // Whichever processor of this process came first did the read; these two,
    // built at the same moment, must not read again.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
    std::unique_ptr<PluginProcessor> a, b;
    std::thread first ([&a] { a = std::make_unique<PluginProcessor>(); });
    std::thread second ([&b] { b = std::make_unique<PluginProcessor>(); });
    first.join();
    second.join();
    // Put back only after both joins, because this is one static value that both threads share.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;

    EXPECT_EQ (GlobalSettings::firstReadCount(), 1);

    // A value changed in the file after the first read is not seen by a later
    // processor: it only copies the atomics.
    const float factorBefore = GlobalSettings::globalOsFactor().load();
    writeSettingsFile ("4.0", "2");
    PluginProcessor third;
    EXPECT_EQ (GlobalSettings::globalOsFactor().load(), factorBefore);
    EXPECT_EQ (GlobalSettings::firstReadCount(), 1);
}
