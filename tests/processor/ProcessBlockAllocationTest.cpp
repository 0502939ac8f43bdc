#include "ProcessorTestSupport.h"
#include "engine/SynthEngineImpl.h"
#include "support/AllocationCounter.h"

#include <thread>

using namespace ProcessorTestSupport;

using ProcessBlockAllocationTest = ProcessorTest;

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
