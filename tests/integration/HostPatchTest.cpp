#include "integration/HostRun.h"

#include <gtest/gtest.h>

namespace
{
// The "set" lines of a run as {name, text} (the second and fourth column).
std::vector<std::pair<juce::String, juce::String>> settingsOf (const HostRun& run)
{
    std::vector<std::pair<juce::String, juce::String>> result;
    for (auto& line : run.getAll ("set"))
    {
        const auto columns = juce::StringArray::fromTokens (line, "\t", {});
        if (columns.size() == 4)
            result.emplace_back (columns[1], columns[3]);
    }
    return result;
}
} // namespace

// The plate's name ends in a blank; a key typed with or without it finds the
// parameter, as does its plug-in id with a stray blank.
TEST (HostPatch, NamesMatchWithOrWithoutTheirBlanks)
{
    juce::TemporaryFile out (".wav");
    for (const char* key : {"Plate ", "Plate", " Plate", "Plate  ", "ol_tvr_plate_s ", "VCO1 Range "})
    {
        const auto expectedName = juce::String (key).trim().startsWith ("VCO1") ? "VCO1 Range" : "Plate ";
        const auto run = HostRun::onBundle ("render", {"--set-text", juce::String (key) + "=2", "--seconds", "0.05",
                                                       "--out", out.getFile().getFullPathName()});
        ASSERT_EQ (run.exitCode(), 0) << "[" << key << "]\n" << run.output();
        const auto set = settingsOf (run);
        ASSERT_EQ (set.size(), 1u) << run.output();
        EXPECT_EQ (set[0].first, expectedName) << "[" << key << "]";
        EXPECT_EQ (set[0].second, "2") << "[" << key << "]";
    }

    // Trimming does not make names loose: case and inner blanks still count.
    for (const char* key : {"plate", "VCO1  Range"})
    {
        const auto run = HostRun::onBundle ("render", {"--set-text", juce::String (key) + "=2", "--seconds", "0.05",
                                                       "--out", out.getFile().getFullPathName()});
        EXPECT_EQ (run.exitCode(), 2) << key;
    }
}

// A saved state first, then patch files in order, then --set, then --set-text:
// each can change what the one before it left.
TEST (HostPatch, StatePatchesAndSettingsApplyInOrder)
{
    juce::TemporaryFile first (".patch"), second (".patch"), out (".wav");
    ASSERT_TRUE (first.getFile().replaceWithText ("# a comment, then a blank line\n\n"
                                                  "--set-text Plate =40\n"
                                                  "  --set-text VCF1 Freq=1.2K  \n"
                                                  "--set VCO1 toF1=1\n"));
    ASSERT_TRUE (second.getFile().replaceWithText ("--set-text Plate=50\n"));
    const auto run =
        HostRun::onBundle ("render", {"--patch", first.getFile().getFullPathName(), "--patch",
                                      second.getFile().getFullPathName(), "--set-text", "Plate=60", "--set", "Bypass=0",
                                      "--seconds", "0.05", "--out", out.getFile().getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();
    const std::vector<std::pair<juce::String, juce::String>> expected{{"Plate ", "40"},    {"VCF1 Freq", "1.20K"},
                                                                      {"VCO1 toF1", "ON"}, {"Plate ", "50"},
                                                                      {"Bypass", "OFF"},   {"Plate ", "60"}};
    EXPECT_EQ (settingsOf (run), expected) << run.output();

    // The state that the state command saves has every parameter moved, the
    // host bypass switched on among them; a setting after it switches it off.
    juce::TemporaryFile state (".state");
    ASSERT_EQ (HostRun::onBundle ("state", {"--out", state.getFile().getFullPathName()}).exitCode(), 0);
    const auto bypassed =
        HostRender::of ({"--state", state.getFile().getFullPathName(), "--note", "69", "--seconds", "0.5"});
    ASSERT_EQ (bypassed.run.exitCode(), 0) << bypassed.run.output();
    EXPECT_EQ (bypassed.run.getNumber ("peak"), 0.0);
    const auto playing = HostRender::of (
        {"--state", state.getFile().getFullPathName(), "--set", "Bypass=0", "--note", "69", "--seconds", "0.5"});
    ASSERT_EQ (playing.run.exitCode(), 0) << playing.run.output();
    EXPECT_GT (playing.run.getNumber ("peak"), 1.0e-3);
}

TEST (HostPatch, BadPatchFilesNameTheLineAtFault)
{
    juce::TemporaryFile patch (".patch"), out (".wav");
    const struct
    {
        const char* what;
        const char* text;
        int exitCode;
        const char* message;
    } cases[] = {
        {"a setting without its option", "--set-text Plate=40\nVCF1 Freq=1K\n", 1, ":2: wants"},
        {"another option", "# fine\n--note 60\n", 1, ":2: wants"},
        {"an unknown parameter", "\n\n--set-text No such knob=1\n", 2, ":3: no parameter \"No such knob\""},
        {"a normalised value out of range", "--set Bypass=2\n", 2, ":1: --set Bypass wants"},
    };
    for (auto& c : cases)
    {
        ASSERT_TRUE (patch.getFile().replaceWithText (c.text));
        out.getFile().deleteFile();
        const auto run = HostRun::onBundle (
            "render", {"--patch", patch.getFile().getFullPathName(), "--out", out.getFile().getFullPathName()});
        EXPECT_EQ (run.exitCode(), c.exitCode) << c.what << "\n" << run.output();
        EXPECT_TRUE (run.output().contains ("error: " + patch.getFile().getFileName() + c.message)) << c.what << "\n"
                                                                                                    << run.output();
        EXPECT_FALSE (out.getFile().exists()) << c.what;
    }
}
