#include "integration/HostRun.h"
#include "integration/ScopedGlobalSettings.h"
#include "support/SpectrumAnalyser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>
#include <memory>
#include <optional>

// High notes through the real VST3 with the filter open: oversampling exists
// for the saturating stages and must not let the oscillators' top harmonics
// fold back through the resampler's transition band.
namespace
{
constexpr double hostRate = 44100.0;
// A steady stretch after the attack: 1 s in, 65536 samples (about 1.5 s).
constexpr int settleSamples = 44100;
constexpr int analysedSamples = 65536;
// Images are looked for from here (below: the DC blocker's corner) to just
// short of the host's Nyquist frequency, where the resampler's transition
// band puts what it folds.
constexpr double lowestHz = 20.0;
constexpr double highestHz = 0.5 * hostRate - 100.0;
constexpr double imageLimitDb = -80.0;
// The floor (the phase jitter's skirt, the filter's own overtones folded at
// 1x) moves by a few dB between renders: the jitter is seeded from the clock.
constexpr double scatterDb = 3.0;

// A sawtooth on VCO1 at 8' into VCF1 wide open (normalised 1 is 20 kHz) with
// no resonance, the envelopes held at full sustain, no noise (its -90 dB
// floor), no plate.
const juce::StringArray openSawPatch{"--set", "VCO1 Wave=0",      "--set",  "VCO1 Range=0.5", "--set", "VCO1 toF1=1",
                                     "--set", "VCF1 Freq=1",      "--set",  "VCF1 Res=0",     "--set", "Noise Level=0",
                                     "--set", "ol_tvr_plate_s=0", "--set",  "EG1 Sustain=1",  "--set", "EG2 Sustain=1",
                                     "--set", "EG3 Sustain=1",    "--float"};

double noteHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

struct Measured
{
    double fundamentalHz = 0.0;
    double worstImageDb = 0.0;
};

// Renders the held note with oversampling off (factor 1) or forced on at 2x
// or 4x, and measures channel 0. Empty when the render failed.
std::optional<Measured> renderAndMeasure (int note, int factor, juce::String& failure)
{
    std::unique_ptr<ScopedGlobalSettings> settings;
    if (factor == 4)
    {
        // The factor comes from the per-user settings file (HOME is this test's own).
        settings = std::make_unique<ScopedGlobalSettings> ("os_factor", "4.0");
        if (!settings->written())
        {
            failure = "settings file not written";
            return {};
        }
    }

    juce::TemporaryFile out (".wav");
    auto arguments = openSawPatch;
    if (factor > 1)
        arguments.addArray ({"--set", "Oversampling=1"});
    arguments.addArray ({"--note", juce::String (note), "--rate", juce::String (hostRate), "--seconds",
                         juce::String ((settleSamples + analysedSamples) / hostRate + 0.1), "--out",
                         out.getFile().getFullPathName()});
    const auto run = HostRun::onBundle ("render", arguments);
    if (run.exitCode() != 0)
    {
        failure = run.output();
        return {};
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (out.getFile().createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples < settleSamples + analysedSamples)
    {
        failure = "short or unreadable render\n" + run.output();
        return {};
    }
    juce::AudioBuffer<float> audio (1, analysedSamples);
    reader->read (&audio, 0, analysedSamples, settleSamples, true, false);
    const std::vector<float> steady (audio.getReadPointer (0), audio.getReadPointer (0) + analysedSamples);

    const SpectrumAnalyser spectrum (steady, hostRate);
    // Each voice is detuned a little: the line near the note is the fundamental.
    const double nominal = noteHz (note);
    const double fundamental = spectrum.peakHzIn (0.97 * nominal, 1.03 * nominal);
    return Measured{fundamental, spectrum.worstImageDb (fundamental, lowestHz, highestHz)};
}
} // namespace

TEST (HostAlias, OversamplingFoldsBackNoMoreThanTheHostRate)
{
    for (const int note : {100, 106})
    {
        std::map<int, double> worst;
        for (const int factor : {1, 2, 4})
        {
            juce::String failure;
            const auto m = renderAndMeasure (note, factor, failure);
            ASSERT_TRUE (m.has_value()) << "MIDI " << note << " at " << factor << "x: " << failure;
            EXPECT_NEAR (m->fundamentalHz, noteHz (note), 0.03 * noteHz (note)) << note;
            worst[factor] = m->worstImageDb;
        }
        EXPECT_LE (worst[1], imageLimitDb) << "MIDI " << note << " off";
        for (const int factor : {2, 4})
        {
            EXPECT_LE (worst[factor], imageLimitDb) << "MIDI " << note << " at " << factor << "x";
            EXPECT_LE (worst[factor], worst[1] + scatterDb)
                << "MIDI " << note << " at " << factor << "x, off " << worst[1] << " dB";
        }
    }
}
