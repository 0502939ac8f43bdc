/*
 * Renders through the built plug-in with tavro-host and compares three things: what was asked for,
 * what the host reports and what the WAV holds. HostRun::onBundle runs the render and parses its
 * report, while readWav opens the written file independently of that report. One test plays a MIDI
 * file made by writeMidiFile, whose known tempo and note times give the expected event counts and
 * length. The last test leaves source and length to the host's defaults.
 */
#include "integration/HostRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace
{
// The format of a WAV and the largest absolute sample of each channel, in channel order.
struct WavFile
{
    double sampleRate = 0.0;
    int channels = 0;
    // Samples per channel, not the sum over the channels.
    juce::int64 length = 0;
    int bits = 0;
    bool isFloat = false;
    std::vector<double> peaks;
};

// Fills result from the file, or returns false when JUCE cannot read it as a WAV. Peaks are
// appended, so each call needs a fresh WavFile.
bool readWav (const juce::File& file, WavFile& result)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the true has JUCE delete the stream as well when
    // no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;

    result.sampleRate = reader->sampleRate;
    result.channels = (int)reader->numChannels;
    result.length = reader->lengthInSamples;
    result.bits = (int)reader->bitsPerSample;
    result.isFloat = reader->usesFloatingPointData;

    juce::AudioBuffer<float> audio (result.channels, (int)result.length);
    reader->read (&audio, 0, (int)result.length, 0, true, true);
    for (int ch = 0; ch < result.channels; ++ch)
        result.peaks.push_back (audio.getMagnitude (ch, 0, (int)result.length));
    return true;
}

// A format-1 MIDI file at 60 BPM (one quarter note per second, 480 ticks):
// notes on at 0 s, 1 s and 2 s, each a sixteenth (0.25 s) long.
void writeMidiFile (const juce::File& file)
{
    juce::MidiMessageSequence track;
    // The tempo event counts microseconds per quarter note, so 1000000 makes a quarter last one
    // second.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0.0);
    for (int i = 0; i < 3; ++i)
    {
        // Notes 60, 64 and 68 start at ticks 0, 480 and 960 and end at 120, 600 and 1080; 1080 /
        // 480 puts the last note-off at 2.25 s.
        track.addEvent (juce::MidiMessage::noteOn (1, 60 + 4 * i, (juce::uint8)100), 480.0 * i);
        track.addEvent (juce::MidiMessage::noteOff (1, 60 + 4 * i), 480.0 * i + 120.0);
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    // FileOutputStream writes on at the end of an existing file, so old content has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // The ASSERT macros return without a value, which only a void function allows.
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (midi.writeTo (stream, 1));
}
} // namespace

TEST (HostRender, WritesAWavOfTheAskedRateLengthAndChannels)
{
    // The expected samples are rate times seconds: 96000 * 0.05 = 4800, which blocks of 7 do not
    // fill evenly (685 * 7 = 4795, 5 left over). A block of 4096 is longer than the whole render
    // of 441. The bits are 24 unless --float asks for 32.
    const struct
    {
        const char* what;
        juce::StringArray arguments;
        double rate;
        juce::int64 samples;
        int channels;
        int bits;
    } cases[] = {
        {"phrase at 44.1 kHz", {"--rate", "44100", "--seconds", "1"}, 44100, 44100, 2, 24},
        {"block that does not divide the length",
         {"--rate", "48000", "--seconds", "0.25", "--block", "100"},
         48000,
         12000,
         2,
         24},
        {"tiny odd blocks at 96 kHz", {"--rate", "96000", "--seconds", "0.05", "--block", "7"}, 96000, 4800, 2, 24},
        {"block longer than the render",
         {"--rate", "44100", "--seconds", "0.01", "--block", "4096"},
         44100,
         441,
         2,
         24},
        {"mono output bus", {"--mono", "--rate", "44100", "--seconds", "0.5"}, 44100, 22050, 1, 24},
        {"double precision, float WAV",
         {"--double", "--float", "--rate", "44100", "--seconds", "0.5"},
         44100,
         22050,
         2,
         32},
        {"held note without transport",
         {"--note", "69", "--velocity", "127", "--no-position", "--seconds", "0.3", "--rate", "48000"},
         48000,
         14400,
         2,
         24},
        {"bypass on", {"--set", "Bypass=1", "--rate", "44100", "--seconds", "0.2"}, 44100, 8820, 2, 24},
    };

    juce::TemporaryFile out (".wav");
    for (auto& c : cases)
    {
        // A stale file must be replaced, not appended to.
        ASSERT_TRUE (out.getFile().replaceWithText ("stale"));

        // The table is const, so the output path is added to a copy.
        auto arguments = c.arguments;
        arguments.addArray ({"--out", out.getFile().getFullPathName()});
        const auto run = HostRun::onBundle ("render", arguments);
        ASSERT_EQ (run.exitCode(), 0) << c.what << "\n" << run.output();

        WavFile wav;
        ASSERT_TRUE (readWav (out.getFile(), wav)) << c.what;
        EXPECT_EQ (wav.sampleRate, c.rate) << c.what;
        EXPECT_EQ (wav.length, c.samples) << c.what;
        EXPECT_EQ (wav.channels, c.channels) << c.what;
        EXPECT_EQ (wav.bits, c.bits) << c.what;
        EXPECT_EQ (wav.isFloat, c.bits == 32) << c.what;

        // The report describes the file that was written.
        EXPECT_EQ (run.getNumber ("samples"), (double)c.samples) << c.what;
        EXPECT_EQ (run.getNumber ("channels"), (double)c.channels) << c.what;
        EXPECT_EQ (run.getNumber ("sample_rate"), c.rate) << c.what;
        EXPECT_EQ (run.get ("out"), out.getFile().getFullPathName()) << c.what;
        EXPECT_EQ (run.getNumber ("nonfinite_samples"), 0.0) << c.what;
        EXPECT_GT (run.getNumber ("realtime_factor"), 0.0) << c.what;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const juce::String key = "ch" + juce::String (ch) + "_";
            // getNumber gives 0 for a missing key, so without this check a report that lacks the
            // peak could pass for a silent channel.
            ASSERT_TRUE (run.has (key + "peak")) << c.what;
            ASSERT_TRUE (run.has (key + "rms_dbfs")) << c.what;
            // Within 24-bit quantisation of what the file holds.
            EXPECT_NEAR (run.getNumber (key + "peak"), wav.peaks[(size_t)ch], 1.0e-6) << c.what << " " << key;
            // An RMS cannot exceed the peak of the same samples; the small slack is for rounding.
            EXPECT_LE (run.getNumber (key + "rms"), run.getNumber (key + "peak") + 1.0e-9) << c.what;
            // A peak of 0 has no finite level in decibels, so the report has to show minus
            // infinity as text.
            if (run.getNumber (key + "peak") == 0.0)
            {
                EXPECT_EQ (run.get (key + "peak_dbfs"), "-inf") << c.what;
            }
        }
        // Channels count from 0, so this key would be one channel too many: ch1_peak for mono,
        // ch2_peak for stereo.
        EXPECT_FALSE (run.has ("ch" + juce::String (c.channels) + "_peak")) << c.what;
    }
}

