/*
 * Renders a plug-in offline: MIDI from a file, a held note or a phrase becomes a list of events in
 * samples, which a block loop feeds to the instance while moving the play head and applying
 * automation. The audio gathers in one buffer that holds the whole render, and the WAV file, the
 * levels and the hash are all made from it. Options are checked and files read before the plug-in
 * is loaded, so most mistakes show up early. The instance is then set up in a fixed order: bus
 * layout, play head, renderer, state, settings, second preparation.
 */
#include "tools/RenderCommand.h"

#include "tools/AutomationList.h"
#include "tools/BlockRenderer.h"
#include "tools/CommandLine.h"
#include "tools/MidiSource.h"
#include "tools/ParameterTable.h"
#include "tools/PatchOptions.h"
#include "tools/PluginLoader.h"
#include "tools/RenderPlayHead.h"
#include "tools/Report.h"
#include "tools/SampleHash.h"
#include "tools/SignalLevels.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <juce_audio_formats/juce_audio_formats.h>
#include <limits>
#include <vector>

namespace
{
// Release tail after the last MIDI event, in seconds.
constexpr double tailSeconds = 1.0;
// Length of a held note when nothing else is asked for.
constexpr double heldNoteSeconds = 2.0;

// The largest seed: the plug-in seeds a 32-bit generator.
constexpr double maxSeed = 4294967295.0;

// A MIDI message placed in samples from the start of the render. The block loop walks these with
// one index that only moves forward, so they have to stay in ascending order.
struct TimedEvent
{
    juce::int64 sample;
    juce::MidiMessage message;
};

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits,
               juce::String& error)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream opens an existing file at its end, so without this the new WAV would be
    // appended to the old one.
    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)audio.getNumChannels(), bits, {}, 0));
    // On failure createWriterFor leaves the stream with its caller, so the unique_ptr still frees
    // it on this return. It may only be released once there is a writer.
    if (writer == nullptr)
    {
        error = "cannot make a WAV writer for " + file.getFullPathName();
        return false;
    }
    stream.release(); // the writer owns it now

    if (!writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "writing " + file.getFullPathName() + " failed";
        return false;
    }
    // The writer completes the WAV header and closes the file when it is destroyed, so the file is
    // finished only once this function has returned.
    return true;
}
} // namespace

CommandLine RenderCommand::commandLine()
{
    std::vector<CommandLine::Option> list{
        {"midi", "FILE", "play a standard MIDI file (on its own tempo map)"},
        {"note", "N", "hold MIDI note N (0..127; 69 is A4) for the whole render"},
        {"velocity", "V", "velocity of --note (1..127, default 100)"},
        {"phrase", "NAME",
         "play a built-in phrase (the default: " + juce::String (MidiSource::defaultPhrase) +
             "), timed at --tempo; see the phrases above"},
        {"seconds", "S", "length of the render (default: the phrase or file and 1 s after it; 2 s for --note)"},
        {"rate", "R", "sample rate in Hz (default 48000)"},
        {"block", "N", "block size in samples (default 512)"},
        {"tempo", "BPM", "tempo of the host's play head and of the phrase (default 120)"},
    };
    for (auto& option : PatchOptions::options())
        list.push_back (option);
    for (const CommandLine::Option& option :
         {CommandLine::Option{"mono", {}, "render into a mono output bus"},
          CommandLine::Option{"double", {}, "process in double precision"},
          CommandLine::Option{"no-position", {}, "give the plug-in no play head, as some hosts do"},
          CommandLine::Option{"float", {}, "write a 32-bit float WAV (default: 24-bit)"},
          CommandLine::Option{"seed", "N",
                              "seed what the plug-in would seed from the clock, so that renders repeat to the bit"},
          CommandLine::Option{
              "automate", "ID=VALUE@SECONDS",
              "change a parameter (normalised) between blocks at that time, as host automation (repeatable)"},
          CommandLine::Option{"out", "FILE.wav", "where to write the WAV (required)"}})
        list.push_back (option);

    juce::String summary = "Plays MIDI through the plug-in, writes the audio to a WAV file and reports its levels.\n"
                           "Phrases:";
    for (auto& line : MidiSource::describePhrases())
        summary << "\n  " << line;
    return CommandLine ("render BUNDLE [--midi FILE | --note N | --phrase NAME] [options] --out FILE.wav", summary,
                        std::move (list));
}

