/*
 * Plays short MIDI phrases through a whole Synth and checks the samples, their level or the
 * engine's state read back. A Harness owns a prepared synth and cuts a rendering into host blocks;
 * its synth carries on from one render call to the next. Tests that compare two renderings need
 * equal starting states, because building an engine moves process-wide sequences on. They get them
 * from inChild, which renders in a forked process, or by restarting those sequences just before
 * each Harness is built.
 */
#include "engine/Synth.h"

#include "engine/SynthEngineImpl.h"
#include "engine/midi/MidiDecoder.h"
#include "engine/routing/EngineSourceId.h"
#include "platform/WinRandom.h"
#include "support/AllocationCounter.h"
#include "support/FreshProcess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The sample counts in the tests are at this rate, so 44100 samples are one second.
constexpr double rate = 44100.0;

// A message and its place in the stream. Times count from the start of one render call, so a
// second call on the same Harness begins at 0 again.
struct Midi
{
    long time; // stream sample
    // Two-byte messages such as channel pressure leave the last byte at 0.
    uint8_t bytes[3];
};

// Renders `total` samples of the events, cut into host blocks by nextBlock.
struct Harness
{
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    std::vector<double> left, right;

    Harness()
    {
        synth->prepare (rate);
        // A plain patch, as the processor's first parameter pass would give.
        for (int o = 0; o < 3; ++o)
            synth->setOscillatorGain (o, -6.0);
        synth->setFilter (0, 0, 4000.0, 0.2, 0.0, 0.0, 0.0);
        synth->setFilter (1, 0, 4000.0, 0.2, 0.0, 0.0, 0.0);
        synth->setPlayingMode (3, 1, 1.0);
        synth->setEnvelope (0, 5.0, 100.0, 0.8, 200.0);
        synth->getEngine().setEnvelope (0, -1, 5.0f, 100.0f, 0.8f, 200.0f, 0);
    }
    // Runs while the synth still exists, since members are destroyed after the destructor's body.
    ~Harness() { synth->freeBuffers(); }

    // Delivery stops at the first event that lies past the current block, and those listed behind
    // it wait for it. Events at or after total are not delivered. In mono the synth gets a null
    // right pointer, and right keeps the zeros it is filled with here.
    void render (const std::vector<Midi>& events, long total, const std::function<int()>& nextBlock, bool mono = false)
    {
        left.assign ((size_t)total, 0.0);
        right.assign ((size_t)total, 0.0);
        size_t e = 0;
        for (long pos = 0; pos < total;)
        {
            // nextBlock is called before the block's events go in, so a callback that changes the
            // patch does so ahead of the whole block. The last block is cut to fit total, and a
            // size of 0 leaves pos where it is.
            const int n = (int)std::min<long> (nextBlock(), total - pos);
            // The time becomes an offset into the block: with blocks of 256, an event at 300 goes
            // to the second block at offset 44.
            for (; e < events.size() && events[e].time < pos + n; ++e)
                synth->handleMidiMessage (events[e].bytes, (int)(events[e].time - pos));
            synth->renderBlock (left.data() + pos, mono ? nullptr : right.data() + pos, true, n);
            pos += n;
        }
    }
    void render (const std::vector<Midi>& events, long total)
    {
        render (events, total, [] { return 256; });
    }

    // Takes both channels together, hence the 2 in the divisor; from must be less than to. After a
    // mono rendering the silent right side is counted in as well.
    double rms (long from, long to) const
    {
        double s = 0.0;
        for (long i = from; i < to; ++i)
            s += left[(size_t)i] * left[(size_t)i] + right[(size_t)i] * right[(size_t)i];
        return std::sqrt (s / (2.0 * (double)(to - from)));
    }
    int soundingVoices()
    {
        int n = 0;
        for (int v = 0; v < Synth::numVoices; ++v)
            n += synth->getEngine().isVoiceSounding (v) ? 1 : 0;
        return n;
    }
};

Midi on (long t, int note, int vel = 100)
{
    return {t, {0x90, (uint8_t)note, (uint8_t)vel}};
}
Midi off (long t, int note)
{
    return {t, {0x80, (uint8_t)note, 0}};
}
Midi pressure (long t, int note, int value)
{
    return {t, {0xA0, (uint8_t)note, (uint8_t)value}};
}
Midi cc (long t, int num, int val)
{
    return {t, {0xB0, (uint8_t)num, (uint8_t)val}};
}

// The pedal goes down at 500, so notes 60 and 64, released at 700 and 701, hold until it lifts at
// 4000. Notes 72 and 48 have no note-off of their own and rely on controller 123 at 9000. The
// notes at 100 and 101 fall within one chunk of 44 samples.
const std::vector<Midi> phrase{on (10, 60),       on (100, 64),  on (101, 67),     cc (500, 64, 127), off (700, 60),
                               off (701, 64),     on (1000, 72), cc (4000, 64, 0), off (5000, 67),    on (6000, 48),
                               cc (9000, 123, 0), on (9100, 50), off (12000, 50)};

