/*
 * Runs tavro-host once for each bad command line in a table and checks how it fails. Each case has
 * to end with its listed exit code, print "error: " and leave neither a WAV nor a PNG behind.
 * HostRun::withArguments starts the process and collects the exit code and the text that the
 * checks read. The cases share the temporary paths made at the top, so both output files are
 * deleted before each run.
 */
#include "integration/HostRun.h"

#include <gtest/gtest.h>

// Exit codes: 2 for a wrong command line, 1 for a failure while doing the work.
TEST (HostErrors, FailWithAnExitCodeAndAMessage)
{
    // These two files exist but hold the wrong content, which tests a different failure from a
    // path that is not there; the /nonexistent paths in the table cover that one.
    juce::TemporaryFile notABundle (".vst3");
    ASSERT_TRUE (notABundle.getFile().replaceWithText ("not a plug-in"));
    juce::TemporaryFile notMidi (".mid");
    ASSERT_TRUE (notMidi.getFile().replaceWithText ("not MIDI either"));
    // A TemporaryFile only picks an unused name and deletes the file at the end of its life. The
    // test itself never creates the WAV or the PNG, so one that exists after a run came from the
    // host.
    juce::TemporaryFile out (".wav");
    const auto outPath = out.getFile().getFullPathName();
    juce::TemporaryFile png (".png");
    const auto pngPath = png.getFile().getFullPathName();
    // withArguments adds no bundle of its own, so each case that needs one lists it.
    const auto bundle = HostRun::bundlePath();

    // Some values sit just outside a limit: note 128 is one above MIDI's highest, 127, and seed
    // 4294967296 is 2^32, one more than 32 bits can hold.
    const struct
    {
        const char* what;
        juce::StringArray arguments;
        int exitCode;
    } cases[] = {
        {"no command", {}, 2},
        {"unknown command", {"play", bundle}, 2},
        {"info without bundle", {"info"}, 2},
        {"missing bundle", {"info", "/nonexistent/Tavro.vst3"}, 1},
        {"file that is no bundle", {"info", notABundle.getFile().getFullPathName()}, 1},
        {"render without --out", {"render", bundle}, 2},
        {"unknown option", {"render", bundle, "--loud", "--out", outPath}, 2},
        {"option without its value", {"render", bundle, "--out"}, 2},
        {"negative length", {"render", bundle, "--seconds", "-1", "--out", outPath}, 2},
        {"length that is no number", {"render", bundle, "--seconds", "2s", "--out", outPath}, 2},
        {"zero block", {"render", bundle, "--block", "0", "--out", outPath}, 2},
        {"note out of range", {"render", bundle, "--note", "128", "--out", outPath}, 2},
        {"MIDI file and note together", {"render", bundle, "--midi", "x.mid", "--note", "60", "--out", outPath}, 2},
        {"phrase and note together", {"render", bundle, "--phrase", "lead", "--note", "60", "--out", outPath}, 2},
        {"unknown phrase", {"render", bundle, "--phrase", "fanfare", "--out", outPath}, 2},
        {"missing patch file", {"render", bundle, "--patch", "/nonexistent/lead.patch", "--out", outPath}, 1},
        {"missing state file for a render",
         {"render", bundle, "--state", "/nonexistent/state.bin", "--out", outPath},
         1},
        {"unknown parameter", {"render", bundle, "--set", "no such parameter=0.5", "--out", outPath}, 2},
        {"setting without value", {"render", bundle, "--set", "Bypass", "--out", outPath}, 2},
        {"value above 1", {"render", bundle, "--set", "Bypass=1.5", "--out", outPath}, 2},
        {"missing MIDI file", {"render", bundle, "--midi", "/nonexistent.mid", "--out", outPath}, 1},
        {"file that is no MIDI",
         {"render", bundle, "--midi", notMidi.getFile().getFullPathName(), "--out", outPath},
         1},
        {"unwritable WAV", {"render", bundle, "--seconds", "0.1", "--out", "/proc/tavro/out.wav"}, 1},
        {"seed of 0", {"render", bundle, "--seed", "0", "--out", outPath}, 2},
        {"seed that is no whole number", {"render", bundle, "--seed", "1.5", "--out", outPath}, 2},
        {"seed above 32 bits", {"render", bundle, "--seed", "4294967296", "--out", outPath}, 2},
        {"missing state file", {"render", bundle, "--state", "/nonexistent.tvrstate", "--out", outPath}, 1},
        {"state without bundle", {"state"}, 2},
        {"snapshot without --out", {"snapshot", bundle}, 2},
        {"size without height", {"snapshot", bundle, "--size", "1200x", "--out", pngPath}, 2},
        {"size that is no number", {"snapshot", bundle, "--size", "wide", "--out", pngPath}, 2},
        {"size too small", {"snapshot", bundle, "--size", "8x8", "--out", pngPath}, 2},
        {"size beyond the screen", {"snapshot", bundle, "--size", "99999x100", "--out", pngPath}, 2},
        {"snapshot of an unknown parameter",
         {"snapshot", bundle, "--set", "no such parameter=0.5", "--out", pngPath},
         2},
        {"missing state file", {"snapshot", bundle, "--state", "/nonexistent/state.bin", "--out", pngPath}, 1},
        {"snapshot of a file that is no bundle",
         {"snapshot", notABundle.getFile().getFullPathName(), "--out", pngPath},
         1},
        {"unwritable PNG", {"snapshot", bundle, "--out", "/proc/tavro/out.png"}, 1},
    };

    for (auto& c : cases)
    {
        // Without this, a file left by one case would also fail the cases after it.
        out.getFile().deleteFile();
        png.getFile().deleteFile();
        const auto run = HostRun::withArguments (c.arguments);
        // Ends the whole test, since a host that cannot start would fail the remaining cases too;
        // the EXPECT checks below let the loop go on.
        ASSERT_TRUE (run.started());
        EXPECT_EQ (run.exitCode(), c.exitCode) << c.what << "\n" << run.output();
        // output() holds stdout and stderr together, so this does not tell which of them carried
        // the message.
        EXPECT_TRUE (run.output().contains ("error: ")) << c.what << "\n" << run.output();
        EXPECT_FALSE (out.getFile().exists()) << c.what << " left a WAV behind";
        EXPECT_FALSE (png.getFile().exists()) << c.what << " left a PNG behind";
    }
}