// Returns 2 for options, settings or automation it cannot accept, 1 when a file, the plug-in or
// the output fails, and 0 otherwise. A malformed line in a patch file counts as a file failure and
// gives 1.
int RenderCommand::run (const CommandLine& options)
{
    juce::String error;
    if (options.getPositional().size() != 1 || !options.has ("out"))
    {
        Report::error (options.getUsage());
        return 2;
    }
    // Each bool counts as 0 or 1, so a sum above 1 means that at least two sources were named.
    // None at all is fine and leads to the default phrase.
    if ((int)options.has ("midi") + (int)options.has ("note") + (int)options.has ("phrase") > 1)
    {
        Report::error ("--midi, --note and --phrase exclude each other");
        return 2;
    }

    double sampleRate = 0.0, blockValue = 0.0, tempo = 0.0, noteValue = 0.0, velocityValue = 0.0, seed = 0.0;
    // The chain stops at the first option that fails, so error holds that option's message.
    if (!options.getNumber ("rate", 48000.0, 8000.0, 768000.0, sampleRate, error) ||
        !options.getNumber ("block", 512.0, 1.0, 65536.0, blockValue, error) ||
        !options.getNumber ("tempo", 120.0, 1.0, 999.0, tempo, error) ||
        !options.getNumber ("note", 60.0, 0.0, 127.0, noteValue, error) ||
        !options.getNumber ("velocity", 100.0, 1.0, 127.0, velocityValue, error) ||
        !options.getNumber ("seed", 0.0, 1.0, maxSeed, seed, error))
    {
        Report::error (error);
        return 2;
    }
    // A double holds every 32-bit whole number exactly, so this comparison is exact: 7 passes,
    // while 7.5 has the floor 7 and is refused.
    if (seed != std::floor (seed))
    {
        Report::error ("--seed wants a whole number, not \"" + options.getValue ("seed") + "\"");
        return 2;
    }
    const int blockSize = (int)blockValue;

    // What the plug-in would seed from the clock it seeds from this instead,
    // so that two renders of the same settings are bit-identical. It reads
    // the variable whenever it builds an instance, the bundle's scan included.
    if (options.has ("seed"))
        setenv ("TAVRO_SEED", juce::String ((juce::int64)seed).toRawUTF8(), 1);

    juce::MidiMessageSequence sequence;
    juce::String source;
    if (options.has ("midi"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.getValue ("midi"));
        if (!MidiSource::fromFile (file, sequence, error))
        {
            Report::error (error);
            return 1;
        }
        source = file.getFullPathName();
    }
    else if (options.has ("note"))
    {
        sequence = MidiSource::heldNote ((int)noteValue, (int)velocityValue);
        source = "note " + juce::String ((int)noteValue);
    }
    else
    {
        const auto name = options.getValue ("phrase", MidiSource::defaultPhrase);
        if (!MidiSource::phrase (name, tempo, sequence))
        {
            Report::error ("no phrase \"" + name + "\" (there are: " + MidiSource::phraseNames().joinIntoString (", ") +
                           ")");
            return 2;
        }
        source = "phrase " + name;
    }

    PatchOptions patch;
    if (!patch.read (options, error))
    {
        Report::error (error);
        return 1;
    }

    // Worked out only now because it depends on the chosen MIDI: a phrase of 4 s gives 5 s, a held
    // note gives 2 s.
    const double defaultSeconds =
        options.has ("note") ? heldNoteSeconds : MidiSource::lengthSeconds (sequence) + tailSeconds;
    double seconds = 0.0;
    if (!options.getNumber ("seconds", defaultSeconds, 0.001, 3600.0, seconds, error))
    {
        Report::error (error);
        return 2;
    }
    const auto totalSamples = (juce::int64)std::llround (seconds * sampleRate);
    // AudioBuffer counts samples in int, up to 2147483647. The option ranges alone allow more:
    // 3600 s at 768000 Hz is 2764800000 samples.
    if (totalSamples > std::numeric_limits<int>::max())
    {
        Report::error ("render too long");
        return 2;
    }

    PluginLoader loader;
    if (!loader.open (options.getPositional()[0], error))
    {
        Report::error (error);
        return 1;
    }
    auto instance = loader.createInstance (sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        Report::error (error);
        return 1;
    }

    // The layout of output bus 0 has to be settled before the renderer is built, since the channel
    // count of the audio buffer is later taken from that renderer.
    if (options.has ("mono") && !instance->setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::mono()))
    {
        Report::error ("the plug-in refuses a mono output bus");
        return 1;
    }

    RenderPlayHead playHead (sampleRate, tempo);
    // The instance keeps just the pointer, so playHead has to stay alive for as long as blocks are
    // processed.
    if (!options.has ("no-position"))
        instance->setPlayHead (&playHead);

    // The renderer is built before the state goes in, because loadState wants a prepared instance.
    // The settings follow the state, which would otherwise overwrite them.
    BlockRenderer renderer (*instance, sampleRate, blockSize, options.has ("double"));
    patch.loadState (*instance);
    ParameterTable table (*instance);
    if (!patch.applySettings (table, error))
    {
        Report::error (error);
        return 2;
    }
    // Done after the state and the settings and before the first block, so that the plug-in is
    // prepared with its final set-up.
    renderer.prepareAgain();

    AutomationList automation;
    // Has to wait for the table, in which the IDs are looked up.
    if (!automation.parse (options.getValues ("automate"), table, sampleRate, error))
    {
        Report::error (error);
        return 2;
    }

    std::vector<TimedEvent> events;
    for (auto* holder : sequence)
    {
        // Time stamps are in seconds here: 0.5 s at 48000 Hz becomes sample 24000. Meta events
        // such as tempo and track names are left out, as they are not meant for a plug-in, and so
        // are events at or past the end of the render.
        const auto sample = (juce::int64)std::llround (holder->message.getTimeStamp() * sampleRate);
        if (sample < totalSamples && !holder->message.isMetaEvent())
            events.push_back ({sample, holder->message});
    }

    const int numChannels = renderer.getNumOutputChannels();
    // The cast cannot overflow, as totalSamples was checked against the int range above.
    juce::AudioBuffer<float> audio (numChannels, (int)totalSamples);
    audio.clear();

    double processSeconds = 0.0;
    size_t nextEvent = 0;
    juce::MidiBuffer midi;
    for (juce::int64 start = 0; start < totalSamples;)
    {
        // Changes due at start go in before the block that begins there is rendered, so they are
        // heard from its first sample.
        automation.applyDue (start);
        // The limit passed in also keeps the last block inside the buffer: 1000 samples in blocks
        // of 512 give limits of 512 and then 488.
        const int length =
            automation.lengthUntilNext (start, (int)std::min<juce::int64> (blockSize, totalSamples - start));
        // addEvent adds to what the buffer holds, so without this the events of the last block
        // would play again.
        midi.clear();
        // Offsets count from the start of the block: an event at sample 600 in a block from 512
        // gets offset 88. One that falls exactly on start + length is left for the next block, at
        // offset 0.
        while (nextEvent < events.size() && events[nextEvent].sample < start + length)
        {
            midi.addEvent (events[nextEvent].message, (int)(events[nextEvent].sample - start));
            ++nextEvent;
        }
        // Has to come before process, during which the plug-in may ask for the position.
        playHead.setSamplePosition (start);

        // Only the process call is timed, so automation and MIDI handling do not count towards the
        // real-time factor.
        const auto before = std::chrono::steady_clock::now();
        renderer.process (audio, (int)start, length, midi);
        processSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - before).count();
        start += length;
    }

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.getValue ("out"));
    const int bits = options.has ("float") ? 32 : 24;
    // The report starts after this, so a failed write leaves no report lines from this function.
    if (!writeWav (outFile, audio, sampleRate, bits, error))
    {
        Report::error (error);
        return 1;
    }

    // Levels and hash are taken from the float buffer, not from the file, so they do not depend on
    // whether 24 or 32 bits were written.
    const SignalLevels levels (audio);
    Report::line ("plugin", loader.getDescription().name);
    Report::line ("source", source);
    if (options.has ("state"))
        Report::line (
            "state",
            juce::File::getCurrentWorkingDirectory().getChildFile (options.getValue ("state")).getFullPathName());
    // As a double the seed would print with nine significant digits, and 4294967295 would come out
    // as 4.2949673e+09.
    if (options.has ("seed"))
        Report::line ("seed", (juce::int64)seed);
    // Counts what was kept for the render, without meta events or events past its end.
    Report::line ("events", (int)events.size());
    if (!automation.isEmpty())
        Report::line ("automation_points", automation.size());
    Report::line ("sample_rate", sampleRate);
    Report::line ("block", blockSize);
    Report::line ("channels", numChannels);
    Report::line ("samples", totalSamples);
    Report::line ("seconds", (double)totalSamples / sampleRate);
    Report::line ("precision", juce::String (renderer.isDoublePrecision() ? "double" : "single"));
    Report::line ("position", !options.has ("no-position"));
    Report::line ("latency_samples", instance->getLatencySamples());
    Report::line ("bits", bits);
    Report::line ("out", outFile.getFullPathName());

    // Channel keys count from zero ("ch0_peak", "ch1_rms_dbfs"); the keys without a prefix that
    // follow cover all channels together.
    for (size_t ch = 0; ch < levels.getChannels().size(); ++ch)
    {
        const auto& level = levels.getChannels()[ch];
        const juce::String key = "ch" + juce::String ((int)ch) + "_";
        Report::line (key + "peak", level.peak);
        Report::line (key + "peak_dbfs", Report::decibels (level.peak));
        Report::line (key + "rms", level.rms);
        Report::line (key + "rms_dbfs", Report::decibels (level.rms));
    }
    Report::line ("peak", levels.getPeak());
    Report::line ("peak_dbfs", Report::decibels (levels.getPeak()));
    Report::line ("rms", levels.getRms());
    Report::line ("rms_dbfs", Report::decibels (levels.getRms()));
    Report::line ("nonfinite_samples", levels.getNumNonFinite());
    Report::line ("samples_fnv1a", SampleHash::toText (SampleHash::of (audio)));
    Report::line ("process_seconds", processSeconds);
    // How many times faster than real time the plug-in rendered.
    Report::line ("realtime_factor", processSeconds > 0.0 ? (double)totalSamples / sampleRate / processSeconds : 0.0);

    // Tested last, so the WAV file and the full report are there to look into even though the exit
    // code is 1.
    if (levels.getNumNonFinite() > 0)
    {
        Report::error ("the output holds " + juce::String (levels.getNumNonFinite()) + " non-finite samples");
        return 1;
    }
    return 0;
}
