/*
 * Runs tavro-host with each command's help spellings and compares the printed text with a table of
 * options kept here. The same table then drives the check of the general help, so a new row is
 * covered by both loops.
 */
#include "integration/HostRun.h"

#include <gtest/gtest.h>

// --help works without a bundle, prints to stdout, exits 0 and names every
// option the command takes.
TEST (HostHelp, EveryCommandExplainsAllItsOptions)
{
    const struct
    {
        const char* command;
        // Checked one way only: an option that the help shows but this list lacks goes unnoticed.
        juce::StringArray options;
    } cases[] = {
        {"info", {}},
        {"render",
         {"--midi", "--note", "--velocity", "--phrase", "--seconds", "--rate", "--block", "--tempo", "--state",
          "--patch", "--set", "--set-text", "--mono", "--double", "--no-position", "--float", "--out"}},
        {"state", {"--out"}},
        {"snapshot", {"--out", "--size", "--state", "--patch", "--set", "--set-text"}},
        {"editor", {"--size", "--state", "--patch", "--set", "--set-text"}},
    };

    // The first element names its type because the bare braces after it give the compiler nothing
    // to deduce from. For render the runs are "render --help", "render -h" and "help render".
    for (auto& c : cases)
        for (const juce::StringArray& arguments :
             {juce::StringArray{c.command, "--help"}, {c.command, "-h"}, {"help", c.command}})
        {
            const auto what = arguments.joinIntoString (" ");
            const auto run = HostRun::withArguments (arguments);
            ASSERT_TRUE (run.started());
            EXPECT_EQ (run.exitCode(), 0) << what << "\n" << run.output();
            EXPECT_TRUE (run.output().startsWith ("usage: tavro-host " + juce::String (c.command) + " BUNDLE"))
                << what << "\n"
                << run.output();
            EXPECT_FALSE (run.output().contains ("error:")) << what;
            // Help is not a snapshot: it starts no display of its own.
            EXPECT_FALSE (run.has ("own_display")) << what;
            // The blanks on both sides make the match whole: without the last one, "--set" would
            // be found inside "--set-text".
            for (auto& option : c.options)
                EXPECT_TRUE (run.output().contains ("  " + option + " ")) << what << " does not explain " << option;
        }

    // The overview names every command, and the render help the phrases.
    const auto overview = HostRun::withArguments ({"--help"});
    EXPECT_EQ (overview.exitCode(), 0);
    for (auto& c : cases)
        EXPECT_TRUE (overview.output().contains ("usage: tavro-host " + juce::String (c.command) + " "))
            << c.command << "\n"
            << overview.output();
    const auto render = HostRun::withArguments ({"render", "--help"});
    // With its colon a phrase must appear as a label; the bare word in running text does not
    // count.
    for (const char* phrase : {"demo:", "lead:", "pad:", "chord:", "bass:"})
        EXPECT_TRUE (render.output().contains (phrase)) << phrase;
}
