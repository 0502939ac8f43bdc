#include "integration/HostRun.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <ostream>
#include <vector>

// Golden renders: a fixed set of patches and phrases played through the built
// VST3 by tavro-host, each checked against the fingerprint of its samples
// (tavro-host's samples_fnv1a: FNV-1a over the little-endian bits of the
// 32-bit float samples) as it was when the sound last changed on purpose. Any
// difference in any sample fails. Each render is a tavro-host process of its
// own with --seed, so the plug-in seeds from it what it would seed from the
// clock. When the sound changes on purpose, print the new table rows with
//   TAVRO_PRINT_GOLDEN=1 build/tests/tavro_integration_tests --gtest_filter='*Golden*'
// and paste them over the old ones.
namespace
{
// A note of a MIDI file the test writes: key, start and length in seconds.
struct Note
{
    int key;
    double start, length;
    int velocity;
};

using Notes = std::vector<Note>;

// A format-1 file at 120 BPM, 960 ticks a beat (0.5 s).
void writeMidiFile (const juce::File& file, const Notes& notes)
{
    constexpr double ticksPerSecond = 1920.0;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    for (const auto& n : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, n.key, (juce::uint8)n.velocity), n.start * ticksPerSecond);
        track.addEvent (juce::MidiMessage::noteOff (1, n.key), (n.start + n.length) * ticksPerSecond);
    }
    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (midi.writeTo (stream, 1));
}

// A plain sawtooth through VCF1 with some resonance and no noise: aliasing,
// filter and envelope show plainly in it.
juce::StringArray sawPatch()
{
    return {"--set-text", "ol_tvr_vco1tof1_b=ON",   "--set-text", "ol_tvr_noilevel_s=-90",
            "--set-text", "ol_tvr_vcf1freq_s=3000", "--set-text", "ol_tvr_vcf1res_s=40"};
}

// At least one member of every group in which parameters reach the engine
// away from its default (bypass aside), the oscillators' routing switched on.
juce::StringArray everyGroupPatch()
{
    juce::StringArray arguments;
    for (const char* setting :
         {"ol_tvr_eg1atck_s=5",      "ol_tvr_eg1dcy_s=300",   "ol_tvr_eg1stn_s=60",     "ol_tvr_eg1rls_s=250",
          "ol_tvr_eg2atck_s=20",     "ol_tvr_eg2dcy_s=400",   "ol_tvr_eg2stn_s=30",     "ol_tvr_eg3atck_s=10",
          "ol_tvr_eg3stn_s=80",      "ol_tvr_vco1range_s=2",  "ol_tvr_vco1gain_s=-3",   "ol_tvr_vco1tune_s=0.1",
          "ol_tvr_vco1width_s=30",   "ol_tvr_vco1wave_s=0.4", "ol_tvr_vco1tof1_b=ON",   "ol_tvr_vco1tof2_b=ON",
          "ol_tvr_vco1amtfm_s=0.1",  "ol_tvr_vco2range_s=1",  "ol_tvr_vco2gain_s=-6",   "ol_tvr_vco2tune_s=7",
          "ol_tvr_vco2width_s=40",   "ol_tvr_vco2wave_s=0.5", "ol_tvr_vco2trig_b=ON",   "ol_tvr_vco2sync_b=ON",
          "ol_tvr_vco2keyoff_b=ON",  "ol_tvr_vco2tof1_b=ON",  "ol_tvr_vco3wshape_s=2",  "ol_tvr_vco3gain_s=-9",
          "ol_tvr_vco3tune_s=-12",   "ol_tvr_vco3trig_b=ON",  "ol_tvr_vco3tof2_b=ON",   "ol_tvr_vcf1type_s=1",
          "ol_tvr_vcf1freq_s=1500",  "ol_tvr_vcf1res_s=35",   "ol_tvr_vcf1keyb_s=50",   "ol_tvr_vcf1env_s=40",
          "ol_tvr_vcf1tof2_s=1",     "ol_tvr_vcf1pan_s=-30",  "ol_tvr_vcf2type_s=2",    "ol_tvr_vcf2freq_s=3000",
          "ol_tvr_vcf2res_s=20",     "ol_tvr_vcf2pan_s=30",   "ol_tvr_noitype_s=1",     "ol_tvr_noihpf_s=100",
          "ol_tvr_noilpf_s=6000",    "ol_tvr_noilevel_s=-24", "ol_tvr_noipan_s=0.2",    "ol_tvr_output_s=-2",
          "ol_tvr_arprate_s=2",      "ol_tvr_arpstep1_s=1",   "ol_tvr_lfo1wave_s=1",    "ol_tvr_lfo1rate_s=4",
          "ol_tvr_lfo1depth_s=30",   "ol_tvr_lfo2wave_s=2",   "ol_tvr_lfo2rate_s=0.5",  "ol_tvr_lfo2depth_s=40",
          "ol_tvr_lfo2delay_s=100",  "ol_tvr_glide_s=1",      "ol_tvr_glide_time_s=20", "ol_tvr_glide_type_s=ON",
          "ol_tvr_playingmode_s=ON", "ol_tvr_vdetune_s=0.6",  "ol_tavro_mtune_s=5",     "ol_tvr_pbrange_s=2",
          "ol_tvr_plate_s=35",       "ol_tvr_os_b=ON"})
        arguments.addArray ({"--set-text", setting});
    // FM switched to its other mode; its text is not one the host can type.
    arguments.addArray ({"--set", "ol_tvr_vco1fm_s=1"});
    return arguments;
}

