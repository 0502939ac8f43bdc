#include "integration/HostRun.h"
#include "integration/ScopedGlobalSettings.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
class HostInfo : public testing::Test
{
protected:
    static void SetUpTestSuite() { info = new HostRun (HostRun::onBundle ("info")); }
    static void TearDownTestSuite()
    {
        delete info;
        info = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE (info->started()) << HostRun::hostPath();
        ASSERT_EQ (info->exitCode(), 0) << info->output();
    }

    static HostRun* info;
};

HostRun* HostInfo::info = nullptr;
} // namespace

TEST_F (HostInfo, ShowsTheIdentityOfTheBuiltBundle)
{
    const struct
    {
        const char* key;
        const char* expected;
    } cases[] = {
        {"name", "Tavro"},        {"vendor", "Orvane Labs"}, {"version", "1.0.8"},    {"format", "VST3"},
        {"is_instrument", "yes"}, {"accepts_midi", "yes"},   {"produces_midi", "no"},
    };
    for (auto& c : cases)
        EXPECT_EQ (info->get (c.key), c.expected) << c.key;

    const auto category = info->get ("category");
    EXPECT_TRUE (category.contains ("Instrument")) << category;
    EXPECT_TRUE (category.contains ("Synth")) << category;
}

TEST_F (HostInfo, HasOneStereoOutputBusNamedOutputAndNoInput)
{
    EXPECT_EQ (info->get ("input_buses"), "0");
    EXPECT_EQ (info->get ("output_buses"), "1");
    EXPECT_EQ (info->get ("output_bus_0_name"), "Output");
    EXPECT_EQ (info->get ("output_bus_0_channels"), "2");
    EXPECT_EQ (info->get ("output_bus_0_enabled"), "yes");
    // Mono and stereo are accepted; three, four and six channels are refused.
    EXPECT_EQ (info->get ("output_bus_0_accepts"), "Mono, Stereo");
}

TEST_F (HostInfo, ReportsNoLatencyAtTheDefaultSettings)
{
    // Oversampling is off by default (the switch and the per-user force mode),
    // and nothing else in the plug-in delays its output.
    ASSERT_TRUE (info->has ("latency_samples"));
    EXPECT_EQ (info->get ("latency_samples"), "0");
}

// The plug-in reports a latency from its settings timer, a moment after it is
// prepared; info reports it only once that has arrived, and a render agrees.
TEST (HostInfoLatency, ForcedOversamplingShowsTheSameLatencyAsARender)
{
    const ScopedGlobalSettings forced ("force_os_mode", "1");
    ASSERT_TRUE (forced.written());

    const auto info = HostRun::onBundle ("info");
    ASSERT_EQ (info.exitCode(), 0) << info.output();
    juce::TemporaryFile out (".wav");
    const auto render = HostRun::onBundle ("render", {"--seconds", "0.1", "--out", out.getFile().getFullPathName()});
    ASSERT_EQ (render.exitCode(), 0) << render.output();

    EXPECT_GT (render.getNumber ("latency_samples"), 0.0) << render.output();
    EXPECT_EQ (info.getNumber ("latency_samples"), render.getNumber ("latency_samples"));
}

TEST_F (HostInfo, ListsEveryParameterOnceWithoutTheMidiControllerStandIns)
{
    const auto params = info->getAll ("param");
    EXPECT_EQ (info->getNumber ("parameters"), (double)params.size());
    // JUCE's VST3 wrapper adds them; the listing must have found and skipped them.
    EXPECT_GT (info->getNumber ("hidden_midi_cc_parameters"), 0.0);

    std::set<juce::String> ids;
    int bypassCount = 0;
    for (auto& line : params)
    {
        const auto columns = juce::StringArray::fromTokens (line, "\t", {});
        ASSERT_EQ (columns.size(), 9) << line;
        EXPECT_TRUE (ids.insert (columns[1]).second) << "duplicate id in " << line;
        EXPECT_FALSE (columns[2].startsWith ("MIDI CC")) << line;
        EXPECT_TRUE (columns[2].isNotEmpty()) << line;

        const double defaultValue = columns[3].getDoubleValue();
        EXPECT_GE (defaultValue, 0.0) << line;
        EXPECT_LE (defaultValue, 1.0) << line;
        // InfoDump is a hidden helper switch that shows no text by design.
        if (columns[2] != "InfoDump")
        {
            EXPECT_TRUE (columns[4].isNotEmpty()) << "no text for the default in " << line;
            EXPECT_TRUE (columns[6].isNotEmpty()) << "no text for the value in " << line;
        }
        if (columns[8].contains ("bypass"))
            ++bypassCount;
    }
    // The host's bypass switch: the plug-in's own or the wrapper's.
    EXPECT_EQ (bypassCount, 1);
}
