#include "ProcessorTestSupport.h"
#include "engine/SynthEngineImpl.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <iterator>
#include <thread>
#include <vector>

using namespace ProcessorTestSupport;

using ProcessBlockAllocationTest = ProcessorTest;

namespace
{
// A crowded block: every key down and up again on two channels, both pedals,
// controllers, bend and pressure all over it, an all-notes-off near the end
// and a system exclusive the processor skips. Far more than sixteen voices'
// worth, so voices are stolen and the event lists run full.
juce::MidiBuffer denseMidi (int blockLength)
{
    juce::MidiBuffer midi;
    const auto at = [blockLength] (int i) { return (i * 7) % blockLength; };
    for (int note = 0; note < 128; ++note)
    {
        const int channel = 1 + note % 2;
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + note % 127)), at (note));
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, note), at (note + 3));
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, (note * 128) % 16384), at (note + 5));
        midi.addEvent (juce::MidiMessage::aftertouchChange (channel, note, 100), at (note + 6));
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel, note), at (note + 9));
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, note % 3 == 0 ? 127 : 0), at (note + 11));
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 11, 127 - note), at (note + 13));
        midi.addEvent (juce::MidiMessage::noteOff (channel, note), at (note + 17));
    }
    const juce::uint8 sysex[] = {0x7e, 0x7f, 0x09, 0x01};
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int)sizeof (sysex)), blockLength / 2);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), std::max (0, blockLength - 2));
    return midi;
}

// What a busy session sends: dense MIDI, block sizes changing from block to
// block up to the prepared maximum (and past it, in pieces), the plate on,
// every route connected, and the factor switched by automation and the menu.
void playsABusySessionWithoutAllocating (int channels)
{
    constexpr int prepared = 512;
    PluginProcessor p;
    if (channels == 1)
    {
        auto layout = p.getBusesLayout();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        ASSERT_TRUE (p.setBusesLayout (layout));
    }
    makeEverythingNonDefault (p);
    setParameter (p, idOf (FixedParameter::bypass), 0.0f);
    setParameter (p, idOf (FixedParameter::arpOn), 0.0f);
    setParameter (p, idOf (FixedParameter::plate), 100.0f);
    setParameter (p, idOf (FixedParameter::oversampling), 1.0f);
    p.prepareToPlay (48000.0, prepared);

    TestPlayHead head;
    head.bpm = 128.0;
    head.playing = true;
    p.setPlayHead (&head);
    auto* oversampling = p.getValueTreeState().getParameter (idOf (FixedParameter::oversampling));
    auto* arp = p.getValueTreeState().getParameter (idOf (FixedParameter::arpOn));
    auto* bypass = p.getValueTreeState().getParameter (idOf (FixedParameter::bypass));

    // Everything the "host" hands over is built before the audio thread runs.
    constexpr int pieces = 2 * prepared + 37; // larger than prepared: rendered in pieces
    const int blockSizes[] = {prepared, 1, 17, 256, prepared - 1, 64, pieces, 3, 300, prepared};
    std::vector<juce::MidiBuffer> midiFor;
    for (int n : blockSizes)
        midiFor.push_back (denseMidi (n));
    juce::AudioBuffer<double> buffer (channels, pieces);
    juce::AudioBuffer<float> floatBuffer (channels, 3 * prepared + 100);
    juce::MidiBuffer floatMidi = denseMidi (floatBuffer.getNumSamples());

    std::vector<int> factors;
    factors.reserve (64);
    long counted = -1;
    double loudest = 0.0;
    std::thread audio (
        [&]
        {
            AllocationCounter counter; // counts this thread only
            for (int round = 0; round < 4; ++round)
            {
                for (size_t b = 0; b < std::size (blockSizes); ++b)
                {
                    juce::AudioBuffer<double> block (buffer.getArrayOfWritePointers(), channels, blockSizes[b]);
                    p.processBlock (block, midiFor[b]);
                    loudest = std::max (loudest, block.getMagnitude (0, blockSizes[b]));
                }
                p.processBlock (floatBuffer, floatMidi);
                p.processBlockBypassed (buffer, floatMidi); // a host's own bypass: the latency delay
                factors.push_back (p.getProcessingFactor());
                head.bpm = 90.0 + 10.0 * round;
                if (round == 0)
                    oversampling->setValueNotifyingHost (0.0f); // automation: to 1x
                if (round == 1)
                {
                    oversampling->setValueNotifyingHost (1.0f);
                    GlobalSettings::globalOsFactor().store (4.0f); // the menu: to 4x
                    p.needsReprepare.store (true);
                    arp->setValueNotifyingHost (1.0f); // the arpeggiator takes the keys
                }
                if (round == 2)
                {
                    GlobalSettings::globalOsFactor().store (2.0f);
                    p.needsReprepare.store (true);
                    bypass->setValueNotifyingHost (1.0f); // the last round drains the voices
                }
            }
            counted = counter.getCount();
        });
    audio.join();
    p.setPlayHead (nullptr);

    EXPECT_EQ (counted, 0);
    EXPECT_EQ (factors, (std::vector<int>{2, 1, 4, 2}));
    EXPECT_GT (loudest, 0.01) << "the blocks were not rendered";
}
} // namespace

