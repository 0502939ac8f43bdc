#include "ProcessorTestSupport.h"
#include "engine/voice/EngineVoice.h"
#include "support/FreshProcess.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace ProcessorTestSupport;

// A silent block is not rendered through the oversampler and the output
// effect. Every phrase here has gaps long enough for that to happen, and is
// compared bit for bit with the same phrase through the whole chain.
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr int blocksPerSecond = (int)(rate / blockSize);
using P = FixedParameter;

struct Phrase
{
    const char* name;
    std::function<void (PluginProcessor&)> patch;
    // What happens at a block: MIDI into the buffer, or a parameter set as a
    // host's automation would, before the block runs.
    std::function<void (int block, PluginProcessor&, juce::MidiBuffer&)> play;
    int blocks;
};

// Block now's part of a note that starts at a sample of block at and is
// held for length blocks.
void note (juce::MidiBuffer& midi, int now, int at, int length, int key, int offset = 0)
{
    if (now == at)
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8)100), offset);
    if (now == at + length)
        midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
}

void audible (PluginProcessor& p)
{
    setParameter (p, idOf (P::vco1ToF1), 1.0f);
    setParameter (p, idOf (P::vcf1Freq), 3000.0f);
}

// Notes separated by six seconds of silence (the plate's tail takes about
// four to fall to exact zeros): the second starts at the first sample of a
// block after a skipped one, the third inside a block.
constexpr int gap = 6 * blocksPerSecond;
constexpr int lastNote = 45 + 2 * gap;
constexpr int threeNotesBlocks = lastNote + 60;
void threeNotes (int b, juce::MidiBuffer& midi, int keyA = 60, int keyB = 67, int keyC = 64)
{
    note (midi, b, 0, 20, keyA);
    note (midi, b, 20 + gap, 25, keyB);
    note (midi, b, lastNote, 20, keyC, 301);
}

// Poly mode: voice 0 runs its oscillators while idle (for their phases) but
// is not sounding. A run of seventeen notes after each gap reaches it, however
// the voices are handed out.
void polyWithLfosIntoTheOscillators (PluginProcessor& p)
{
    audible (p);
    setParameter (p, idOf (P::playingMode), 1.0f);
    setParameter (p, idOf (P::vco2ToF1), 1.0f);
    setParameter (p, idOf (P::vco2SyncSw), 1.0f);
    setParameter (p, idOf (P::vco2TrigSw), 1.0f);
    setParameter (p, idOf (P::lfo1Rate), 3.0f);
    setParameter (p, idOf (P::lfo2Rate), 0.4f);
    for (const auto& [source, target] : {std::pair{"LFO1", "VCO1 Tune"}, {"LFO2", "VCO1 PWM"}, {"LFO1", "VCO2 Tune"}})
    {
        p.setModConnection (source, target, true);
        setParameter (p, ModAmountParameterId (source, target), 60.0f);
    }
}

void runsOfNotes (int b, juce::MidiBuffer& midi)
{
    for (const int start : {0, 40 + gap, 80 + 2 * gap})
        for (int k = 0; k < 17; ++k)
            note (midi, b, start + 2 * k, 1, 48 + 2 * k, 37 * k);
}
constexpr int runsOfNotesBlocks = 80 + 2 * gap + 60;

