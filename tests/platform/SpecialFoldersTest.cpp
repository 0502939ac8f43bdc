#include "platform/SpecialFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>

// The test main points HOME at a fresh folder; every product folder must lie
// inside it and be writable, never in /opt or the real user's home.
TEST (SpecialFolders, LieInsideTheUsersHomeAndAreWritable)
{
    unsetenv ("XDG_DOCUMENTS_DIR");
    unsetenv ("XDG_CONFIG_HOME");
    const juce::File home (juce::String (std::getenv ("HOME")));
    ASSERT_TRUE (home.isDirectory());

    for (const auto& folder : {platform::commonDocumentsFolder(), platform::applicationDataFolder()})
    {
        EXPECT_TRUE (folder.isAChildOf (home)) << folder.getFullPathName();
        const auto probe = folder.getChildFile ("Orvane Labs").getChildFile ("probe.txt");
        ASSERT_TRUE (probe.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (probe.replaceWithText ("x"));
    }

    EXPECT_EQ (platform::commonDocumentsFolder(), home.getChildFile ("Documents"));
    EXPECT_EQ (platform::applicationDataFolder(), home.getChildFile (".config"));
}
