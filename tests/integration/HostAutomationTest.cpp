#include "integration/HostRun.h"
#include "integration/ScopedGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

// Host automation through the real VST3: tavro-host changes a parameter
// between two blocks, as a DAW does. A change of a level, a pan, the plate or
// the oversampling must not click. On a low sine everything above a few kHz
// is the sound of the change itself, so that band is what is measured.
namespace
{
constexpr double hostRate = 44100.0;
constexpr int seed = 7;
// Below this the filtered note itself has no energy worth counting.
constexpr double residueCornerHz = 2500.0;

struct Render
{
    HostRun run;
    std::vector<std::vector<float>> channels;
};

Render render (juce::StringArray arguments)
{
    juce::TemporaryFile out (".wav");
    arguments.addArray ({"--rate", juce::String (hostRate), "--seed", juce::String (seed), "--float", "--out",
                         out.getFile().getFullPathName()});
    Render r{HostRun::onBundle ("render", arguments), {}};
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (out.getFile().createInputStream().release(), true));
    if (reader == nullptr)
        return r;
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        r.channels.emplace_back (audio.getReadPointer (ch), audio.getReadPointer (ch) + audio.getNumSamples());
    return r;
}

// An eighth-order Butterworth high-pass: four biquads (Q from the pole angles).
std::vector<double> highPassed (const std::vector<float>& signal, double cornerHz)
{
    std::vector<double> y (signal.begin(), signal.end());
    for (const double q : {0.50980, 0.60134, 0.89998, 2.56292})
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * cornerHz / hostRate;
        const double alpha = std::sin (w) / (2.0 * q), c = std::cos (w), a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (auto& v : y)
        {
            const double x = v;
            v = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = v;
        }
    }
    return y;
}

double decibels (double amplitude)
{
    return 20.0 * std::log10 (std::max (amplitude, 1.0e-12));
}

// The peak in dBFS of either channel above the corner, in [fromSeconds, toSeconds).
double residueDb (const Render& r, double fromSeconds, double toSeconds)
{
    double peak = 0.0;
    for (const auto& channel : r.channels)
    {
        const auto high = highPassed (channel, residueCornerHz);
        const auto from = (size_t)(fromSeconds * hostRate);
        const auto to = std::min (high.size(), (size_t)(toSeconds * hostRate));
        for (size_t i = from; i < to; ++i)
            peak = std::max (peak, std::abs (high[i]));
    }
    return decibels (peak);
}

// A sine on VCO1 for MIDI note 45, 6 dB down, through VCF1 at 200 Hz; no noise,
// no plate, the envelopes held open.
juce::StringArray lowNote()
{
    juce::StringArray arguments;
    for (const char* setting : {"ol_tvr_vco1tof1_b=ON", "ol_tvr_noilevel_s=-90", "ol_tvr_vcf1freq_s=200",
                                "ol_tvr_vcf1res_s=0", "ol_tvr_plate_s=0", "ol_tvr_vco1gain_s=-6", "ol_tvr_vco1wave_s=1",
                                "ol_tvr_eg1stn_s=100", "ol_tvr_eg2stn_s=100", "ol_tvr_eg3stn_s=100"})
        arguments.addArray ({"--set-text", setting});
    arguments.addArray ({"--note", "45"});
    return arguments;
}

// Automation points (normalised values) from `from` to `to` over `seconds`,
// one a host block of 512, as a DAW sends a drawn ramp.
juce::StringArray ramp (const juce::String& id, double from, double to, double startSeconds, double seconds)
{
    juce::StringArray points;
    const int steps = (int)std::ceil (seconds * hostRate / 512.0);
    for (int s = 0; s <= steps; ++s)
        points.addArray ({"--automate", id + "=" + juce::String (from + (to - from) * s / steps) + "@" +
                                            juce::String (startSeconds + s * 512.0 / hostRate)});
    return points;
}

juce::StringArray step (const juce::String& id, double value, double atSeconds)
{
    return {"--automate", id + "=" + juce::String (value) + "@" + juce::String (atSeconds)};
}

juce::StringArray setText (const juce::String& id, const juce::String& text)
{
    return text.isEmpty() ? juce::StringArray() : juce::StringArray{"--set-text", id + "=" + text};
}
} // namespace

