#include "dsp/core/DSPHost.h"

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/StkError.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
// Records every rate change it is told of, tagged with its own id.
struct RecordingClient : stk::DSPClient
{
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
