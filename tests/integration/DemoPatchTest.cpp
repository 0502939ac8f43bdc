#include "integration/HostRun.h"
#include "support/SpectrumAnalyser.h"

#include <cmath>
#include <gtest/gtest.h>

// The patches scripts/demo plays, rendered through the same files and phrases.
namespace
{
struct PlaylistEntry
{
    juce::String patch, phrase;
};

juce::File patchFile (const juce::String& name)
{
    return juce::File (TAVRO_DEMO_PATCH_DIR).getChildFile (name);
}

std::vector<PlaylistEntry> readPlaylist()
{
    std::vector<PlaylistEntry> entries;
    for (auto& line : juce::StringArray::fromLines (patchFile ("playlist").loadFileAsString()))
    {
        auto words = juce::StringArray::fromTokens (line.trim(), " \t", {});
        words.removeEmptyStrings();
        if (words.size() >= 2 && !words[0].startsWithChar ('#'))
            entries.push_back ({words[0], words[1]});
    }
    return entries;
}

// The lowest partial within 15 dB of the strongest one in [lowHz, highHz]:
// the fundamental of a harmonic sound, also when a higher harmonic is louder.
// A partial is the strongest bin within a semitone either side, so that the
// side bands of a repeated or beating note do not count as partials.
double lowestStrongPartialHz (const SpectrumAnalyser& spectrum, double lowHz, double highHz)
{
    constexpr double semitone = 1.0594630943592953;
    const float floor = spectrum.peakIn (lowHz, highHz) * std::pow (10.0f, -15.0f / 20.0f);
    for (int b = spectrum.binOf (lowHz); b <= spectrum.binOf (highHz); ++b)
    {
        const double hz = b * spectrum.getBinHz();
        const float m = spectrum.getMagnitude (b);
        if (m >= floor && m >= spectrum.peakIn (hz / semitone, hz * semitone))
            return hz;
    }
    return 0.0;
}

double noteHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}
} // namespace

TEST (DemoPatches, EveryPatchPlaysItsPhraseAudiblyAndWithoutClipping)
{
    const auto playlist = readPlaylist();
    ASSERT_GE (playlist.size(), 4u) << "the demo plays a lead, a pad, an arpeggio and a unison patch";

    for (auto& entry : playlist)
    {
        ASSERT_TRUE (patchFile (entry.patch).existsAsFile()) << entry.patch;
        const auto r = HostRender::of (
            {"--patch", patchFile (entry.patch).getFullPathName(), "--phrase", entry.phrase, "--rate", "48000"});
        ASSERT_EQ (r.run.exitCode(), 0) << entry.patch << "\n" << r.run.output();
        EXPECT_EQ (r.run.get ("source"), "phrase " + entry.phrase);
        EXPECT_EQ (r.run.getNumber ("nonfinite_samples"), 0.0) << entry.patch;
        // Well above the default patch's -44 dBFS clicks, never beyond full scale.
        EXPECT_GT (r.run.getNumber ("peak_dbfs"), -20.0) << entry.patch;
        EXPECT_GT (r.run.getNumber ("rms_dbfs"), -30.0) << entry.patch;
        EXPECT_LE (r.run.getNumber ("peak"), 1.0) << entry.patch;
    }
}

// A held note, through each patch: its lowest strong partial is the note, or
// the octave below it for the patches with a sub-octave square on VCO2.
// Within a quarter tone, since unison voices beat against each other and a
// beat within the window splits the line.
TEST (DemoPatches, AHeldNoteSoundsAtItsPitch)
{
    const struct
    {
        const char* patch;
        int note;
        int octaves; // of the lowest partial relative to the note
    } cases[] = {
        {"saw-lead.patch", 69, 0},
        {"plate-pad.patch", 69, 0},
        {"arpeggio.patch", 69, -1},
        {"unison-bass.patch", 45, -1},
    };

    for (auto& c : cases)
    {
        const auto r = HostRender::of ({"--patch", patchFile (c.patch).getFullPathName(), "--note",
                                        juce::String (c.note), "--seconds", "1.5", "--rate", "48000"});
        ASSERT_EQ (r.run.exitCode(), 0) << c.patch << "\n" << r.run.output();
        // One second after the attacks, for a fine frequency resolution.
        const SpectrumAnalyser spectrum (r.slice (0, 0.3, 1.0), r.sampleRate);
        const double expected = noteHz (c.note) * std::pow (2.0, c.octaves);
        EXPECT_NEAR (lowestStrongPartialHz (spectrum, 30.0, 5000.0), expected, expected * 0.03) << c.patch;
    }
}

// The lead's phrase, as the demo plays it: each note arrives at its pitch
// and the legato steps between them glide.
TEST (DemoPatches, TheLeadPlaysItsLineAndGlidesBetweenTiedNotes)
{
    const double secondsPerBeat = 0.5; // the phrase at the render's default 120 BPM
    const auto r = HostRender::of (
        {"--patch", patchFile ("saw-lead.patch").getFullPathName(), "--phrase", "lead", "--rate", "48000"});
    ASSERT_EQ (r.run.exitCode(), 0) << r.run.output();

    const struct
    {
        double fromBeat, toBeat;
        int note;
    } held[] = {
        {0.2, 0.9, 69}, // A4
        {1.3, 1.9, 72}, // C5, after the glide from A4
        {2.3, 2.9, 76}, // E5
        {6.6, 8.2, 69}, // A4, after the glide down from E5
    };
    for (auto& h : held)
    {
        const SpectrumAnalyser spectrum (
            r.slice (0, h.fromBeat * secondsPerBeat, (h.toBeat - h.fromBeat) * secondsPerBeat), r.sampleRate);
        const double expected = noteHz (h.note);
        EXPECT_NEAR (lowestStrongPartialHz (spectrum, 200.0, 3000.0), expected, expected * 0.01)
            << "beats " << h.fromBeat << " to " << h.toBeat;
    }

    // The first 70 ms after C5 is tied into E5: on the way, at neither note.
    const SpectrumAnalyser gliding (r.slice (0, 2.0 * secondsPerBeat, 0.07), r.sampleRate);
    const double between = lowestStrongPartialHz (gliding, 200.0, 3000.0);
    EXPECT_GT (between, noteHz (72) * 1.03);
    EXPECT_LT (between, noteHz (76) * 0.97);
}