TEST (HostAutomation, LevelsPansAndThePlateChangeWithoutClicks)
{
    // A step at 1 s, or a ramp from 1 s to 2 s, after the note has settled,
    // between two settings given as text (empty: the default) and as
    // normalised values. Each is compared with the two steady settings'
    // own floor in the band.
    constexpr double changeSeconds = 1.0, rampSeconds = 1.0;
    struct Case
    {
        const char* id;
        const char *fromText, *toText;
        double from, to;
        bool ramped;
        const char* patch = ""; // one more setting for all three renders
    };
    const Case cases[] = {
        {"ol_tvr_output_s", "", "12", 0.5, 1.0, false},
        {"ol_tvr_output_s", "", "-12", 0.5, 0.0, false},
        {"ol_tvr_output_s", "-12", "12", 0.0, 1.0, true},
        {"ol_tvr_output_s", "", "12", 0.5, 1.0, false, "ol_tvr_os_b=ON"},
        {"ol_tvr_vcf1pan_s", "", "-100", 0.5, 0.0, false},
        {"ol_tvr_vcf1pan_s", "-100", "100", 0.0, 1.0, true},
        // Leaving 0 mixes the plate in; between two amounts only its decay moves.
        {"ol_tvr_plate_s", "", "60", 0.0, 0.6, false},
        {"ol_tvr_plate_s", "", "100", 0.0, 1.0, true},
        {"ol_tvr_plate_s", "60", "", 0.6, 0.0, false},
        // The engine smooths the oscillator levels ahead of the filter already.
        {"ol_tvr_vco1gain_s", "", "-20", 1.0, 0.5, true},
    };

    for (const auto& c : cases)
    {
        const juce::String what = juce::String (c.id) + " " + (c.ramped ? "ramp" : "step") + " to " +
                                  (*c.toText != 0 ? c.toText : "default") +
                                  (juce::String (c.patch).isEmpty() ? "" : ", " + juce::String (c.patch));
        const double from = changeSeconds - 0.1;
        const double to = changeSeconds + (c.ramped ? rampSeconds : 0.0) + 0.2;
        auto arguments = lowNote();
        arguments.addArray ({"--seconds", juce::String (to + 0.1)});
        if (juce::String (c.patch).isNotEmpty())
            arguments.addArray ({"--set-text", c.patch});

        auto changing = arguments;
        changing.addArray (setText (c.id, c.fromText));
        changing.addArray (c.ramped ? ramp (c.id, c.from, c.to, changeSeconds, rampSeconds)
                                    : step (c.id, c.to, changeSeconds));
        const auto moved = render (changing);
        ASSERT_EQ (moved.run.exitCode(), 0) << what << "\n" << moved.run.output();
        ASSERT_FALSE (moved.channels.empty()) << what;

        double floorDb = -300.0;
        for (const char* text : {c.fromText, c.toText})
        {
            auto steadyArguments = arguments;
            steadyArguments.addArray (setText (c.id, text));
            const auto steady = render (steadyArguments);
            ASSERT_EQ (steady.run.exitCode(), 0) << what << "\n" << steady.run.output();
            floorDb = std::max (floorDb, residueDb (steady, from, to));
        }

        const double changeDb = residueDb (moved, from, to);
        EXPECT_LT (floorDb, -90.0) << what << ": the patch itself is too bright to measure with";
        EXPECT_LT (changeDb, -80.0) << what << ": the floor is " << floorDb << " dBFS";
    }
}

namespace
{
double rmsOf (const Render& r, double fromSeconds, double toSeconds)
{
    double sum = 0.0;
    size_t count = 0;
    for (const auto& channel : r.channels)
        for (auto i = (size_t)(fromSeconds * hostRate); i < std::min (channel.size(), (size_t)(toSeconds * hostRate));
             ++i, ++count)
            sum += (double)channel[i] * channel[i];
    return count > 0 ? std::sqrt (sum / (double)count) : 0.0;
}

// One note of `key` from 0 to `seconds`, at 120 BPM.
void writeNoteFile (const juce::File& file, int key, double seconds)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8)100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, key), seconds * 1920.0); // 960 ticks a 0.5 s beat
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    midi.writeTo (stream, 1);
}

