#pragma once

#include "gui/presets/PresetStore.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Each test starts on an empty presets root inside the process's temporary
// HOME, which the common test main made. The rest of HOME is emptied too:
// tests put files beside the root (downloads, folders outside it, links,
// pipes), and a suite run in one process must not find the last test's.
class PresetRootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (home().getFileName().startsWith ("tavro-test-home-")) << home().getFullPathName();
        for (const auto& f : home().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            f.deleteRecursively (false);
        // The trash goes under HOME too, whatever the caller's environment says.
        setenv ("XDG_DATA_HOME", home().getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        root = PresetStore::presetsRoot();
        ASSERT_TRUE (root.isAChildOf (home())) << root.getFullPathName();
        root.deleteRecursively (false);
        ASSERT_TRUE (root.createDirectory().wasOk());
    }

    static juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    // A path below the root, without getChildFile's reading of "~" as home.
    juce::File inRoot (const juce::String& relativePath) const
    {
        return juce::File (root.getFullPathName() + "/" + relativePath);
    }

    juce::File makeFolder (const juce::String& relativePath) const
    {
        const auto folder = inRoot (relativePath);
        EXPECT_TRUE (folder.createDirectory().wasOk()) << relativePath;
        return folder;
    }

    juce::File makeFile (const juce::String& relativePath, const juce::String& content = "preset") const
    {
        const auto file = inRoot (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (content)) << relativePath;
        return file;
    }

    // A symbolic link at relativePath pointing to target.
    juce::File makeLink (const juce::String& relativePath, const juce::File& target) const
    {
        const auto link = inRoot (relativePath);
        EXPECT_TRUE (target.createSymbolicLink (link, true)) << relativePath;
        return link;
    }

    // The names in a folder, sorted, hidden ones included.
    static juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    juce::File root;
    PresetStore store;
};