juce::StringArray operator+ (juce::StringArray a, const juce::StringArray& b)
{
    a.addArray (b);
    return a;
}

const Notes chord{{57, 0.0, 0.6, 100}, {60, 0.05, 0.55, 90}, {64, 0.1, 0.5, 80}};
const Notes shortNote{{48, 0.0, 0.25, 110}};

struct GoldenCase
{
    const char* name;
    juce::StringArray arguments;
    Notes notes;             // written to a MIDI file when not empty
    int oversamplingSetting; // the per-user factor file's value; 0: no file
    const char* fingerprint;
};

juce::File routesState()
{
    return juce::File (TAVRO_TEST_DATA_DIR).getChildFile ("state-corpus/routes.tvrstate");
}

// clang-format off
const GoldenCase goldenCases[] = {
    {"DefaultPatchPlaysThePhrase", {"--seconds", "2.5"}, {}, 0, "493710a86024121d"},
    {"EveryGroupChanged", everyGroupPatch() + juce::StringArray{"--seconds", "2.5"}, {}, 0, "8b3eba59d75fbf5a"},
    {"EveryRouteOn", {"--state", routesState().getFullPathName(), "--seconds", "2.5"}, {}, 0, "264945e814548c36"},
    {"OversamplingOff", sawPatch() + juce::StringArray{"--note", "57", "--seconds", "1"}, {}, 0, "f63c81c5cfcfdbc9"},
    {"OversamplingTwice", sawPatch() + juce::StringArray{"--set-text", "ol_tvr_os_b=ON", "--note", "57", "--seconds", "1"}, {}, 0, "11076c028a20a379"},
    {"OversamplingFourTimes", sawPatch() + juce::StringArray{"--set-text", "ol_tvr_os_b=ON", "--note", "57", "--seconds", "1"}, {}, 4, "387fc880807c8b05"},
    {"MonoChord", sawPatch() + juce::StringArray{"--seconds", "1"}, chord, 0, "8c24c7b821124755"},
    {"PolyChord", sawPatch() + juce::StringArray{"--set-text", "ol_tvr_playingmode_s=ON", "--seconds", "1"}, chord, 0, "ec4ba9fb1719b9a9"},
    {"Arpeggiator", sawPatch() + juce::StringArray{"--set-text", "ol_tvr_arpon_b=ON", "--set-text", "ol_tvr_arpmodrange_s=2", "--set-text", "ol_tvr_arprate_s=8", "--note", "60", "--seconds", "1.5"}, {}, 0, "b3b5e243e6765f4d"},
    {"LongReleaseIntoThePlate", sawPatch() + juce::StringArray{"--set-text", "ol_tvr_eg1rls_s=1500", "--set-text", "ol_tvr_plate_s=60", "--seconds", "2"}, shortNote, 0, "daec86c3083d0bf4"},
    {"DoublePrecisionOddBlocksAt44k", sawPatch() + juce::StringArray{"--double", "--rate", "44100", "--block", "333", "--seconds", "1"}, chord, 0, "19565631a95ac911"},
};
// clang-format on

// One render of a case; the fingerprint is empty when the render failed.
struct Render
{
    HostRun run;
    juce::String fingerprint;
};