// The factor of "Oversampling" comes from the per-user settings file (HOME
// is this test's own): 2 unless it says 4.
std::unique_ptr<ScopedGlobalSettings> oversamplingFactor (int factor)
{
    return factor == 4 ? std::make_unique<ScopedGlobalSettings> ("os_factor", "4.0") : nullptr;
}
} // namespace

TEST (HostAutomation, SwitchingOversamplingWhileANoteSoundsDoesNotClick)
{
    // On at 1 s, off again at 1.5 s, each measured from just before the switch
    // until the output has faded back in.
    constexpr double onSeconds = 1.0, offSeconds = 1.5;
    auto arguments = lowNote();
    arguments.addArray ({"--seconds", "1.8"});
    for (const int factor : {2, 4})
    {
        const auto settings = oversamplingFactor (factor);
        ASSERT_TRUE (settings == nullptr || settings->written());
        auto switching = arguments;
        switching.addArray (step ("ol_tvr_os_b", 1.0, onSeconds));
        switching.addArray (step ("ol_tvr_os_b", 0.0, offSeconds));
        const auto moved = render (switching);
        ASSERT_EQ (moved.run.exitCode(), 0) << moved.run.output();

        for (const double at : {onSeconds, offSeconds})
        {
            double floorDb = -300.0;
            for (const char* oversampling : {"OFF", "ON"})
            {
                auto steadyArguments = arguments;
                steadyArguments.addArray (setText ("ol_tvr_os_b", oversampling));
                const auto steady = render (steadyArguments);
                ASSERT_EQ (steady.run.exitCode(), 0) << steady.run.output();
                floorDb = std::max (floorDb, residueDb (steady, at - 0.05, at + 0.2));
            }
            const double switchDb = residueDb (moved, at - 0.05, at + 0.2);
            EXPECT_LT (floorDb, -90.0) << factor << "x at " << at << " s: the patch is too bright to measure with";
            EXPECT_LT (switchDb, -70.0) << factor << "x, the switch at " << at << " s; the floor is " << floorDb
                                        << " dBFS";
        }
    }
}

TEST (HostAutomation, SwitchingOversamplingKeepsThePlateTail)
{
    // A short note into a long plate; the switch comes while only the tail
    // sounds (the note's release is 10 ms), and the tail goes on as it was.
    // (Measured against the setting before the switch: at 2x the plate
    // rings louder than at 1x, and the content carried over decays as it
    // was written.)
    constexpr double switchSeconds = 0.8;
    juce::TemporaryFile midi (".mid");
    writeNoteFile (midi.getFile(), 69, 0.3);
    juce::StringArray arguments{"--midi", midi.getFile().getFullPathName(), "--seconds", "1.4"};
    for (const char* setting :
         {"ol_tvr_vco1tof1_b=ON", "ol_tvr_noilevel_s=-90", "ol_tvr_vcf1freq_s=2000", "ol_tvr_plate_s=100",
          "ol_tvr_eg1stn_s=100", "ol_tvr_eg2stn_s=100", "ol_tvr_eg3stn_s=100"})
        arguments.addArray ({"--set-text", setting});

    for (const int factor : {2, 4})
        for (const bool switchOn : {true, false})
        {
            const auto settings = oversamplingFactor (factor);
            ASSERT_TRUE (settings == nullptr || settings->written());
            auto steadyArguments = arguments;
            steadyArguments.addArray (setText ("ol_tvr_os_b", switchOn ? "OFF" : "ON"));
            const auto steady = render (steadyArguments);
            ASSERT_EQ (steady.run.exitCode(), 0) << steady.run.output();
            auto switching = steadyArguments;
            switching.addArray (step ("ol_tvr_os_b", switchOn ? 1.0 : 0.0, switchSeconds));
            const auto moved = render (switching);
            ASSERT_EQ (moved.run.exitCode(), 0) << moved.run.output();

            const double tailBefore = rmsOf (steady, switchSeconds - 0.2, switchSeconds - 0.01);
            ASSERT_GT (tailBefore, 1.0e-3) << "no plate tail to keep";
            const double ratioDb = 20.0 * std::log10 (rmsOf (moved, switchSeconds + 0.02, switchSeconds + 0.4) /
                                                      rmsOf (steady, switchSeconds + 0.02, switchSeconds + 0.4));
            EXPECT_NEAR (ratioDb, 0.0, 3.0)
                << factor << "x switched " << (switchOn ? "on" : "off") << ": the tail after the switch";
        }
}