const std::vector<Phrase>& phrases()
{
    static const std::vector<Phrase> table{
        {"LfosNoiseAndEveryRoute", [] (PluginProcessor& p) { makeEveryRouteSound (p); },
         [] (int b, PluginProcessor&, juce::MidiBuffer& m) { threeNotes (b, m); }, threeNotesBlocks},
        {"LongRelease",
         [] (PluginProcessor& p)
         {
             audible (p);
             setParameter (p, idOf (P::eg1Release), 900.0f); // ms
         },
         [] (int b, PluginProcessor&, juce::MidiBuffer& m) { threeNotes (b, m); }, threeNotesBlocks},
        {"GlideAcrossTheSilence",
         [] (PluginProcessor& p)
         {
             audible (p);
             setParameter (p, idOf (P::glideType), 2.0f);
             setParameter (p, idOf (P::glideTime), 400.0f);
         },
         [] (int b, PluginProcessor&, juce::MidiBuffer& m) { threeNotes (b, m, 48, 72, 55); }, threeNotesBlocks},
        {"AutomationDuringTheSilence", [] (PluginProcessor& p) { makeEveryRouteSound (p); },
         [] (int b, PluginProcessor& p, juce::MidiBuffer& m)
         {
             threeNotes (b, m);
             // Once the first gap is being skipped, and one block before the
             // second note.
             if (b == 20 + gap - blocksPerSecond)
             {
                 setParameter (p, idOf (P::vcf1Freq), 800.0f);
                 setParameter (p, idOf (P::vcaOut), -6.0f);
                 setParameter (p, idOf (P::lfo1Rate), 2.5f);
             }
             if (b == 19 + gap)
             {
                 setParameter (p, idOf (P::noiseLevel), -10.0f);
                 setParameter (p, idOf (P::plate), 60.0f);
             }
         },
         threeNotesBlocks},
        {"PolyChords",
         [] (PluginProcessor& p)
         {
             audible (p);
             setParameter (p, idOf (P::playingMode), 1.0f);
         },
         [] (int b, PluginProcessor&, juce::MidiBuffer& m)
         {
             threeNotes (b, m);
             threeNotes (b, m, 64, 71, 67);
         },
         threeNotesBlocks},
        {"Arpeggiator",
         [] (PluginProcessor& p)
         {
             audible (p);
             setParameter (p, idOf (P::arpOn), 1.0f);
         },
         [] (int b, PluginProcessor&, juce::MidiBuffer& m)
         {
             threeNotes (b, m);
             note (m, b, 0, 20, 64);
         },
         threeNotesBlocks},
        {"PolyLfosIntoTheOscillatorsWithSync", polyWithLfosIntoTheOscillators,
         [] (int b, PluginProcessor&, juce::MidiBuffer& m) { runsOfNotes (b, m); }, runsOfNotesBlocks},
    };
    return table;
}

struct Render
{
    std::vector<double> samples; // channel after channel, block after block
    int64_t skipped = 0;
};

Render render (const Phrase& phrase, int factor, bool skipping)
{
    // Both renders start from the state a fresh process has.
    GlobalSettings::readOncePerProcess();
    FreshProcess::restartDspState();
    EngineVoice::restartVoiceSpread();
    GlobalSettings::globalOsFactor().store (factor == 4 ? 4.0f : 2.0f);
    GlobalSettings::globalForceOsMode().store (factor == 1 ? 2 : 1);

    auto p = std::make_unique<PluginProcessor>();
    p->setSilenceSkipping (skipping);
    phrase.patch (*p);
    p->prepareToPlay (rate, blockSize);
    EXPECT_EQ (p->getProcessingFactor(), factor);

    Render out;
    juce::AudioBuffer<double> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < phrase.blocks; ++b)
    {
        midi.clear();
        phrase.play (b, *p, midi);
        buffer.clear();
        p->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.samples.insert (out.samples.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    out.skipped = p->getSilentBlocksSkipped();
    return out;
}

double peakAfter (const std::vector<double>& x, size_t from)
{
    double peak = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

// One case per phrase and factor, so ctest runs them side by side.
class SilenceSkipTest : public ProcessorTest, public testing::WithParamInterface<std::tuple<size_t, int>>
{
};
} // namespace

TEST_P (SilenceSkipTest, PhraseWithSilentGapsMatchesTheWholeChainBitForBit)
{
    const auto& phrase = phrases()[std::get<0> (GetParam())];
    const int factor = std::get<1> (GetParam());
    const auto skipped = render (phrase, factor, true);
    const auto reference = render (phrase, factor, false);

    // The gaps were skipped (else nothing here is tested), and the notes
    // after them sound.
    EXPECT_GT (skipped.skipped, blocksPerSecond);
    EXPECT_EQ (reference.skipped, 0);
    EXPECT_GT (peakAfter (reference.samples, (size_t)lastNote * blockSize * 2), 1.0e-3);

    ASSERT_EQ (skipped.samples.size(), reference.samples.size());
    const auto mismatch = std::mismatch (skipped.samples.begin(), skipped.samples.end(), reference.samples.begin(),
                                         [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; });
    EXPECT_TRUE (mismatch.first == skipped.samples.end())
        << "first difference at value " << (mismatch.first - skipped.samples.begin()) << ": " << *mismatch.first
        << " against " << *mismatch.second;
}

INSTANTIATE_TEST_SUITE_P (Phrases, SilenceSkipTest,
                          testing::Combine (testing::Range<size_t> (0, phrases().size()), testing::Values (1, 2, 4)),
                          [] (const testing::TestParamInfo<std::tuple<size_t, int>>& info)
                          {
                              return std::string (phrases()[std::get<0> (info.param)].name) + "At" +
                                     std::to_string (std::get<1> (info.param)) + "x";
                          });
