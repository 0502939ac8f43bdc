#include "dsp/core/CpuFeatures.h"
#include "dsp/core/DSPHost.h"
#include "dsp/stk/Lexicon.h"
#include "platform/WinRandom.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <vector>

// A silent plate is moved on through silence without ticking. Whatever the
// stretch, every line, modulator and the shared random generator must end
// where ticking zeros leaves them, and a signal after it must come out the
// same to the bit.
namespace
{
using Path = stk::ModulatedGlideLanes::Path;

constexpr double rate = 88200.0;

// What a stretch of silence leaves behind, as bits.
struct Trace
{
    std::vector<double> values;
    std::vector<size_t> indices;
    // M1's time and step around the stretch.
    double modulatorTimeBefore = 0.0, modulatorTimeAfter = 0.0, modulatorRate = 0.0;

    void add (double v) { values.push_back (v); }
};

enum class Before
{
    unprepared, // no glides at all
    fresh,      // just prepared: every glide rising from 0
    settled,    // the glides landed, the modulators running
    newRoom,    // the unmodulated lines gliding to a new size's lengths
    newCut      // the input band's corner smoothers moving
};

struct SkipCase
{
    const char* name;
    Before before;
    int length;
};

const SkipCase skipCases[] = {
    {"a block, unprepared", Before::unprepared, 1024},
    {"one sample, fresh", Before::fresh, 1},
    {"two samples, fresh", Before::fresh, 2},
    {"43, settled", Before::settled, 43},
    {"44, settled", Before::settled, 44},
    {"a block, settled", Before::settled, 1024},
    {"an odd length, settled", Before::settled, 1023},
    {"an odd length, fresh", Before::fresh, 257},
    {"a block, new room", Before::newRoom, 1024},
    {"a long stretch, new room", Before::newRoom, 30001},
    {"a block, new cut", Before::newCut, 1024},
    // Longer than M1's cycle (rate / 2.1 Hz): its time passes the table's end.
    {"across a modulator's cycle", Before::settled, 45000},
};

// Sets a reverb up, silences it in the given way, moves it on through a
// stretch of silence (skipped, or ticked when path is null) and plays a
// burst after it.
Trace run (const SkipCase& c, const Path* path)
{
    juce::ScopedNoDenormals noDenormals;
    platform::srand (5);
    DSPHost host;
    host.setSampleRate (rate);
    stk::Lexicon reverb (&host);
    if (c.before != Before::unprepared)
        reverb.prepare ({rate, 512, 2});
    reverb.setEffectMix (0.7);
    reverb.setDecay (0.6);

    if (c.before != Before::fresh && c.before != Before::unprepared)
        for (int i = 0; i < 30000; ++i)
            reverb.tick (0.0, 0.0);
    if (c.before == Before::newRoom)
    {
        reverb.setSize (1.3);
        reverb.updateDelays (rate);
    }
    else if (c.before == Before::newCut)
        reverb.setLowCut (400.0);

    Trace t;
    EXPECT_TRUE (reverb.isSilent());
    t.modulatorTimeBefore = reverb.getModulator (0).getTime();
    t.modulatorRate = reverb.getModulator (0).getRate();
    if (path != nullptr)
        reverb.skipSilence (c.length, *path);
    else
        for (int i = 0; i < c.length; ++i)
            reverb.tick (0.0, 0.0);
    t.modulatorTimeAfter = reverb.getModulator (0).getTime();

    for (int i = 0; i < stk::Lexicon::numLines; ++i)
    {
        const auto& line = reverb.getLine (i);
        t.indices.push_back (line.getWriteIndex());
        t.indices.push_back (line.getReadIndex());
        for (const double v : {line.getReadFraction(), line.getDelay(), line.getTargetDelay(),
                               line.getSmoother().getCurrent(), line.lastOut()})
            t.add (v);
    }
    for (int m = 0; m < 4; ++m)
    {
        const auto cursor = reverb.getModulator (m).getCursor();
        t.indices.push_back (cursor.index);
        for (const double v : {cursor.time, cursor.rate, cursor.alpha, reverb.getModulator (m).lastOut()})
            t.add (v);
    }
    t.add (reverb.lastOut (0));
    t.add (reverb.lastOut (1));
    t.indices.push_back (static_cast<size_t> (platform::rand()));

    // A burst, then its tail, through the lines where the stretch left them.
    for (int i = 0; i < 6000; ++i)
    {
        const double x = i < 2000 ? 0.5 * std::sin (0.05 * i) : 0.0;
        t.add (reverb.tick (x, -x));
        t.add (reverb.lastOut (1));
    }
    return t;
}
} // namespace

TEST (LexiconSkipSilence, LeavesEveryLineAndModulatorAsTickedSilence)
{
    std::vector<Path> paths{Path::baseline};
    if (CpuFeatures::hasAvx2())
        paths.push_back (Path::avx2);

    for (const auto& c : skipCases)
    {
        const Trace ticked = run (c, nullptr);
        if (c.length >= 45000)
        {
            // Short of where it would be without a wrap by a table's length.
            const double unwrapped = ticked.modulatorTimeBefore + c.length * ticked.modulatorRate;
            ASSERT_NEAR (unwrapped - ticked.modulatorTimeAfter, 2048.0, 1.0) << c.name;
        }
        double loudest = 0.0;
        for (const double v : ticked.values)
            loudest = std::max (loudest, std::abs (v));
        ASSERT_GT (loudest, 0.01) << c.name; // the burst is heard

        for (const Path path : paths)
        {
            const Trace skipped = run (c, &path);
            const char* pathName = path == Path::baseline ? "baseline" : "avx2";
            ASSERT_EQ (skipped.indices, ticked.indices) << c.name << ", " << pathName;
            ASSERT_EQ (skipped.values.size(), ticked.values.size());
            for (size_t i = 0; i < ticked.values.size(); ++i)
                ASSERT_EQ (std::memcmp (&skipped.values[i], &ticked.values[i], sizeof (double)), 0)
                    << c.name << ", " << pathName << ", value " << i << ": " << skipped.values[i] << " vs "
                    << ticked.values[i];
        }
    }
}
