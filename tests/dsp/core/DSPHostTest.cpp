/*
 * Checks the host that spreads sample-rate changes to its clients and turns errors and warnings
 * into exceptions, stderr text or counters. Clients write the calls they get into a shared log,
 * which shows order and content at once. The reporting tests capture stderr and compare it to the
 * character. A warning either prints at once or, on a deferring host, is only counted until a
 * report prints and clears it.
 */
#include "dsp/core/DSPHost.h"

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/StkError.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Records every rate change it is told of, tagged with its own id.
struct RecordingClient : stk::DSPClient
{
    // The log is held by reference and must outlive the client. Construction does not register
    // with the host; that takes addClient, as the order test shows by adding the second client
    // first.
    RecordingClient (DSPHost* h, int clientId, std::vector<std::pair<int, std::pair<double, double>>>& log)
        : stk::DSPClient (h), id (clientId), calls (log)
    {
    }

    void sampleRateChanged (double newRate, double oldRate) override { calls.push_back ({id, {newRate, oldRate}}); }

    int id;
    std::vector<std::pair<int, std::pair<double, double>>>& calls;
};
} // namespace

TEST (DSPHost, StartsAt44100WithReportingOn)
{
    DSPHost host;
    EXPECT_EQ (host.getSampleRate(), 44100.0);
    EXPECT_EQ (host.getRateDivisor(), 1u);
    EXPECT_TRUE (host.showWarnings);
    EXPECT_TRUE (host.printErrors);
    EXPECT_FALSE (host.ignoreSampleRateChange);
}

TEST (DSPHost, NotifiesInRegistrationOrderNewRateFirstOnlyOnRealChanges)
{
    DSPHost host;
    std::vector<std::pair<int, std::pair<double, double>>> log;
    RecordingClient a (&host, 1, log), b (&host, 2, log);
    host.addClient (&b);
    host.addClient (&a);
    host.addClient (&b); // a duplicate is ignored

    host.setSampleRate (48000.0);
    host.setSampleRate (48000.0); // same rate: nobody is told
    // The refused rates must leave the stored rate alone as well as the clients: the next change
    // below still reports 48000 as the old rate.
    host.setSampleRate (0.0);     // refused
    host.setSampleRate (-96000.0);

    using Call = std::pair<int, std::pair<double, double>>;
    EXPECT_EQ (log, (std::vector<Call>{{2, {48000.0, 44100.0}}, {1, {48000.0, 44100.0}}}));
    EXPECT_EQ (host.getSampleRate(), 48000.0);

    log.clear();
    host.removeClient (&b);
    host.removeClient (&b); // unknown by now: harmless
    host.setSampleRate (96000.0);
    EXPECT_EQ (log, (std::vector<Call>{{1, {96000.0, 48000.0}}}));
}

TEST (DSPHost, RemovingKeepsTheOrderOfTheOthers)
{
    DSPHost host;
    std::vector<std::pair<int, std::pair<double, double>>> log;
    RecordingClient a (&host, 1, log), b (&host, 2, log), c (&host, 3, log);
    host.addClient (&a);
    host.addClient (&b);
    host.addClient (&c);
    // Removing the first of three exposes a swap with the last entry, which would notify 3 before
    // 2.
    host.removeClient (&a);
    host.setSampleRate (22050.0);

    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].first, 2);
    EXPECT_EQ (log[1].first, 3);
}

TEST (DSPHost, DividedRateUsesTheDivisorInSinglePrecision)
{
    DSPHost host;
    host.setSampleRate (96000.0);
    host.setRateDivisor (3);
    EXPECT_DOUBLE_EQ (host.getDividedRate(), 96000.0 / 3.0f);
}

// One row of the reporting table: enabled sets both reporting flags, throws and prints are the
// expected results. Errors throw even when printing is off, and an unknown type such as 7 is
// treated as an error.
struct ErrorCase
{
    int type;
    bool enabled;
    bool throws;
    bool prints;
};

class DSPHostErrors : public testing::TestWithParam<ErrorCase>
{
};

TEST_P (DSPHostErrors, ReportsByType)
{
    const auto c = GetParam();
    DSPHost host;
    host.showWarnings = c.enabled;
    host.printErrors = c.enabled;

    // The capture starts before the call and is read after the catch, so text printed ahead of a
    // throw is included. GoogleTest allows one stderr capture at a time, so each must be read
    // before the next begins.
    testing::internal::CaptureStderr();
    bool threw = false;
    try
    {
        host.handleError ("Thing::method: bad!", c.type);
    }
    catch (const stk::StkError& e)
    {
        threw = true;
        EXPECT_EQ (e.getType(), c.type);
        EXPECT_EQ (e.getMessage(), "Thing::method: bad!");
        EXPECT_STREQ (e.getMessageCString(), "Thing::method: bad!");
    }
    const auto printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ (threw, c.throws);
    // The printed form adds one newline before the message and two after it, while the exception
    // carries the bare message.
    EXPECT_EQ (printed, c.prints ? "\nThing::method: bad!\n\n" : "");
}

