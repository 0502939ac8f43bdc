#include "gui/presets/PresetSettings.h"

#include "processor/GlobalSettings.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// A settings file of its own for each test.
juce::File freshSettingsFile()
{
    return home().getNonexistentChildFile ("favourites", ".settings");
}

// The helper process of the two-process test reads its orders from these.
constexpr const char* fileVariable = "TAVRO_TEST_FAVOURITES_FILE";
constexpr const char* prefixVariable = "TAVRO_TEST_FAVOURITES_PREFIX";
constexpr int starsPerProcess = 150;

juce::StringArray starPaths (const juce::String& prefix)
{
    juce::StringArray paths;
    for (int i = 0; i < starsPerProcess; ++i)
        paths.add ("/presets/" + prefix + "/" + juce::String (i) + ".TVRPreset");
    return paths;
}
} // namespace

TEST (PresetSettingsFile, LivesWithTheGlobalSettings)
{
    const auto file = PresetSettings::defaultFile();
    EXPECT_EQ (file.getFileName(), "TAVRO_Presets.settings");
    EXPECT_EQ (file.getParentDirectory(), GlobalSettings::settingsFolder());
    EXPECT_TRUE (file.isAChildOf (home()));

    const auto options = PresetSettings::makeOptions (nullptr);
    EXPECT_EQ (options.millisecondsBeforeSaving, 200);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
}

TEST (PresetFavourites, StoredListsAreReadByTheirRules)
{
    const struct
    {
        juce::String stored;
        juce::StringArray expected;
    } cases[] = {
        {"a\n\n  \nA\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"", {}},
        {"\n\n", {}},
        {" a \n a", {" a ", " a"}}, // nothing is trimmed
        {"/p/X.TVRPreset\n/p/x.tvrpreset\n/p/Y.TVRPreset\n/P/X.TVRPRESET", {"/p/X.TVRPreset", "/p/Y.TVRPreset"}},
        {"\t\nz", {"z"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetSettings::parseFavourites (c.stored), c.expected) << c.stored.quoted();
}

TEST (PresetFavourites, AddsOnceCaseSensitivelyAndRemovesIgnoringCase)
{
    PresetSettings settings (freshSettingsFile());
    EXPECT_TRUE (settings.loadFavourites().isEmpty());

    settings.addFavourite ("/p/Saw.TVRPreset");
    settings.addFavourite ("/p/Saw.TVRPreset");
    EXPECT_EQ (settings.addFavourite ("/p/SAW.TVRPreset"), juce::StringArray ("/p/Saw.TVRPreset", "/p/SAW.TVRPreset"))
        << "the stored value holds both; the reading rule drops the second";
    EXPECT_EQ (settings.loadFavourites(), juce::StringArray ("/p/Saw.TVRPreset"));

    settings.getFile().setValue (PresetSettings::favouritesKey, "/p/Pad.TVRPreset\n/p/PAD.TVRPreset\n/p/Keep");
    settings.getFile().save();
    EXPECT_EQ (settings.removeFavourite ("/p/pad.tvrpreset"), juce::StringArray ("/p/Keep"));
    EXPECT_EQ (settings.getFile().getValue (PresetSettings::favouritesKey), "/p/Keep");
}

TEST (PresetFavourites, AreOnDiskAsSoonAsTheyChange)
{
    const auto file = freshSettingsFile();
    PresetSettings settings (file);
    settings.addFavourite ("/p/a.TVRPreset");
    settings.addFavourite ("/p/b.TVRPreset");

    // Read by a file object of its own, before any delayed save could run.
    juce::PropertiesFile reader (file, PresetSettings::makeOptions (nullptr));
    EXPECT_EQ (reader.getValue (PresetSettings::favouritesKey), "/p/a.TVRPreset\n/p/b.TVRPreset");
}

// Two editors open at once, each with its own object on the one file: every
// change starts from what is stored, so neither drops the other's stars, and
// a star one removed does not come back from the other's old copy.
TEST (PresetFavourites, TwoEditorsOnOneFileBothKeepTheirStars)
{
    const auto file = freshSettingsFile();
    PresetSettings first (file);
    PresetSettings second (file);
    first.loadFavourites();
    second.loadFavourites();

    first.addFavourite ("/p/One.TVRPreset");
    EXPECT_EQ (second.addFavourite ("/p/Two.TVRPreset"), juce::StringArray ("/p/One.TVRPreset", "/p/Two.TVRPreset"));
    EXPECT_EQ (first.addFavourite ("/p/Three.TVRPreset"),
               juce::StringArray ("/p/One.TVRPreset", "/p/Two.TVRPreset", "/p/Three.TVRPreset"));

    first.removeFavourite ("/p/Two.TVRPreset");
    EXPECT_EQ (second.addFavourite ("/p/Four.TVRPreset"),
               juce::StringArray ("/p/One.TVRPreset", "/p/Three.TVRPreset", "/p/Four.TVRPreset"));
    EXPECT_EQ (second.removeFavourite ("/p/One.TVRPreset"),
               juce::StringArray ("/p/Three.TVRPreset", "/p/Four.TVRPreset"));
    EXPECT_EQ (first.loadFavourites(), juce::StringArray ("/p/Three.TVRPreset", "/p/Four.TVRPreset"));

    // A later session sees the same.
    EXPECT_EQ (PresetSettings (file).loadFavourites(), juce::StringArray ("/p/Three.TVRPreset", "/p/Four.TVRPreset"));
}

// Another host process stars presets while this one does: the file's lock
// keeps each read-change-write whole, so every star of both survives.
TEST (PresetFavourites, TwoProcessesStarringAtOnceKeepEveryStar)
{
    const auto file = freshSettingsFile();
    setenv (fileVariable, file.getFullPathName().toRawUTF8(), 1);
    setenv (prefixVariable, "other", 1);

    juce::ChildProcess helper;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    ASSERT_TRUE (helper.start (juce::StringArray (self, "--gtest_also_run_disabled_tests",
                                                  "--gtest_filter=PresetFavouritesHelper.DISABLED_StarsForAnotherTest"),
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    // Start once the helper is starring, so that the two run side by side.
    PresetSettings settings (file);
    const auto firstOfOther = starPaths ("other")[0];
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (!settings.loadFavourites().contains (firstOfOther) && helper.isRunning() &&
           juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    for (const auto& path : starPaths ("this"))
        settings.addFavourite (path);

    const auto output = helper.readAllProcessOutput();
    ASSERT_TRUE (helper.waitForProcessToFinish (60000)) << output;
    ASSERT_EQ (helper.getExitCode(), 0u) << output;

    const auto stored = PresetSettings (file).loadFavourites();
    EXPECT_EQ (stored.size(), 2 * starsPerProcess);
    for (const auto& prefix : {"this", "other"})
        for (const auto& path : starPaths (prefix))
            EXPECT_TRUE (stored.contains (path)) << path;
}

// Run only by the test above, as a process of its own.
TEST (PresetFavouritesHelper, DISABLED_StarsForAnotherTest)
{
    const char* file = std::getenv (fileVariable);
    const char* prefix = std::getenv (prefixVariable);
    ASSERT_NE (file, nullptr);
    ASSERT_NE (prefix, nullptr);
    PresetSettings settings{juce::File (juce::String (file))};
    for (const auto& path : starPaths (prefix))
        settings.addFavourite (path);
}
