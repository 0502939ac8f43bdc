#include "ProcessorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ProcessorTestSupport;

using ProcessBlockWarningTest = ProcessorTest;

namespace
{
// Factor 1 by the host parameter; 2 and 4 by the parameter and the menu.
void selectFactor (PluginProcessor& p, int factor)
{
    setParameter (p, idOf (FixedParameter::oversampling), factor == 1 ? 0.0f : 1.0f);
    GlobalSettings::globalOsFactor().store (factor == 1 ? 2.0f : (float)factor);
}
} // namespace

// The plate's delay lines clamp (and warn) when a length does not fit; on the
// audio thread that warning may only be counted. Every rate the processor
// meets, at every factor, switched both by a preparation and between blocks,
// must play with the plate fully on and raise none, and nothing may reach
// stderr, prepare included.
TEST_F (ProcessBlockWarningTest, ThePlateWarnsOfNothingAtAnyRateBlockSizeOrFactor)
{
    const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0};
    const int blockSizes[] = {32, 480, 2048};
    const int factors[] = {1, 2, 4};

    for (const double rate : rates)
    {
        PluginProcessor p;
        setParameter (p, idOf (FixedParameter::plate), 100.0f);
        TestPlayHead head;
        head.bpm = 120.0;
        p.setPlayHead (&head);

        for (const int blockSize : blockSizes)
            for (const int preparedFactor : factors)
            {
                const auto where = "rate " + std::to_string (rate) + ", block " + std::to_string (blockSize) +
                                   ", factor " + std::to_string (preparedFactor);
                SCOPED_TRACE (where);
                testing::internal::CaptureStderr();

                selectFactor (p, preparedFactor);
                p.prepareToPlay (rate, blockSize);
                // Then the other factors, reached between blocks as the menu does.
                const std::vector<int> sequence{preparedFactor, 4, 1, 2};
                std::vector<int> factorsPlayed;
                for (size_t i = 0; i < sequence.size(); ++i)
                {
                    const int factor = sequence[i];
                    if (i > 0)
                    {
                        selectFactor (p, factor);
                        p.needsReprepare.store (true);
                    }
                    // Long enough for the output to fade out before the change
                    // and for every line to glide to within e^-12 of its new
                    // length: a step of 0.001 x processing rate / 44.1 kHz a tick.
                    const int fadeBlocks = (int)std::ceil (BlockPath::rateSwitchFadeSeconds * rate / blockSize);
                    const double ticks = 12.0 / (0.001 * rate * factor / 44100.0);
                    const int blocks = fadeBlocks + std::max (2, (int)std::ceil (ticks / factor / blockSize));
                    juce::AudioBuffer<double> buffer (2, blockSize);
                    juce::MidiBuffer midi;
                    for (int b = 0; b < blocks; ++b)
                    {
                        midi.clear();
                        if (b == 0)
                            midi.addEvent (juce::MidiMessage::noteOn (1, 57 + factor, 0.9f), 0);
                        p.processBlock (buffer, midi);
                    }
                    factorsPlayed.push_back (p.getProcessingFactor());
                    EXPECT_EQ (p.getPlateUnit().getEffectSection()->getPlateAmount(), 100.0f);
                    EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.0) << "silent at factor " << factor;
                }

                EXPECT_EQ (p.getPlateUnit().getPendingEffectWarnings(), 0u);
                EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
                EXPECT_EQ (factorsPlayed, sequence);
            }
        p.setPlayHead (nullptr);
    }
}