Render render (const GoldenCase& c, const juce::StringArray& extra = {})
{
    // The oversampling factor is read from the per-user settings file (HOME
    // is this test process's own): it is there only for this render.
    struct SettingsFile
    {
        const juce::File file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                    .getChildFile ("Orvane Labs/TAVRO/TAVRO_Globals.settings");
        explicit SettingsFile (int factor)
        {
            file.deleteFile();
            if (factor != 0 && file.getParentDirectory().createDirectory().wasOk())
                file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE "
                                      "name=\"os_factor\" val=\"" +
                                      juce::String (factor) + ".0\"/>\n</PROPERTIES>\n");
        }
        ~SettingsFile() { file.deleteFile(); }
    } settings (c.oversamplingSetting);

    juce::TemporaryFile out (".wav");
    juce::TemporaryFile midi (".mid");
    auto arguments = juce::StringArray{"--seed", "1"} + c.arguments + extra;
    if (!c.notes.empty())
    {
        writeMidiFile (midi.getFile(), c.notes);
        arguments.addArray ({"--midi", midi.getFile().getFullPathName()});
    }
    arguments.addArray ({"--out", out.getFile().getFullPathName()});
    Render r{HostRun::onBundle ("render", arguments), {}};
    if (r.run.exitCode() == 0)
        r.fingerprint = r.run.get ("samples_fnv1a");
    return r;
}

bool printing()
{
    const char* print = std::getenv ("TAVRO_PRINT_GOLDEN");
    return print != nullptr && std::strcmp (print, "1") == 0;
}

// gtest names a failing case by this rather than by its bytes.
void PrintTo (const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoldenRender : public ::testing::TestWithParam<GoldenCase>
{
};
} // namespace

TEST_P (GoldenRender, MatchesItsFingerprint)
{
    const auto& c = GetParam();
    const auto r = render (c);
    ASSERT_EQ (r.run.exitCode(), 0) << r.run.output();
    ASSERT_EQ (r.fingerprint.length(), 16) << r.run.output();
    // A render that stays silent would pin nothing but silence.
    EXPECT_GT (r.run.getNumber ("peak"), 1.0e-3) << c.name;
    if (printing())
        std::printf ("golden: %s \"%s\"\n", c.name, r.fingerprint.toRawUTF8());
    EXPECT_EQ (r.fingerprint, c.fingerprint) << c.name << " sounds different; if on purpose, see the top of "
                                             << "GoldenRenderTest.cpp";
}

INSTANTIATE_TEST_SUITE_P (Renders, GoldenRender, ::testing::ValuesIn (goldenCases),
                          [] (const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// The fingerprint is worth keeping only if renders repeat to the bit and the
// smallest change of sound shows: a tenth of a semitone on VCO1, in the case
// that draws on the plate's noise, the LFOs and the voice spread.
TEST (GoldenFingerprint, RendersRepeatAndASmallChangeShows)
{
    const auto& c = *std::find_if (std::begin (goldenCases), std::end (goldenCases),
                                   [] (const GoldenCase& g) { return juce::String (g.name) == "EveryGroupChanged"; });
    const auto first = render (c), second = render (c);
    const auto nudged = render (c, {"--set-text", "ol_tvr_vco1tune_s=0.2"});
    ASSERT_EQ (first.fingerprint.length(), 16) << first.run.output();
    EXPECT_EQ (second.fingerprint, first.fingerprint);
    ASSERT_EQ (nudged.fingerprint.length(), 16) << nudged.run.output();
    EXPECT_NE (nudged.fingerprint, first.fingerprint);
}

// The fingerprint is FNV-1a over the samples' float bits, frame by frame:
// recomputed here from a 32-bit float WAV of the same render.
TEST (GoldenFingerprint, IsFnv1aOverTheLittleEndianFloatBitsOfEachFrame)
{
    juce::TemporaryFile out (".wav");
    const auto run = HostRun::onBundle ("render", {"--seed", "1", "--float", "--seconds", "0.2", "--set-text",
                                                   "ol_tvr_vco1tof1_b=ON", "--set-text", "ol_tvr_vcf1pan_s=-40",
                                                   "--out", out.getFile().getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (out.getFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_TRUE (reader->usesFloatingPointData);
    ASSERT_EQ (reader->numChannels, 2u);
    juce::AudioBuffer<float> audio (2, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    ASSERT_NE (audio.getSample (0, audio.getNumSamples() / 2), audio.getSample (1, audio.getNumSamples() / 2))
        << "panned: the two channels differ, so their order counts";

    uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const float sample = audio.getSample (ch, i);
            uint32_t bits = 0;
            std::memcpy (&bits, &sample, sizeof (bits));
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    EXPECT_EQ (run.get ("samples_fnv1a"), juce::String::toHexString ((juce::int64)hash).paddedLeft ('0', 16));
}
