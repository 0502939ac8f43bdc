/*
 * Renders short notes through a host run, then checks the figures the run reports and the samples
 * it returns, one vector per channel. The exit code is asserted first, because the figures mean
 * nothing after a failed run. The latency tests compare runs without the Oversampling parameter,
 * with it, and with a larger factor from the settings file.
 */
#include "integration/HostRun.h"
#include "integration/ScopedGlobalSettings.h"
#include "support/SpectrumAnalyser.h"

#include <gtest/gtest.h>

namespace
{
// One saw into VCF1 at the 8' range, no noise (--set takes normalised values:
// range 2 of 0..4, the noise level at its -90 dB floor).
const juce::StringArray plainPatch{"--set", "VCO1 toF1=1", "--set", "VCO1 Range=0.5", "--set", "Noise Level=0"};
} // namespace

TEST (HostSound, ANoteSoundsInStereoAtItsPitch)
{
    auto arguments = plainPatch;
    arguments.addArray ({"--note", "69", "--seconds", "1.5", "--rate", "44100"});
    const auto r = HostRender::of (arguments);
    ASSERT_EQ (r.run.exitCode(), 0) << r.run.output();
    ASSERT_EQ (r.channels.size(), 2u);
    EXPECT_GT (r.run.getNumber ("ch0_rms"), 1.0e-3) << r.run.output();
    EXPECT_GT (r.run.getNumber ("ch1_rms"), 1.0e-3) << r.run.output();

    // Leaves out the first 8192 samples, about 0.19 s, which keeps the note's onset out of the
    // spectrum. The slice ends at sample 40960, inside the 66150 that 1.5 s at 44100 Hz gives; a
    // shorter render would put these iterators past the end.
    std::vector<float> steady (r.channels[0].begin() + 8192, r.channels[0].begin() + 8192 + 32768);
    SpectrumAnalyser spectrum (steady, 44100.0);
    int best = spectrum.binOf (20.0);
    // Starting at 20 Hz keeps a DC offset from winning the search.
    for (int b = best; b <= spectrum.binOf (5000.0); ++b)
        if (spectrum.getMagnitude (b) > spectrum.getMagnitude (best))
            best = b;
    // The tolerance is 1 % of 440 Hz; the next semitone is about 6 % away.
    EXPECT_NEAR (best * spectrum.getBinHz(), 440.0, 4.4);
}

TEST (HostSound, NotesBelowTwelveAreSilentAndHostsWithoutPositionPlay)
{
    for (const int note : {0, 5, 11})
    {
        const auto r = HostRender::of ({"--note", juce::String (note), "--seconds", "0.5"});
        ASSERT_EQ (r.run.exitCode(), 0) << r.run.output();
        EXPECT_LT (r.run.getNumber ("peak"), 1.0e-6) << note;
    }
    const auto held = HostRender::of ({"--note", "60", "--no-position", "--seconds", "0.5"});
    ASSERT_EQ (held.run.exitCode(), 0) << held.run.output();
    EXPECT_GT (held.run.getNumber ("peak"), 1.0e-3);
    const auto mono = HostRender::of ({"--note", "60", "--mono", "--seconds", "0.5"});
    ASSERT_EQ (mono.run.exitCode(), 0) << mono.run.output();
    EXPECT_EQ (mono.channels.size(), 1u);
    EXPECT_GT (mono.run.getNumber ("peak"), 1.0e-3);
}

TEST (HostSound, NoLatencyAtTheHostRate)
{
    const auto off = HostRender::of ({"--seconds", "0.1"});
    ASSERT_EQ (off.run.exitCode(), 0) << off.run.output();
    EXPECT_EQ (off.run.getNumber ("latency_samples"), 0.0);
}

TEST (HostSound, OversamplingReportsTheResamplersLatency)
{
    const auto twice = HostRender::of ({"--seconds", "0.1", "--set", "Oversampling=1"});
    ASSERT_EQ (twice.run.exitCode(), 0) << twice.run.output();
    const double latency2x = twice.run.getNumber ("latency_samples");
    EXPECT_GT (latency2x, 0.0);

    // The factor comes from the per-user settings file (HOME is this test's own).
    const ScopedGlobalSettings settings ("os_factor", "4.0");
    ASSERT_TRUE (settings.written());
    // The arguments match the first run, so the larger latency must come from the settings file,
    // which has to exist until this run ends.
    const auto four = HostRender::of ({"--seconds", "0.1", "--set", "Oversampling=1"});
    ASSERT_EQ (four.run.exitCode(), 0) << four.run.output();
    EXPECT_GT (four.run.getNumber ("latency_samples"), latency2x);
}