TEST (HostRender, SetReportsTheParameterAndItsNewText)
{
    juce::TemporaryFile out (".wav");
    const auto run = HostRun::onBundle (
        "render", {"--set", "Bypass=1", "--seconds", "0.05", "--out", out.getFile().getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();

    // Splits the line at tabs only; the empty last argument gives quote characters no special
    // meaning. Column 1 is the parameter's name and column 2 its value.
    const auto columns = juce::StringArray::fromTokens (run.get ("set"), "\t", {});
    ASSERT_EQ (columns.size(), 4) << run.output();
    EXPECT_EQ (columns[1], "Bypass");
    EXPECT_EQ (columns[2].getDoubleValue(), 1.0);
}

TEST (HostRender, PlaysAMidiFileOnItsOwnTempoMap)
{
    juce::TemporaryFile midi (".mid");
    writeMidiFile (midi.getFile());
    juce::TemporaryFile out (".wav");
    const auto outPath = out.getFile().getFullPathName();
    const auto midiPath = midi.getFile().getFullPathName();

    // At the file's 60 BPM the second note starts at 1 s; a render of 0.6 s
    // holds only the first note's on and off (at 120 BPM it would hold three).
    const auto cut = HostRun::onBundle ("render", {"--midi", midiPath, "--seconds", "0.6", "--out", outPath});
    ASSERT_EQ (cut.exitCode(), 0) << cut.output();
    EXPECT_EQ (cut.getNumber ("events"), 2.0) << cut.output();

    // Left to its default length, the render holds every note and ends after
    // the last note-off (2.25 s).
    const auto whole = HostRun::onBundle ("render", {"--midi", midiPath, "--rate", "44100", "--out", outPath});
    ASSERT_EQ (whole.exitCode(), 0) << whole.output();
    // Three notes give six events, so the file's tempo event must not be counted.
    EXPECT_EQ (whole.getNumber ("events"), 6.0) << whole.output();
    EXPECT_GT (whole.getNumber ("seconds"), 2.25);
    // A loose ceiling that leaves room for sound after the last note but catches a render that
    // runs on far too long.
    EXPECT_LT (whole.getNumber ("seconds"), 10.0);
    EXPECT_EQ (whole.get ("source"), midiPath);
}

TEST (HostRender, DefaultPhrasePlaysSeveralNotesAndOutlastsThem)
{
    juce::TemporaryFile out (".wav");
    // Neither a source nor a length is given, so this run shows both defaults.
    const auto run = HostRun::onBundle ("render", {"--out", out.getFile().getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();
    EXPECT_EQ (run.get ("source"), "phrase demo");
    // A few notes: at least three note-ons with their note-offs.
    EXPECT_GE (run.getNumber ("events"), 6.0);
    EXPECT_GT (run.getNumber ("seconds"), 1.0);
    EXPECT_LT (run.getNumber ("seconds"), 10.0);

    WavFile wav;
    ASSERT_TRUE (readWav (out.getFile(), wav));
    // The length is not known beforehand here, so the file is held against the host's own count.
    EXPECT_EQ ((double)wav.length, run.getNumber ("samples"));
}
