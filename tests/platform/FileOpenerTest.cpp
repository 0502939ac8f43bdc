#include "platform/FileOpener.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using platform::OpenResult;

juce::File home()
{
    return juce::File (juce::String (std::getenv ("HOME")));
}

juce::String realPath (const juce::File& file)
{
    char* resolved = realpath (file.getFullPathName().toRawUTF8(), nullptr);
    const auto path = juce::String::fromUTF8 (resolved != nullptr ? resolved : "");
    std::free (resolved);
    return path;
}

// A name a shell would act on: spaces, a command substitution, quotes.
const char* const hostileName = "Pad $(touch pwned) 'x\";y.preset";

// Scripts need plain line feeds (JUCE writes "\r\n" unless told otherwise).
juce::File writeScript (const juce::File& file, const juce::String& text, bool executable = true)
{
    EXPECT_TRUE (file.getParentDirectory().createDirectory());
    EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
    EXPECT_EQ (chmod (file.getFullPathName().toRawUTF8(), executable ? 0700 : 0600), 0);
    return file;
}

// Each test in a folder of its own under HOME; PATH and the working folder are
// put back afterwards.
class FileOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = home().getNonexistentChildFile ("opener", "");
        ASSERT_TRUE (root.createDirectory());
    }

    void TearDown() override
    {
        workingFolder.setAsCurrentWorkingDirectory();
        setenv ("PATH", oldPath.toRawUTF8(), 1);
    }

    void setPath (const juce::String& path) { setenv ("PATH", path.toRawUTF8(), 1); }

    const juce::String oldPath{std::getenv ("PATH")};
    const juce::File workingFolder = juce::File::getCurrentWorkingDirectory();
    juce::File root;
};
} // namespace