// Each engine takes the next values of process-wide sequences (voice spread,
// LFO seeds) when it is built, so every rendering runs in a child process
// forked from the same state and sends its samples back through a pipe.
std::vector<double> inChild (const std::function<std::vector<double>()>& work, size_t expected)
{
    // The result has exactly the expected number of values, or none when the pipe cannot be made
    // or the child sends too few. Tests check the size of a rendering before they rely on a
    // comparison, since two empty results would be equal.
    int fds[2];
    if (pipe (fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0)
    {
        close (fds[0]);
        const auto both = work();
        const char* p = reinterpret_cast<const char*> (both.data());
        size_t left = both.size() * sizeof (double);
        while (left > 0)
        {
            const ssize_t w = write (fds[1], p, left);
            if (w <= 0)
                break;
            p += w;
            left -= (size_t)w;
        }
        // Skips the exit handlers and stream flushing copied from the test program, which are the
        // parent's to run.
        _exit (0);
    }
    // While the parent held a write end itself, read would wait forever on a child that sent too
    // little, instead of returning 0.
    close (fds[1]);
    std::vector<double> out (expected);
    char* p = reinterpret_cast<char*> (out.data());
    size_t left = out.size() * sizeof (double);
    // Reading has to come before waitpid. 16000 stereo samples are 256000 bytes, more than a pipe
    // usually holds, so a child waited for first would be stuck in write.
    while (left > 0)
    {
        const ssize_t r = read (fds[0], p, left);
        if (r <= 0)
            break;
        p += r;
        left -= (size_t)r;
    }
    close (fds[0]);
    int status = 0;
    waitpid (pid, &status, 0);
    if (left != 0)
        return {};
    return out;
}

std::vector<double> renderInChild (const std::function<int()>& blocks, long total,
                                   const std::function<void (Synth&)>& setUp = nullptr)
{
    return inChild (
        [&]
        {
            // Seeded before the Harness is built, so that its constructor finds the same random
            // sequence in each child. setUp then works on the prepared synth before the first
            // event arrives.
            platform::srand (77);
            Harness h;
            if (setUp)
                setUp (*h.synth);
            h.render (phrase, total, blocks);
            // The whole left channel comes first, then the whole right one, which makes 2 * total
            // values.
            std::vector<double> both (h.left);
            both.insert (both.end(), h.right.begin(), h.right.end());
            return both;
        },
        (size_t)(2 * total));
}

TEST (Synth, OutputDoesNotDependOnHostBlockSizes)
{
    constexpr long total = 16000;
    // With blocks of one sample each event arrives at offset 0, so the reference does not depend
    // on how offsets inside a block are treated.
    const auto reference = renderInChild ([] { return 1; }, total);
    ASSERT_EQ (reference.size(), (size_t)(2 * total));
    double energy = 0.0;
    for (double x : reference)
        energy += x * x;
    ASSERT_GT (energy, 1.0); // the phrase is heard

    // 441 is ten chunks of 44 and one sample over, so its block edges drift across the chunk grid,
    // while blocks of 44 stay in step with it.
    for (int size : {44, 64, 441, 512})
        EXPECT_TRUE (renderInChild ([size] { return size; }, total) == reference) << "host blocks of " << size;

    unsigned seed = 5;
    const auto r = renderInChild (
        [&seed]
        {
            // The unsigned arithmetic wraps by definition. From 5 the seed becomes 1222621274,
            // whose upper 16 bits are 18655, and 18655 % 600 makes the first block 55 samples
            // long. The child advances its own copy of seed.
            seed = seed * 1103515245u + 12345u;
            return (int)((seed >> 16) % 600); // 0 included: an empty block renders nothing
        },
        total);
    EXPECT_TRUE (r == reference) << "random host blocks";
}

// An oversampling owner sets the host's Nyquist frequency as the band limit;
// at the host rate itself that must leave every sample as it was.
TEST (Synth, ABandLimitAtOrAboveNyquistChangesNoSample)
{
    constexpr long total = 16000;
    const auto blocks = [] { return 256; };
    // A sawtooth on VCO1 at 8' into VCF1 and the noise at its floor, so that
    // the oscillator is what is heard; a negative limit is none set.
    const auto withLimit = [] (double limit)
    {
        return [limit] (Synth& s)
        {
            s.setOscillatorRange (0, 3);
            s.setOscillatorWave (0, 0.0);
            s.setRoutingSwitch (0, true);
            s.getEngine().setNoise (0, 20000.0f, 0.707f, 20.0f, 0.707f, -90.0f, 0.0f);
            if (limit >= 0.0)
                s.setBandLimit (limit);
        };
    };
    const auto reference = renderInChild (blocks, total, withLimit (-1.0));
    ASSERT_EQ (reference.size(), (size_t)(2 * total));

    // At 44100 Hz these are 22050, which is Nyquist itself, 30000, which lies above it, and 0,
    // which is no limit. The limit that has to be noticed further down is 5512.5 Hz.
    for (const double limit : {0.5 * rate, 30000.0, 0.0})
        EXPECT_TRUE (renderInChild (blocks, total, withLimit (limit)) == reference) << "band limit " << limit << " Hz";
    // The comparison does see a limit that takes harmonics away.
    EXPECT_FALSE (renderInChild (blocks, total, withLimit (0.125 * rate)) == reference);
}

TEST (Synth, ANoteSoundsFromTheFirstChunkAtOrAfterItsPosition)
{
    auto firstSound = [] (long p)
    {
        Harness h;
        h.render ({on (p, 69)}, 2000);
        long first = 0;
        // Only exact zeros count as silence. A rendering without any sound gives 2000, which the
        // assertion on the latency catches.
        while (first < 2000 && h.left[(size_t)first] == 0.0)
            ++first;
        return first;
    };
    const long latency = firstSound (0); // the engine's own delay from a chunk's note to its sound
    ASSERT_LT (latency, 2000);
    // The positions lie around the edges of the 44-sample chunks, and the formula rounds up to the
    // next edge: 1 and 44 both give 44, 45 gives 88, and 131 and 132 both give 132.
    for (long p : {1L, 10L, 43L, 44L, 45L, 100L, 131L, 132L})
        EXPECT_EQ (firstSound (p), (p + 43) / 44 * 44 + latency) << "note at " << p;
}

TEST (Synth, SustainHoldsReleasedNotesUntilThePedalLifts)
{
    Harness h;
    // The pedal values 64 here and 63 in the second rendering are neighbours on either side of the
    // switching point, so a threshold moved by one would fail the test.
    h.render ({cc (0, 64, 64), on (0, 60), off (1000, 60)}, 44100);
    EXPECT_TRUE (h.synth->getSustainState());
    EXPECT_GT (h.rms (40000, 44100), 0.01); // still sounding
    std::vector<Midi> up{cc (0, 64, 63)};
    // The same synth carries on, with its note held by nothing but the pedal. Two seconds leave
    // time for the release before the last 8200 samples are measured.
    h.render (up, 88200);
    EXPECT_FALSE (h.synth->getSustainState());
    EXPECT_LT (h.rms (80000, 88200), 1e-4);
}

TEST (Synth, EveryAllNotesOffControllerReleasesAllNotes)
{
    for (int controller : {123, 124, 125, 126, 127})
    {
        Harness h;
        // Three notes are held, so a controller that released just one of them would leave the
        // others to be heard. The level before 2000 shows that the chord did sound, and the
        // silence at the end is then the controller's work.
        h.render ({on (0, 60), on (0, 64), on (0, 67), cc (2000, controller, 0)}, 88200);
        EXPECT_GT (h.rms (1000, 2000), 0.01);
        EXPECT_LT (h.rms (80000, 88200), 1e-4) << "CC" << controller;
    }
    Harness h; // CC120 and CC121 are not among them
    h.render ({on (0, 60), cc (2000, 120, 0), cc (2000, 121, 0)}, 44100);
    EXPECT_GT (h.rms (40000, 44100), 0.01);
}

TEST (Synth, ATransportStopReleasesEveryNote)
{
    Harness h;
    h.render ({on (0, 60)}, 4410);
    std::vector<double> l (512), r (512);
    // The false argument reports a stopped transport. 200 blocks of 512 samples are about 2.3
    // seconds, and since each block overwrites the last, the peak below is that of the final
    // block's left channel.
    for (int i = 0; i < 200; ++i)
        h.synth->renderBlock (l.data(), r.data(), false, 512);
    double peak = 0.0;
    for (double x : l)
        peak = std::max (peak, std::abs (x));
    EXPECT_LT (peak, 1e-4);
}

TEST (Synth, FmAtAmountZeroLeavesVco1OnItsChunkPath)
{
    // The FM route stays connected at amount 0, carrying VCO2 through a
    // level stage set to nothing: VCO1 works out one frequency per chunk.
    // Turned up, the same route is followed sample by sample.
    struct Case
    {
        double amount;
        int samplesUpdated;
    };
    for (const Case c : {Case{0.0, 1}, Case{0.5, VoiceOscillator::chunkSize}})
    {
        Harness h;
        for (int o = 0; o < 3; ++o)
            h.synth->setOscillatorWave (o, 0.0);
        h.synth->setFrequencyModulation (0, c.amount);
        h.render ({on (0, 57)}, 4410);
        // The engine chooses the voice, so the test looks for the first one sounding; reaching
        // numVoices means that none is.
        int voice = 0;
        while (voice < Synth::numVoices && !h.synth->getEngine().isVoiceSounding (voice))
            ++voice;
        ASSERT_LT (voice, Synth::numVoices);
        const auto& vco1 = h.synth->getOscillator (0, voice);
        // The route marks the pitch input as per-sample at both amounts, so this alone does not
        // tell the two paths apart. The number of samples updated does: 1 at amount 0 against a
        // whole chunk at 0.5.
        EXPECT_TRUE (vco1.isPerSample (VoiceOscillator::pitchInput)) << c.amount;
        EXPECT_EQ (vco1.getSamplesUpdated(), c.samplesUpdated) << c.amount;
    }
}

TEST (Synth, FullBendMovesThePitchByTheBendRange)
{
    for (double range : {2.0, 12.0})
    {
        Harness h;
        h.synth->setPitchBendRange (range);
        h.render ({on (0, 69)}, 4410);
        int voice = 0;
        while (voice < Synth::numVoices && !h.synth->getEngine().isVoiceSounding (voice))
            ++voice;
        ASSERT_LT (voice, Synth::numVoices);
        const double before = h.synth->getOscillator (0, voice).getEffectiveFrequency();
        // Both data bytes at 0 make the lowest 14-bit bend value; the wheel's centre would be
        // 0x2000.
        const uint8_t bendDown[3] = {0xE0, 0x00, 0x00};
        h.synth->handleMidiMessage (bendDown, 0);
        // The note is still held, and one second gives the smoothed bend time to arrive at its
        // final value.
        std::vector<double> l (44100), r (44100);
        h.synth->renderBlock (l.data(), r.data(), true, 44100);
        const double after = h.synth->getOscillator (0, voice).getEffectiveFrequency();
        // Twelve times the base-2 logarithm of a frequency ratio is the distance in semitones.
        // With a range of 2 the ratio is about 0.891, which gives -2.
        EXPECT_NEAR (12.0 * std::log2 (after / before), -range, 1e-3) << range;
    }
}

TEST (Synth, ControllersReachTheirSignals)
{
    // Continuous controllers go to the engine at once; their smoothed signals
    // settle on the controller's value within a few chunks.
    struct Case
    {
        const char* name;
        Midi message;
        EngineSourceId source;
        float expected;
    };
    // Data bytes of 0x7f and 0x7f make 16383, the top of the wheel, and have to give 1, while two
    // zeros have to give -1. A controller at 64 is expected at 64 times controllerScale and not at
    // a rounded half.
    const Case cases[] = {
        {"mod wheel", cc (0, 1, 127), EngineSourceId::modWheel, 1.0f},
        {"mod wheel half", cc (0, 1, 64), EngineSourceId::modWheel, 64.0f * MidiDecoder::controllerScale},
        {"expression", cc (0, 11, 127), EngineSourceId::expression, 1.0f},
        {"channel pressure",
         {0, {0xD0, 100, 0}},
         EngineSourceId::channelPressure,
         100.0f * MidiDecoder::controllerScale},
        {"full bend up", {0, {0xE0, 0x7f, 0x7f}}, EngineSourceId::pitchBend, 1.0f},
        {"full bend down", {0, {0xE0, 0x00, 0x00}}, EngineSourceId::pitchBend, -1.0f},
    };
    for (const auto& c : cases)
    {
        Harness h;
        // The port is held across the whole rendering and given back under the same source id once
        // its value has been read.
        const OutputPort* port = h.synth->getEngine().acquireSourceBuffer (static_cast<int> (c.source), 0);
        ASSERT_NE (port, nullptr) << c.name;
        h.render ({c.message}, 44100);
        EXPECT_NEAR (port->firstValue(), c.expected, 2e-3f) << c.name;
        h.synth->getEngine().releaseSourceBuffer (static_cast<int> (c.source), 0);
    }
}

TEST (Synth, PolyPressureReachesTheVoicePlayingItsNote)
{
    Harness h;
    h.render ({on (0, 64)}, 4410);
    int voice = 0;
    while (voice < Synth::numVoices && !h.synth->getEngine().isVoiceSounding (voice))
        ++voice;
    ASSERT_LT (voice, Synth::numVoices);
    // Any voice but the playing one will do; the remainder wraps from the last voice to voice 0.
    const int other = (voice + 1) % Synth::numVoices;

    auto& impl = h.synth->getEngine().getImpl();
    const OutputPort* mine = impl.getOutput (101, voice); // per-voice polyphonic pressure
    const OutputPort* theirs = impl.getOutput (101, other);
    ASSERT_NE (mine, nullptr);
    ASSERT_NE (theirs, nullptr);
    // Note 64 is still held from the first rendering, so its pressure has a voice to go to. The
    // pressure for note 70 has none, and the second voice staying at 0 shows that it was not
    // handed to a neighbour instead.
    h.render ({{0, {0xA0, 64, 127}}, {0, {0xA0, 70, 90}}}, 44100);
    EXPECT_NEAR (mine->firstValue(), 1.0f, 2e-3f);
    EXPECT_NEAR (theirs->firstValue(), 0.0f, 1e-6f); // note 70 is not playing
    impl.releaseOutput (101, voice);
    impl.releaseOutput (101, other);
}

TEST (Synth, RoutingSwitchesRepeatedGiveTheSameSoundAsOnce)
{
    auto renderWith = [] (int repeats)
    {
        return inChild (
            [repeats]
            {
                platform::srand (3);
                Harness h;
                h.synth->setOscillatorTune (1, 1.0);
                // Setting a switch, an amount or the keyboard tracking again has to replace what
                // is there. If a route were added anew each time, four rounds would stack up and
                // sound different from one.
                for (int k = 0; k < repeats; ++k)
                {
                    h.synth->setRoutingSwitch (1, true);
                    h.synth->setRoutingSwitch (6, false);
                    h.synth->setRoutingSwitch (2, false);
                    h.synth->setFrequencyModulation (0, 0.3);
                    h.synth->setOscillatorKeyboardOff (1, false);
                }
                h.render ({on (0, 57)}, 8820);
                // Only the left channel is sent back, which is why 8820 values are expected and
                // not twice as many.
                return h.left;
            },
            8820);
    };
    const auto once = renderWith (1);
    ASSERT_EQ (once.size(), 8820u);
    EXPECT_EQ (renderWith (4), once);
}

// Sawtooths at 8' and the noise at its floor, so that the oscillators are
// what is heard.
void hearOscillators (Synth& synth)
{
    // The routing switches are left to the caller, which decides which filter hears which
    // oscillator.
    for (int o = 0; o < 3; ++o)
    {
        synth.setOscillatorRange (o, 3);
        synth.setOscillatorWave (o, 0.0);
    }
    synth.getEngine().setNoise (0, 20000.0f, 0.707f, 20.0f, 0.707f, -90.0f, 0.0f);
}

bool sameBits (const Harness& a, const Harness& b)
{
    // Comparing bits makes 0.0 and -0.0 count as different, which == would not. The sizes are
    // compared first, so that memcmp stays inside both buffers.
    return a.left.size() == b.left.size() && a.right.size() == b.right.size() &&
           std::memcmp (a.left.data(), b.left.data(), sizeof (double) * a.left.size()) == 0 &&
           std::memcmp (a.right.data(), b.right.data(), sizeof (double) * a.right.size()) == 0;
}

// Voice 0 runs while idle, for its phases; its waves then reach nothing and
// are left out, unless a matrix route takes an oscillator's audio somewhere.
// Either way the notes that reach it after an idle stretch sound exactly as
// with every wave made.
TEST (Synth, IdleVoiceZeroSoundsAsIfItsWavesWereMade)
{
    struct Case
    {
        const char* name;
        int source, target; // a further matrix route, or none
        long connectAt;     // 0: from the start; else where it is made, voice 0 idle
    };
    // 30000 lies in the silence between the note-off at 8000 and the next note at 52000. A route
    // made there suddenly needs waves that were left out until then, and they have to continue as
    // if they had been made all along.
    const Case cases[] = {
        {"LFO1 into the pitches only", 0, 0, 0},
        {"VCO2's audio into VCO1's pitch", (int)ModSourceId::vco2Audio, (int)ModTargetId::vco1Tune, 0},
        {"VCO3's audio into VCF1", (int)ModSourceId::vco3Audio, (int)ModTargetId::vcf1Freq, 0},
        {"VCO2's audio into VCO1's pitch, made while idle", (int)ModSourceId::vco2Audio, (int)ModTargetId::vco1Tune,
         30000},
        {"VCO3's audio into VCO2's pitch, made while idle", (int)ModSourceId::vco3Audio, (int)ModTargetId::vco2Tune,
         30000}};
    // A note, an idle second, then a run of notes that reaches voice 0
    // however the voices are handed out.
    std::vector<Midi> events{{0, {0x90, 60, 100}}, {8000, {0x80, 60, 0}}};
    // These are keys 45 to 77 in steps of 2, started 1500 samples apart and held for 1200, so each
    // note ends before the next begins and the events stay in time order.
    for (int k = 0; k < 17; ++k)
    {
        const long at = 52000 + 1500L * k;
        events.push_back ({at, {0x90, (uint8_t)(45 + 2 * k), 100}});
        events.push_back ({at + 1200, {0x80, (uint8_t)(45 + 2 * k), 0}});
    }
    const long total = 52000 + 1500L * 17 + 12000;
    // Without key sync a note starts from the phases the idle stretch left.
    for (const bool keySync : {true, false})
        for (const auto& c : cases)
        {
            // Each from the state a fresh process has.
            const auto renderSkipping = [&] (bool on)
            {
                // Both restarts come before the Harness is built, because building the engine
                // draws from these sequences. Done later, they would leave the two renderings with
                // different voice spreads and seeds.
                FreshProcess::restartDspState();
                EngineVoice::restartVoiceSpread();
                auto h = std::make_unique<Harness>();
                auto& synth = *h->synth;
                hearOscillators (synth);
                synth.setRoutingSwitch (0, true);
                synth.setRoutingSwitch (2, true);
                synth.setOscillatorTrigger (1, true, true); // VCO2 hard-synced to VCO1
                synth.setOscillatorKeySync (keySync);
                synth.setModulationConnection ((int)ModSourceId::lfo1, (int)ModTargetId::vco1Tune, 0.3, true);
                if (c.source != 0 && c.connectAt == 0)
                    synth.setModulationConnection (c.source, c.target, 0.4, true);
                // This is the only setting in which the two renderings differ, so a difference in
                // the samples comes from the skipping.
                synth.setSkippingUnheard (on);
                long pos = 0;
                h->render (events, total,
                           [&]
                           {
                               // The route goes in ahead of the block that contains connectAt:
                               // 30000 falls in the block that begins at 117 * 256 = 29952. pos
                               // repeats render's own position, which works because the callback
                               // returns 256 each time.
                               if (c.connectAt > 0 && c.connectAt >= pos && c.connectAt < pos + 256)
                                   synth.setModulationConnection (c.source, c.target, 0.4, true);
                               pos += 256;
                               return 256;
                           });
                return h;
            };
            const auto skipping = renderSkipping (true);
            const auto reference = renderSkipping (false);
            // Two silent renderings would match as well, so the reference has to be audible after
            // the idle stretch.
            EXPECT_GT (reference->rms (52000, total), 1.0e-3) << c.name << (keySync ? ", key sync" : "");
            EXPECT_TRUE (sameBits (*skipping, *reference)) << c.name << (keySync ? ", key sync" : "");
        }
}

// An oscillator switched into no filter is heard by nothing, sounding voice
// or not, and its waves are left out; switched in mid-note, it sounds from
// that chunk on exactly as if they had been made all along.
TEST (Synth, OscillatorsSwitchedIntoNoFilterSoundAsIfTheirWavesWereMade)
{
    struct Switching
    {
        long at;
        int routingSwitch;
        bool on;
    };
    struct Case
    {
        const char* name;
        std::vector<Switching> switching;
    };
    // A switch acts from the start of the block that contains it: 9000 acts at 8960, 6000 at 5888
    // and 14000 at 13824. VCO1's move in the second case therefore leaves 7936 samples between
    // going out and coming back in.
    const Case cases[] = {
        {"VCO3 into VCF1, then out", {{9000, 4, true}, {21000, 4, false}}},
        {"VCO1 moves from VCF1 to VCF2", {{6000, 0, false}, {14000, 1, true}}},
        {"VCO1 out, VCO3 into VCF2", {{3000, 0, false}, {3000, 5, true}, {17000, 0, true}}},
    };
    std::vector<Midi> events;
    for (int k = 0; k < 2; ++k)
    {
        events.push_back (on (300 + 2500L * k, 48 + 5 * k));
        events.push_back (off (300 + 2500L * k + 11000, 48 + 5 * k));
    }
    const long total = 30000;
    for (const bool keySync : {false, true})
        for (const auto& c : cases)
        {
            const auto renderSkipping = [&] (bool skipping)
            {
                FreshProcess::restartDspState();
                EngineVoice::restartVoiceSpread();
                auto h = std::make_unique<Harness>();
                auto& synth = *h->synth;
                hearOscillators (synth);
                synth.setRoutingSwitch (0, true);
                // Hard sync ties VCO3's phase to VCO1's, so VCO1 has to keep its phase running
                // even while its own wave goes into no filter.
                synth.setOscillatorTrigger (2, true, true); // VCO3 hard-synced to VCO1
                synth.setOscillatorKeySync (keySync);
                synth.setSkippingUnheard (skipping);
                long pos = 0;
                h->render (events, total,
                           [&]
                           {
                               // The whole list is looked through for each block, so the two
                               // switches at 3000 both go in before the block that begins at 2816
                               // is rendered.
                               for (const auto& s : c.switching)
                                   if (s.at >= pos && s.at < pos + 256)
                                       synth.setRoutingSwitch (s.routingSwitch, s.on);
                               pos += 256;
                               return 256;
                           });
                return h;
            };
            const auto skipping = renderSkipping (true);
            const auto reference = renderSkipping (false);
            EXPECT_GT (reference->rms (3000, total), 1.0e-3) << c.name;
            EXPECT_TRUE (sameBits (*skipping, *reference)) << c.name << (keySync ? ", key sync" : "");
        }
}

// Idle voices pass over the blocks of their resting envelopes. Whatever the
// patch, notes after idle stretches of one, several or many chunks, and the
// voices' envelope and LFO states at the end, are exactly what running every
// block gives.
TEST (Synth, IdleVoicesSoundAsIfTheirRestingEnvelopesRanEveryBlock)
{
    struct Case
    {
        const char* name;
        std::function<void (Synth&)> patch;
        std::vector<Midi> events;
        long total;
    };
    // Every voice gets a note in turn, each held for `length` samples.
    const auto roundOfNotes = [] (long from, long spacing, long length, int count)
    {
        std::vector<Midi> events;
        // The key rises by 3 and starts over after 16 notes: k = 0 plays 40, k = 15 plays 85 and k
        // = 16 plays 40 again. The events come out in time order as long as length does not exceed
        // spacing.
        for (int k = 0; k < count; ++k)
        {
            const long at = from + spacing * k;
            events.push_back (on (at, 40 + 3 * (k % 16)));
            events.push_back (off (at + length, 40 + 3 * (k % 16)));
        }
        return events;
    };
    const auto join = [] (std::vector<Midi> a, const std::vector<Midi>& b)
    {
        // Appends without sorting, which is enough when b begins after a has ended. Lists that
        // overlap in time go through byTime afterwards.
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    const auto byTime = [] (std::vector<Midi> events)
    {
        // The sort is stable, so that events on the same sample keep the order in which they were
        // listed.
        std::stable_sort (events.begin(), events.end(), [] (const Midi& a, const Midi& b) { return a.time < b.time; });
        return events;
    };
    const auto lfosToPitchAndCutoff = [] (Synth& synth, int trigger, int mono)
    {
        // LFO1 moves VCO1's pitch and LFO2 moves VCF1's cutoff, so both can be heard. trigger goes
        // to both of them, mono to LFO2 alone.
        auto& engine = synth.getEngine();
        engine.setLfo (0, 0, 9.0f, 30.0f, 0, 1.0, trigger, 0);
        engine.setLfo (1, 1, 3.0f, 200.0f, 0, 1.0, trigger, mono);
        engine.setLfoDepth (0, 0.7f);
        engine.setLfoDepth (1, 0.9f);
        synth.setModulationConnection ((int)ModSourceId::lfo1, (int)ModTargetId::vco1Tune, 0.2, true);
        synth.setModulationConnection ((int)ModSourceId::lfo2, (int)ModTargetId::vcf1Freq, 0.5, true);
    };
    // Most cases use the voices, leave them alone and then play again. roundOfNotes (200, 900,
    // 600, 16), for example, releases its last note at 14300, and the next round starts at 40000.
    // That leaves 25700 samples, about 584 chunks of 44, for the releases and the idling.
    const Case cases[] = {
        {"a note one chunk in", nullptr, join ({on (50, 60), off (3000, 60)}, roundOfNotes (9000, 300, 200, 17)),
         20000},
        {"notes after several idle chunks", nullptr, roundOfNotes (400, 700, 300, 20), 30000},
        {"notes after a long idle stretch", nullptr, roundOfNotes (90000, 500, 400, 18), 110000},
        {"LFO2 free per voice", [&] (Synth& synth) { lfosToPitchAndCutoff (synth, 0, 0); },
         join (roundOfNotes (200, 900, 600, 16), roundOfNotes (40000, 450, 300, 18)), 52000},
        {"LFO2 in mono", [&] (Synth& synth) { lfosToPitchAndCutoff (synth, 0, 1); },
         join (roundOfNotes (200, 900, 600, 16), roundOfNotes (40000, 450, 300, 18)), 52000},
        {"LFOs restarted by the keys", [&] (Synth& synth) { lfosToPitchAndCutoff (synth, 1, 1); },
         join (roundOfNotes (200, 900, 600, 16), roundOfNotes (40000, 450, 300, 18)), 52000},
        {"envelopes of other shapes, EG3 heard",
         [] (Synth& synth)
         {
             synth.setEnvelope (0, 1.0, 40.0, 0.3, 30.0);
             synth.setEnvelope (1, 60.0, 300.0, 0.0, 800.0);
             synth.setEnvelope (2, 3.0, 20.0, 1.0, 90.0);
             for (int e = 0; e < 3; ++e)
                 synth.getEngine().configureEnvelope (e, -1, 1, 1, 1, 1.4f, 0.1f, 0.2f, 0.001f);
             // Through this route EG3 reaches the output, where a difference in it can show in the
             // samples.
             synth.setModulationConnection ((int)ModSourceId::eg3, (int)ModTargetId::vcf1Freq, 0.6, true);
         },
         join (roundOfNotes (1000, 1300, 900, 16), roundOfNotes (60000, 200, 150, 20)), 80000},
        {"glide on every note", [] (Synth& synth) { synth.getEngine().setGlide (120.0f, 2, 0); },
         join (roundOfNotes (300, 800, 600, 17), roundOfNotes (50000, 350, 300, 18)), 62000},
        {"poly pressure into VCF1",
         [] (Synth& synth)
         { synth.setModulationConnection ((int)ModSourceId::aftertouch, (int)ModTargetId::vcf1Freq, 0.7, true); },
         byTime (
             join (join (roundOfNotes (500, 900, 800, 16), {pressure (2000, 52, 90), pressure (9000, 61, 40)}),
                   join (roundOfNotes (60000, 400, 350, 18), {pressure (61000, 43, 127), pressure (64000, 49, 10)}))),
         72000},
        {"VCF2 following VCF1, EG2 on VCF1's cutoff",
         [] (Synth& synth)
         {
             synth.setFilterFollow (true);
             synth.setFilter (1, 2, 700.0, 0.3, 0.0, 0.0, 0.0);
             synth.setModulationConnection ((int)ModSourceId::eg2, (int)ModTargetId::vcf1Freq, 0.8, true);
         },
         join (roundOfNotes (700, 1100, 900, 16), roundOfNotes (45000, 300, 250, 18)), 56000},
        {"release tails that end, then notes",
         [] (Synth& synth)
         {
             // The first round releases its last note at 15600 and the second starts at 150000,
             // about three seconds later, so that the long tails can end in between.
             synth.setEnvelope (0, 2.0, 100.0, 0.9, 1500.0);
             synth.getEngine().setEnvelope (0, -1, 2.0f, 100.0f, 0.9f, 1500.0f, 0);
         },
         join (roundOfNotes (100, 2000, 1500, 8), roundOfNotes (150000, 700, 500, 18)), 170000},
    };
    for (const auto& c : cases)
    {
        // Each from the state a fresh process has.
        const auto renderSkipping = [&] (bool on)
        {
            FreshProcess::restartDspState();
            EngineVoice::restartVoiceSpread();
            auto h = std::make_unique<Harness>();
            // A case with nullptr has an empty function, and calling that would throw.
            if (c.patch)
                c.patch (*h->synth);
            // Comes after the patch and before the first block, so that both renderings run from
            // the same settings and differ in the skipping alone.
            h->synth->setSkippingUnheard (on);
            h->render (c.events, c.total);
            return h;
        };
        const auto skipping = renderSkipping (true);
        const auto reference = renderSkipping (false);
        EXPECT_GT (reference->rms (0, c.total), 1.0e-3) << c.name;
        EXPECT_TRUE (
            std::memcmp (skipping->left.data(), reference->left.data(), sizeof (double) * (size_t)c.total) == 0 &&
            std::memcmp (skipping->right.data(), reference->right.data(), sizeof (double) * (size_t)c.total) == 0)
            << c.name;
        // Equal samples do not prove equal states. An envelope or LFO in a voice that is silent at
        // the end could be off and be heard only in a later note, so the voices are compared one
        // by one as well.
        for (int v = 0; v < Synth::numVoices; ++v)
        {
            const auto& a = skipping->synth->getEngine().getImpl().getVoice (v);
            const auto& b = reference->synth->getEngine().getImpl().getVoice (v);
            for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
            {
                // Copied into variables so that the bits of the two levels can be compared, as
                // strictly as the samples are.
                const double la = a.getEnvelope (e).getLevel(), lb = b.getEnvelope (e).getLevel();
                EXPECT_EQ (a.getEnvelope (e).getState(), b.getEnvelope (e).getState()) << c.name << ", voice " << v;
                EXPECT_EQ (std::memcmp (&la, &lb, sizeof la), 0) << c.name << ", voice " << v;
            }
            for (int l = 0; l < EngineVoice::numLfos; ++l)
            {
                float pa = 0.0f, va = 0.0f, pb = 0.0f, vb = 0.0f;
                int32_t ha = 0, sa = 0, hb = 0, sb = 0;
                a.getLfoState (l, pa, va, ha, sa);
                b.getLfoState (l, pb, vb, hb, sb);
                EXPECT_TRUE (pa == pb && va == vb && ha == hb && sa == sb) << c.name << ", voice " << v;
            }
        }
    }
}

TEST (Synth, ModulationAmountsReachTheirSlot)
{
    Synth synth;
    synth.prepare (rate);
    const int lfo1 = (int)ModSourceId::lfo1, vco1Tune = (int)ModTargetId::vco1Tune;
    synth.setModulationConnection (lfo1, vco1Tune, 0.25, true);
    synth.setModulationConnection (lfo1, vco1Tune, 0.25, true); // twice changes nothing
    synth.setModulationAmount (lfo1, vco1Tune, -0.5);
    const int32_t key = 25 + Synth::matrixRouteSlot;
    for (int v : {0, 15})
    {
        const auto* routes = synth.getOscillator (0, v).getRoutes (VoiceOscillator::pitchInput);
        ASSERT_NE (routes, nullptr);
        // Exactly one slot may carry the key; a second one would mean that the repeated connection
        // was added beside the first. The amount has to be the one set last, scaled by 48: -0.5
        // gives -24.
        int found = 0;
        for (const auto& slot : *routes)
            if (slot.key == key)
            {
                ++found;
                EXPECT_FLOAT_EQ (slot.amount, -0.5f * 48.0f);
            }
        EXPECT_EQ (found, 1) << v;
    }
    EXPECT_TRUE (synth.isMatrixRouteApplied (lfo1, vco1Tune));
    // The last argument false takes the route out, after which no slot may keep its key. Voice 3
    // was not looked at before, so the check also covers a voice between those two.
    synth.setModulationConnection (lfo1, vco1Tune, 0.0, false);
    for (const auto& slot : *synth.getOscillator (0, 3).getRoutes (VoiceOscillator::pitchInput))
        EXPECT_NE (slot.key, key);
    // "None" on either side is ignored.
    synth.setModulationConnection (0, vco1Tune, 1.0, true);
    synth.setModulationConnection (lfo1, 0, 1.0, true);
    EXPECT_FALSE (synth.isMatrixRouteApplied (0, vco1Tune));
    EXPECT_FALSE (synth.isMatrixRouteApplied (lfo1, 0));
    synth.freeBuffers();
}

TEST (Synth, SettersIgnoreNonFiniteValuesAndClampIndices)
{
    Harness h;
    // Read before the setters run, because the later expectation is relative to it. A NaN or
    // infinite tuning that got through would spoil the frequency itself, and the factor of 4 would
    // no longer hold.
    const float before = h.synth->getOscillator (0, 0).getTargetFrequency();
    h.synth->setMasterTune (NAN);
    h.synth->setOscillatorTune (0, INFINITY);
    h.synth->setOscillatorRange (0, 99); // clamps to range index 5: x4
    EXPECT_FLOAT_EQ (h.synth->getOscillator (0, 0).getTargetFrequency(), before * 4.0f);
    // The indices lie outside their ranges on both sides. The envelope values sent to index 9
    // still have to be stored, as the 2.0 read back shows, and the short rendering at the end
    // checks that the synth still gives finite samples.
    h.synth->setRoutingSwitch (-3, true);
    h.synth->setFilter (7, 12, 800.0, 0.5, 0.0, 0.0, 0.0);
    h.synth->setEnvelope (9, 1.0, 2.0, 0.5, 3.0);
    EXPECT_FLOAT_EQ (h.synth->getEnvelopeSetting (3, 2, 1), 2.0f);
    h.render ({on (0, 60)}, 4410);
    EXPECT_TRUE (std::isfinite (h.rms (0, 4410)));
}

TEST (Synth, MonoOutputIsTheAverageOfTheStereoPair)
{
    auto renderWith = [] (bool mono)
    {
        return inChild (
            [mono]
            {
                platform::srand (9);
                Harness h;
                h.render (
                    {on (0, 60)}, 4410, [] { return 256; }, mono);
                // In mono the right half is the zeros that render filled in. It is sent back all
                // the same, so that both renderings have 8820 values.
                std::vector<double> both (h.left);
                both.insert (both.end(), h.right.begin(), h.right.end());
                return both;
            },
            8820);
    };
    const auto stereo = renderWith (false);
    const auto mono = renderWith (true);
    ASSERT_EQ (mono.size(), 8820u);
    double energy = 0.0;
    // The right channel starts 4410 values in. A stereo pair of 0.3 and 0.1, for example, has to
    // give 0.2 in mono. The energy is summed alongside because silence would pass the comparison
    // too.
    for (size_t i = 0; i < 4410; ++i)
    {
        ASSERT_NEAR (mono[i], 0.5 * (stereo[i] + stereo[i + 4410]), 1e-9) << i;
        energy += mono[i] * mono[i];
    }
    EXPECT_GT (energy, 0.1);
}

// A held chord, then `requests` reset requests raised between two blocks,
// and the next block, with a new note at noteAt when that is not negative;
// in a fresh process. Returns the two blocks (left then right each) and the
// voices sounding after the second.
constexpr long resetBlock = 4400;
std::vector<double> renderAroundReset (int requests, long noteAt = -1)
{
    return inChild (
        [requests, noteAt]
        {
            platform::srand (5);
            Harness h;
            std::vector<double> out;
            // render overwrites left and right, so each block is copied out before the next call.
            // The result is left and right of block 0, left and right of block 1 and the voice
            // count, 4 * 4400 + 1 = 17601 values.
            const auto keep = [&h, &out]
            {
                out.insert (out.end(), h.left.begin(), h.left.end());
                out.insert (out.end(), h.right.begin(), h.right.end());
            };
            h.render ({on (0, 60), on (0, 64), on (0, 67)}, resetBlock);
            keep();
            // Nothing is rendered between the requests, so they are all waiting together when the
            // next block begins.
            for (int i = 0; i < requests; ++i)
                h.synth->requestVoiceReset();
            h.render (noteAt >= 0 ? std::vector<Midi>{on (noteAt, 72)} : std::vector<Midi>{}, resetBlock);
            keep();
            // The pipe carries doubles only, so the count travels as one more value at the end.
            out.push_back (h.soundingVoices());
            return out;
        },
        (size_t)(4 * resetBlock + 1));
}

double peakOf (const std::vector<double>& out, int block, long from)
{
    double peak = 0.0;
    // The right side of block 1, for example, starts at (2 * 1 + 1) * 4400 = 13200. from is
    // skipped on both sides alike.
    for (int side = 0; side < 2; ++side)
        for (long i = from; i < resetBlock; ++i)
            peak = std::max (peak, std::abs (out[(size_t)((2 * block + side) * resetBlock + i)]));
    return peak;
}

// Nothing sounds: what is left is the output DC blocker letting go of the
// level it last saw, a decay of one sign that never grows.
bool onlyDecaysFrom (const std::vector<double>& out, int block, long from)
{
    for (int side = 0; side < 2; ++side)
    {
        const double* y = out.data() + (size_t)((2 * block + side) * resetBlock);
        // Starts one past from because each sample is held against the one before it. A negative
        // product is a change of sign. Exact zeros pass, so complete silence counts as a decay
        // too.
        for (long i = from + 1; i < resetBlock; ++i)
            if (std::abs (y[i]) > std::abs (y[i - 1]) || y[i] * y[i - 1] < 0.0)
                return false;
    }
    return true;
}

TEST (Synth, AResetRequestSilencesHeldNotesFromTheNextChunk)
{
    const auto held = renderAroundReset (0);
    const auto once = renderAroundReset (1);
    ASSERT_EQ (held.size(), (size_t)(4 * resetBlock + 1));
    ASSERT_EQ (once.size(), held.size());

    // Without a request the chord goes on.
    EXPECT_GT (peakOf (held, 1, 0), 0.05);
    EXPECT_FALSE (onlyDecaysFrom (held, 1, SynthEngine::blockSize));
    EXPECT_EQ (held.back(), 3.0);

    // The chunk rendered ahead before the request still plays; from the next
    // chunk on nothing sounds.
    EXPECT_GT (peakOf (once, 0, 0), 0.05);
    EXPECT_EQ (once.back(), 0.0);
    EXPECT_TRUE (onlyDecaysFrom (once, 1, SynthEngine::blockSize));
    // A very slow decay from a high level would pass the check above, so what is left also has to
    // stay below a tenth of the chord's own peak.
    EXPECT_LT (peakOf (once, 1, SynthEngine::blockSize), 0.1 * peakOf (once, 0, 0));
}

TEST (Synth, ASecondResetRequestBeforeTheBlockChangesNothing)
{
    // The new note falls in the chunk after the one that resets: a request
    // counted twice would reset that chunk too and lose the note.
    const auto once = renderAroundReset (1, SynthEngine::blockSize);
    const auto twice = renderAroundReset (2, SynthEngine::blockSize);
    ASSERT_EQ (once.size(), (size_t)(4 * resetBlock + 1));
    EXPECT_EQ (twice, once); // bit for bit
    // The new note belongs to the second chunk, and the peak is taken from the third one on. The
    // count of 1 after it is the new note alone, with the chord's three voices gone.
    EXPECT_GT (peakOf (twice, 1, 2 * SynthEngine::blockSize), 0.05);
    EXPECT_EQ (twice.back(), 1.0);
}

// The step display through the engine: a held key, a five-step pattern at 12
// steps a second, stopped once steps 0, 1 and 2 have started (the counter is
// at 3); then one change, and the steps shown one and two steps later.
TEST (Synth, ArpStepShowsTheStepStartedLastAndRestartsWithThePattern)
{
    constexpr double stepsPerSecond = 12.0;
    // At 44100 Hz and 12 steps a second this is 3675 samples.
    const long stepSamples = (long)(rate / stepsPerSecond);
    const auto allSteps = [] (SynthEngine& e, int lastStep) { e.setArpSteps (lastStep, 2, 2, 2, 2, 2); };
    struct Case
    {
        const char* what;
        std::function<void (SynthEngine&)> change;
        int shownAtOnce, shownOneStepLater, shownTwoStepsLater;
    };
    // A last step of 1 or 2 lies below step 3, the next one due, so the pattern starts over: 0 is
    // shown at once, then step 0 starts and step 1 follows. A last step of 3 still lets step 3
    // play and goes back to 0 after it. Switching off leaves 2 on show until the engine renders
    // again.
    const Case cases[] = {
        {"running on", [] (SynthEngine&) {}, 2, 3, 4},
        {"arpeggiator switched off", [] (SynthEngine& e) { e.setArpeggiator (0, 0, 0, stepsPerSecond, 0, 0.0); }, 2, 0,
         0},
        {"last step lowered below the counter", [&] (SynthEngine& e) { allSteps (e, 1); }, 0, 0, 1},
        {"last step lowered to the counter", [&] (SynthEngine& e) { allSteps (e, 2); }, 0, 0, 1},
        {"last step lowered above the counter", [&] (SynthEngine& e) { allSteps (e, 3); }, 2, 3, 0},
    };

    for (const auto& c : cases)
    {
        Harness h;
        auto& engine = h.synth->getEngine();
        allSteps (engine, 4);
        engine.setArpeggiator (1, 0, 0, stepsPerSecond, 0, 0.0);
        h.render ({}, SynthEngine::blockSize);
        EXPECT_EQ (engine.getArpStep(), 0) << c.what;
        h.render ({on (0, 60)}, SynthEngine::blockSize);
        // Rendering one engine block at a time notices step 2 within a block of its start. The
        // limit of four steps, 14700 samples, ends the loop if the step never comes, and the
        // assertion after it then fails.
        for (long t = 0; t < 4 * stepSamples && engine.getArpStep() != 2; t += SynthEngine::blockSize)
            h.render ({}, SynthEngine::blockSize);
        ASSERT_EQ (engine.getArpStep(), 2) << c.what;

        c.change (engine);
        EXPECT_EQ (engine.getArpStep(), c.shownAtOnce) << c.what;
        // Half a step past the next step's start, then one step on: clear of
        // the chunk grid either way.
        h.render ({}, stepSamples + stepSamples / 2);
        EXPECT_EQ (engine.getArpStep(), c.shownOneStepLater) << c.what;
        // The rendering before this one took 3675 + 1837 = 5512 samples and ended about halfway
        // through a step. One whole step more keeps the same distance from the step edges.
        h.render ({}, stepSamples);
        EXPECT_EQ (engine.getArpStep(), c.shownTwoStepsLater) << c.what;
    }
}

TEST (Synth, RenderingAndRateChangesDoNotAllocate)
{
    Harness h;
    h.render ({on (0, 60), on (0, 64)}, 1000);
    std::vector<double> l (1024), r (1024);
    const uint8_t noteOn[3] = {0x90, 67, 90}, bend[3] = {0xE0, 0x10, 0x30};
    // Opened only after the Harness, its first rendering and the two buffers, which may allocate.
    // From here on the synth is called directly, because the Harness's own render fills vectors
    // that may have to grow.
    AllocationCounter counter;
    h.synth->handleMidiMessage (noteOn, 3);
    h.synth->handleMidiMessage (bend, 5);
    h.synth->renderBlock (l.data(), r.data(), true, 1024);
    // The rates are two and four times 44100, and the band limit is Nyquist at 44100, as an
    // oversampling owner would set them. The blocks around the changes also cover a null right
    // channel, an odd length and a stopped transport.
    h.synth->setSampleRate (88200.0);
    h.synth->setBandLimit (22050.0);
    h.synth->renderBlock (l.data(), nullptr, true, 333);
    h.synth->setSampleRate (176400.0);
    h.synth->renderBlock (l.data(), r.data(), false, 1024);
    EXPECT_EQ (counter.getCount(), 0);
}
} // namespace