TEST_F (ProcessBlockAllocationTest, ProcessBlockAllocatesNothingUnderDenseMidiAndChangingBlockSizes)
{
    for (const int channels : {2, 1})
    {
        SCOPED_TRACE (channels == 2 ? "stereo" : "mono");
        playsABusySessionWithoutAllocating (channels);
    }
}

TEST_F (ProcessBlockAllocationTest, ProcessBlockAllocatesNothingAcrossFactorChanges)
{
    PluginProcessor p;
    p.setModConnection ("LFO1", "VCO1 Tune", true);
    setParameter (p, idOf (FixedParameter::oversampling), 1.0f);
    p.prepareToPlay (44100.0, 256);
    ASSERT_EQ (p.getProcessingFactor(), 2);

    TestPlayHead head;
    head.bpm = 120.0;
    p.setPlayHead (&head);
    auto* oversampling = p.getValueTreeState().getParameter (idOf (FixedParameter::oversampling));
    auto* amount = p.getValueTreeState().getParameter ("tvr_amt_LFO1__VCO1_Tune");

    // Sized up front, as a host does; the blocks themselves must not allocate.
    juce::AudioBuffer<double> buffer (2, 256);
    juce::AudioBuffer<float> floatBuffer (2, 700); // larger than prepared: pieces
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.9f), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 200);

    std::vector<int> factors;
    factors.reserve (16);
    long counted = -1;
    std::thread audio (
        [&]
        {
            AllocationCounter counter; // counts this thread only
            for (int block = 0; block < 12; ++block)
            {
                p.processBlock (buffer, midi);
                p.processBlock (floatBuffer, midi);
                factors.push_back (p.getProcessingFactor());
                head.bpm = 100.0 + block; // tempo re-sends every block
                p.routesDirty.store (true);
                amount->setValueNotifyingHost ((float)block / 12.0f);
                if (block == 3)
                    oversampling->setValueNotifyingHost (0.0f); // host automation: to 1x
                if (block == 6)
                {
                    GlobalSettings::globalOsFactor().store (4.0f); // the menu: to 4x
                    GlobalSettings::globalForceOsMode().store (1);
                    p.needsReprepare.store (true);
                }
            }
            counted = counter.getCount();
        });
    audio.join();
    p.setPlayHead (nullptr);

    EXPECT_EQ (counted, 0);
    ASSERT_EQ (factors.size(), 12u);
    EXPECT_EQ (factors[3], 2);
    EXPECT_EQ (factors[4], 1);
    EXPECT_EQ (factors[7], 4);

    // The counter does count: the same thread allocating is seen.
    AllocationCounter probeCounter;
    static int* volatile probe = nullptr; // volatile: the allocation may not be elided
    probe = new int (1);
    const long seen = probeCounter.getCount();
    delete probe;
    EXPECT_EQ (seen, 1);
}

// A host at 96 kHz reaches 384 kHz at 4x. prepareToPlay reserves that rate,
// so the noise keeps a second-long segment there (rather than the shortened
// one a rate beyond its buffers gets) and the blocks still allocate nothing.
TEST_F (ProcessBlockAllocationTest, PrepareReservesTheNoiseForTheHostRatesLargestFactor)
{
    PluginProcessor p;
    const auto& noise = p.getSynth().getEngine().getImpl().getNoiseSection();
    const size_t constructed = noise.getGradientBufferCapacity();
    GlobalSettings::globalOsFactor().store (4.0f);
    GlobalSettings::globalForceOsMode().store (1);
    p.prepareToPlay (96000.0, 256);
    ASSERT_EQ (p.getProcessingFactor(), 4);
    EXPECT_GT (noise.getGradientBufferCapacity(), constructed);

    juce::AudioBuffer<double> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
    long counted = -1;
    std::thread audio (
        [&]
        {
            AllocationCounter counter;
            for (int block = 0; block < 8; ++block)
                p.processBlock (buffer, midi);
            counted = counter.getCount();
        });
    audio.join();
    EXPECT_EQ (counted, 0);
    const int32_t block = SynthEngine::blockSize;
    EXPECT_EQ (noise.getSegmentLength(), static_cast<int32_t> (384000 / block) * block);
}