// What goes to xdg-open is the target's resolved path as one argument,
// whatever the name holds. Anything but a folder or a regular file without an
// execute bit is refused, also behind a link, and nothing is started for it.
TEST_F (FileOpenerTest, HandsXdgOpenTheResolvedPathAndRefusesTheRest)
{
    const auto folder = root.getChildFile ("Documents/Orvane Labs");
    ASSERT_TRUE (folder.createDirectory());
    const auto document = folder.getChildFile (hostileName);
    ASSERT_TRUE (document.replaceWithText ("x"));
    const auto program = writeScript (folder.getChildFile ("run-me.sh"), "#!/bin/sh\ntouch \"$HOME/ran\"\n");
    const auto othersMayRun = writeScript (folder.getChildFile ("others.txt"), "x", false);
    ASSERT_EQ (chmod (othersMayRun.getFullPathName().toRawUTF8(), 0601), 0);
    const auto desktopEntry =
        writeScript (folder.getChildFile ("Guide.desktop"), "[Desktop Entry]\nExec=true\n", false);
    const auto fifo = folder.getChildFile ("fifo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto link = [&] (const juce::File& target, const char* name)
    {
        const auto file = root.getChildFile (name);
        EXPECT_TRUE (target.createSymbolicLink (file, false));
        return file;
    };
    const auto linkedFolder = link (folder, "Docs");

    const struct
    {
        juce::File target;
        juce::String handedOver; // empty: refused
    } cases[] = {
        {document, realPath (document)},
        {folder, realPath (folder)},
        {link (document, "doc link"), realPath (document)},
        {linkedFolder.getChildFile (hostileName), realPath (document)},
        {juce::File (folder.getFullPathName() + "/../Orvane Labs/" + hostileName), realPath (document)},
        {linkedFolder, realPath (folder)},
        {program, {}},
        {link (program, "program link"), {}},
        {othersMayRun, {}},
        {desktopEntry, {}},
        {fifo, {}},
        {juce::File ("/dev/null"), {}},
        {folder.getChildFile ("missing.preset"), {}},
        {link (folder.getChildFile ("missing.preset"), "dangling"), {}},
        {juce::File(), {}},
    };

    platform::FileOpenerRecorder recorder;
    juce::Array<juce::StringArray> expected;
    for (auto& c : cases)
    {
        const auto result = platform::openInDefaultProgram (c.target);
        EXPECT_EQ ((int)result, (int)(c.handedOver.isEmpty() ? OpenResult::refused : OpenResult::started))
            << c.target.getFullPathName();
        if (c.handedOver.isNotEmpty())
            expected.add ({"xdg-open", c.handedOver});
    }
    EXPECT_EQ (recorder.getCommandLines(), expected);
    EXPECT_FALSE (home().getChildFile ("ran").exists());
}

// Web pages: https addresses with a host, in plain printable ASCII, and
// nothing else.
TEST_F (FileOpenerTest, OpensOnlyHttpsPages)
{
    const char opened[][64] = {
        "https://example.com/manual?page=2&x=1",
        "https://orvane.example/tavro_quick_guide/",
    };
    const char refused[][64] = {
        "http://example.com/",
        "mailto:support@example.com",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "https://",
        "https:///etc/passwd",
        "https://-x",
        "https://exa mple.com/",
        "https://example.com/\nx",
        "https://ex\xc3\xa4mple.com/",
        "HTTPS://EXAMPLE.COM/",
        "",
    };

    platform::FileOpenerRecorder recorder;
    juce::Array<juce::StringArray> expected;
    for (auto& address : opened)
    {
        EXPECT_EQ ((int)platform::openWebPage (address), (int)OpenResult::started) << address;
        expected.add ({"xdg-open", address});
    }
    for (auto& address : refused)
        EXPECT_EQ ((int)platform::openWebPage (address), (int)OpenResult::refused) << address;
    EXPECT_EQ (recorder.getCommandLines(), expected);
}

// Recorders nest; the outer one hears again once the inner one is gone.
TEST_F (FileOpenerTest, RecordersNest)
{
    platform::FileOpenerRecorder outer;
    {
        platform::FileOpenerRecorder inner;
        ASSERT_EQ ((int)platform::openWebPage ("https://example.com/a"), (int)OpenResult::started);
        EXPECT_EQ (inner.getCommandLines().size(), 1);
    }
    ASSERT_EQ ((int)platform::openWebPage ("https://example.com/b"), (int)OpenResult::started);
    ASSERT_EQ (outer.getCommandLines().size(), 1);
    EXPECT_EQ (outer.getCommandLines()[0][1], "https://example.com/b");
}

// Without a recorder a real xdg-open starts: here a stand-in found first on
// PATH, which writes down what it got. The hostile name arrives as one
// argument and nothing in it runs; the stand-in was started directly (its $0
// is its own path), in a session of its own, with its input and errors on
// /dev/null (also when this process has no stdin) and none of this process's
// other descriptors. The call does not wait for it, and it is not this
// process's child, so there is nothing left here to reap.
TEST_F (FileOpenerTest, StartsXdgOpenDetachedWithoutAShell)
{
    const auto bin = root.getChildFile ("bin");
    const auto log = root.getChildFile ("opened.txt");
    const auto release = root.getChildFile ("release");
    const auto fake = writeScript (bin.getChildFile ("xdg-open"),
                                   "#!/bin/sh\n"
                                   "input=$(readlink /proc/$$/fd/0)\n"
                                   "errors=$(readlink /proc/$$/fd/2)\n"
                                   "{\n"
                                   "  printf '%s\\n' \"$0\" \"$#\" \"$@\"\n"
                                   "  cut -d' ' -f6 /proc/$$/stat\n"
                                   "  if [ -e /proc/$$/fd/$TAVRO_LEAK_FD ]; then echo leaked; else echo closed; fi\n"
                                   "  printf '%s\\n' \"$input\" \"$errors\"\n"
                                   "} > \"" +
                                       root.getFullPathName() +
                                       "/opened.tmp\"\n"
                                       "mv \"" +
                                       root.getFullPathName() + "/opened.tmp\" \"" + log.getFullPathName() +
                                       "\"\n"
                                       // Stays until released (10 s at most), as a viewer stays open.
                                       "i=0\n"
                                       "while [ ! -e \"" +
                                       release.getFullPathName() +
                                       "\" ] && [ $i -lt 100 ]; do\n"
                                       "  sleep 0.1; i=$((i+1))\n"
                                       "done\n");
    setPath (bin.getFullPathName() + ":" + oldPath);

    // Text a shell would run if it read the name or the file.
    const auto target = writeScript (root.getChildFile (hostileName), "touch \"$HOME/ran\"\n", false);
    ASSERT_TRUE (root.setAsCurrentWorkingDirectory());
    const int leak = open (root.getChildFile ("leak").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE (leak, 0);
    setenv ("TAVRO_LEAK_FD", juce::String (leak).toRawUTF8(), 1);

    // A host may have closed its stdin: the first descriptor opened then is 0.
    const int savedInput = dup (STDIN_FILENO);
    ASSERT_GE (savedInput, 0);
    close (STDIN_FILENO);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = platform::openInDefaultProgram (target);
    const auto callMs = juce::Time::getMillisecondCounterHiRes() - started;
    dup2 (savedInput, STDIN_FILENO);
    close (savedInput);
    const bool leftAChild = waitpid (-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
    // The stand-in needs a few milliseconds; this only bounds a failure.
    for (int waited = 0; waited < 10000 && !log.existsAsFile(); waited += 10)
        juce::Thread::sleep (10);
    release.create();
    close (leak);
    unsetenv ("TAVRO_LEAK_FD");

    ASSERT_EQ ((int)result, (int)OpenResult::started);
    // The call does not wait for the program (which waits 10 s for release).
    EXPECT_LT (callMs, 5000.0);
    EXPECT_FALSE (leftAChild);
    ASSERT_TRUE (log.existsAsFile());
    const auto lines = juce::StringArray::fromLines (log.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 7) << log.loadFileAsString();
    EXPECT_EQ (lines[0], fake.getFullPathName());
    EXPECT_EQ (lines[1], "1");
    EXPECT_EQ (lines[2], realPath (target));
    EXPECT_NE (lines[3].getIntValue(), (int)getsid (0));
    EXPECT_EQ (lines[4], "closed");
    EXPECT_EQ (lines[5], "/dev/null");
    EXPECT_EQ (lines[6], "/dev/null");
    EXPECT_FALSE (root.getChildFile ("pwned").exists());
    EXPECT_FALSE (home().getChildFile ("ran").exists());
}

// When no xdg-open can be started the caller hears so: none on PATH, one
// that is not executable, one only behind a relative or empty PATH entry
// (which would let the working folder pick the program), and one whose exec
// fails.
TEST_F (FileOpenerTest, ReportsAnOpenerThatCannotStart)
{
    const auto target = root.getChildFile ("Guide.pdf");
    ASSERT_TRUE (target.replaceWithText ("x"));
    const auto mark = root.getChildFile ("ran");
    const auto marking = "#!/bin/sh\ntouch \"" + mark.getFullPathName() + "\"\n";

    const auto empty = root.getChildFile ("empty");
    ASSERT_TRUE (empty.createDirectory());
    const auto plain = writeScript (root.getChildFile ("plain/xdg-open"), marking, false).getParentDirectory();
    writeScript (root.getChildFile ("relative/xdg-open"), marking);
    writeScript (root.getChildFile ("xdg-open"), marking);
    const auto broken =
        writeScript (root.getChildFile ("broken/xdg-open"), "#!/nonexistent/interpreter\n").getParentDirectory();
    ASSERT_TRUE (root.setAsCurrentWorkingDirectory());

    const struct
    {
        const char* what;
        juce::String path;
    } cases[] = {
        {"none", empty.getFullPathName()},
        {"not executable", plain.getFullPathName()},
        {"relative entry", "relative:" + empty.getFullPathName()},
        {"empty entry", ":" + empty.getFullPathName()},
        {"exec fails", broken.getFullPathName()},
    };
    for (auto& c : cases)
    {
        setPath (c.path);
        EXPECT_EQ ((int)platform::openInDefaultProgram (target), (int)OpenResult::notStarted) << c.what;
    }
    juce::Thread::sleep (200);
    EXPECT_FALSE (mark.exists());
}