INSTANTIATE_TEST_SUITE_P (Types, DSPHostErrors,
                          testing::Values (ErrorCase{stk::StkError::STATUS, true, false, true},
                                           ErrorCase{stk::StkError::WARNING, true, false, true},
                                           ErrorCase{stk::StkError::WARNING, false, false, false},
                                           ErrorCase{stk::StkError::DEBUG_PRINT, true, false, false},
                                           ErrorCase{stk::StkError::FUNCTION_ARGUMENT, true, true, true},
                                           ErrorCase{stk::StkError::FUNCTION_ARGUMENT, false, true, false},
                                           ErrorCase{7, true, true, true}));

//==============================================================================
// Warnings: printed at once as handleError prints them, or, on a deferring
// host, counted without allocating or printing and printed by the report.
namespace
{
struct WarningCase
{
    DSPHost::Warning kind;
    const char* text; // the words handleError has always printed
};

class DSPHostWarnings : public testing::TestWithParam<WarningCase>
{
};
} // namespace

TEST_P (DSPHostWarnings, PrintAtOnceOrCountForTheReport)
{
    const auto c = GetParam();
    const std::string once = "\n" + std::string (c.text) + "\n\n";
    EXPECT_STREQ (DSPHost::textOf (c.kind), c.text);

    DSPHost direct;
    testing::internal::CaptureStderr();
    direct.warn (c.kind);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), once);
    // A warning printed at once is not counted as well, or a later report would repeat it.
    EXPECT_EQ (direct.getPendingWarnings(), 0u);

    DSPHost deferring;
    deferring.setWarningsDeferred (true);
    testing::internal::CaptureStderr();
    // Starts at -1 so that a count that was never taken cannot pass for zero.
    long allocations = -1;
    {
        // The inner scope limits the counter to the three warn calls; capturing and reading stderr
        // stay outside, as they may allocate.
        AllocationCounter counter;
        for (int i = 0; i < 3; ++i)
            deferring.warn (c.kind);
        allocations = counter.getCount();
    }
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (deferring.getPendingWarnings (c.kind), 3u);
    EXPECT_EQ (deferring.getPendingWarnings(), 3u);

    testing::internal::CaptureStderr();
    // The return value is the number of warnings, not of printed lines: three warnings give 3 but
    // a single line marked "(3 times)". The second report returns 1 and prints no count, which
    // shows that the first one cleared the counter.
    EXPECT_EQ (deferring.reportWarnings(), 3u);
    deferring.warn (c.kind);
    EXPECT_EQ (deferring.reportWarnings(), 1u);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "\n" + std::string (c.text) + " (3 times)\n\n" + once);
    EXPECT_EQ (deferring.getPendingWarnings(), 0u);

    // Switched off, a report still clears, silently.
    deferring.showWarnings = false;
    direct.showWarnings = false;
    // The flag mutes printing, not counting: the warning is still pending and the report still
    // returns 1.
    deferring.warn (c.kind);
    testing::internal::CaptureStderr();
    direct.warn (c.kind);
    EXPECT_EQ (deferring.reportWarnings(), 1u);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ (deferring.getPendingWarnings(), 0u);
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, DSPHostWarnings,
    testing::Values (
        WarningCase{DSPHost::Warning::delayTooBig, "DelayL::setDelay: argument too big ... setting to maximum!"},
        WarningCase{DSPHost::Warning::delayBelowZero, "DelayL::setDelay: argument less than zero ... setting to zero!"},
        WarningCase{DSPHost::Warning::maximumDelayTooLarge, "DelayL::setMaximumDelay too large."},
        WarningCase{DSPHost::Warning::mixBelowZero,
                    "Effect::setEffectMix: mix parameter is less than zero ... setting to zero!"},
        WarningCase{DSPHost::Warning::mixAboveOne,
                    "Effect::setEffectMix: mix parameter is greater than 1.0 ... setting to one!"}));

// A plain test, run once and not once per kind, because it needs several kinds on one host.
TEST (DSPHostWarnings, KindsAreCountedApart)
{
    DSPHost host;
    host.setWarningsDeferred (true);
    host.warn (DSPHost::Warning::delayTooBig);
    host.warn (DSPHost::Warning::mixAboveOne);
    host.warn (DSPHost::Warning::mixAboveOne);
    EXPECT_EQ (host.getPendingWarnings (DSPHost::Warning::delayTooBig), 1u);
    EXPECT_EQ (host.getPendingWarnings (DSPHost::Warning::delayBelowZero), 0u);
    EXPECT_EQ (host.getPendingWarnings (DSPHost::Warning::mixAboveOne), 2u);

    testing::internal::CaptureStderr();
    host.reportWarnings();
    // One entry per kind that occurred: the repeated warning is folded into a count, and kinds
    // with a count of zero print nothing.
    EXPECT_EQ (testing::internal::GetCapturedStderr(),
               "\nDelayL::setDelay: argument too big ... setting to maximum!\n\n"
               "\nEffect::setEffectMix: mix parameter is greater than 1.0 ... setting to one! (2 times)\n\n");
}
