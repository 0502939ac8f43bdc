#include "integration/HostRun.h"

#include <gtest/gtest.h>

TEST (HostState, EveryParameterSurvivesARoundTripIntoAFreshInstance)
{
    juce::TemporaryFile saved (".state");
    const auto run = HostRun::onBundle ("state", {"--out", saved.getFile().getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();
    EXPECT_EQ (run.get ("result"), "ok");
    EXPECT_EQ (run.getNumber ("mismatches"), 0.0);
    EXPECT_FALSE (run.has ("mismatch")) << run.output();

    // The round trip only proves something if values were moved off their
    // defaults first; stepped and snapped parameters may refuse a few.
    const double parameters = run.getNumber ("parameters");
    const double changed = run.getNumber ("changed");
    ASSERT_GT (parameters, 0.0) << run.output();
    EXPECT_GT (changed, 0.0);
    EXPECT_GE (2.0 * changed, parameters);
    EXPECT_LE (changed, parameters);

    // The state the host stored is the one it reports.
    EXPECT_GT (saved.getFile().getSize(), 0);
    EXPECT_EQ ((double)saved.getFile().getSize(), run.getNumber ("state_bytes"));
}
