#include "platform/FileOpener.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
juce::File home()
{
    return juce::File (juce::String (std::getenv ("HOME")));
}

// Scripts need plain line feeds (JUCE writes "\r\n" unless told otherwise).
// A name a shell would act on: spaces, a command substitution, quotes.
const char* const hostileName = "Pad $(touch pwned) 'x\";y.preset";
} // namespace

// What goes to xdg-open is the target as one argument, whatever it holds; an
// executable file is handed over like any other. Anything else (a relative
// path, something that could pass for an option, a missing file, another URL
// scheme) is refused and nothing is started.
TEST (FileOpener, HandsXdgOpenOneArgumentAndRefusesTheRest)
{
    const auto folder = home().getChildFile ("Documents/Orvane Labs");
    ASSERT_TRUE (folder.createDirectory());
    const auto hostile = folder.getChildFile (hostileName);
    ASSERT_TRUE (hostile.replaceWithText ("x"));
    const auto script = folder.getChildFile ("run-me.sh");
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\ntouch \"$HOME/ran\"\n", false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));

    const juce::String opened[] = {
        hostile.getFullPathName(),    folder.getFullPathName(),
        script.getFullPathName(),     "https://example.com/manual?page=2&x=1",
        "mailto:support@example.com",
    };
    const juce::String refused[] = {
        "Documents",
        "-x",
        "",
        folder.getChildFile ("missing.preset").getFullPathName(),
        "javascript:alert(1)",
        "http://",
        "file:///etc/passwd",
    };

    platform::FileOpenerRecorder recorder;
    for (auto& target : opened)
        EXPECT_TRUE (platform::openInDefaultProgram (target)) << target;
    for (auto& target : refused)
        EXPECT_FALSE (platform::openInDefaultProgram (target)) << target;

    ASSERT_EQ (recorder.getCommandLines().size(), (int)std::size (opened));
    for (int i = 0; i < (int)std::size (opened); ++i)
        EXPECT_EQ (recorder.getCommandLines()[i], (juce::StringArray{"xdg-open", opened[i]}));
}

// Recorders nest; the outer one hears again once the inner one is gone.
TEST (FileOpener, RecordersNest)
{
    platform::FileOpenerRecorder outer;
    {
        platform::FileOpenerRecorder inner;
        ASSERT_TRUE (platform::openInDefaultProgram ("https://example.com/a"));
        EXPECT_EQ (inner.getCommandLines().size(), 1);
    }
    ASSERT_TRUE (platform::openInDefaultProgram ("https://example.com/b"));
    ASSERT_EQ (outer.getCommandLines().size(), 1);
    EXPECT_EQ (outer.getCommandLines()[0][1], "https://example.com/b");
}

// Without a recorder a real xdg-open starts: here a stand-in found first on
// PATH, which writes down the arguments it got. The hostile name arrives as
// one argument, nothing in it is run, and neither is the file itself.
TEST (FileOpener, StartsXdgOpenWithoutAShell)
{
    const auto bin = home().getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto log = home().getChildFile ("opened.txt");
    const auto fake = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\n"
                                       "printf '%s\\n' \"$#\" \"$@\" > \"$HOME/opened.tmp\"\n"
                                       "mv \"$HOME/opened.tmp\" \"$HOME/opened.txt\"\n",
                                       false, false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));

    const juce::String oldPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // An executable file with that name, which would leave a mark if it ran.
    const auto target = home().getChildFile (hostileName);
    ASSERT_TRUE (target.replaceWithText ("#!/bin/sh\ntouch \"$HOME/ran\"\n", false, false, "\n"));
    ASSERT_TRUE (target.setExecutePermission (true));
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (home().setAsCurrentWorkingDirectory());

    const bool started = platform::openInDefaultProgram (target.getFullPathName());
    // The stand-in needs a few milliseconds; this only bounds a failure.
    for (int waited = 0; waited < 10000 && !log.existsAsFile(); waited += 10)
        juce::Thread::sleep (10);

    workingFolder.setAsCurrentWorkingDirectory();
    setenv ("PATH", oldPath.toRawUTF8(), 1);

    ASSERT_TRUE (started);
    ASSERT_TRUE (log.existsAsFile());
    EXPECT_EQ (juce::StringArray::fromLines (log.loadFileAsString().trimEnd()),
               (juce::StringArray{"1", target.getFullPathName()}));
    EXPECT_FALSE (home().getChildFile ("pwned").exists());
    EXPECT_FALSE (home().getChildFile ("ran").exists());
}
