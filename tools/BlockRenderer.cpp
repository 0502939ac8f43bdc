/*
 * Runs a plug-in on silent input with MIDI and copies what it produces into a caller's buffer.
 * Construction picks the precision and prepares the instance, process renders one block at a time
 * through a reusable work buffer, and destruction releases the instance. The instance is held by
 * reference, so it must outlive the renderer.
 */
#include "tools/BlockRenderer.h"

#include "tools/LatencyWait.h"

#include <algorithm>

BlockRenderer::BlockRenderer (juce::AudioPluginInstance& plugin, double sampleRate, int maxBlock,
                              bool wantDoublePrecision)
    : instance (plugin), rate (sampleRate), blockSize (maxBlock),
      doublePrecision (wantDoublePrecision && plugin.supportsDoublePrecisionProcessing()),
      numOutputs (plugin.getTotalNumOutputChannels())
{
    // The precision has to be set before prepareToPlay, which readies the plug-in for it.
    instance.setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                     : juce::AudioProcessor::singlePrecision);
    instance.prepareToPlay (sampleRate, blockSize);

    // The process buffer carries every input and output channel.
    const int channels = std::max (instance.getTotalNumInputChannels(), numOutputs);
    floatBlock.setSize (channels, blockSize);
    // In single precision the double buffer stays empty; the float buffer is sized in both modes
    // because process takes its channel count from it.
    doubleBlock.setSize (doublePrecision ? channels : 0, doublePrecision ? blockSize : 0);
}

void BlockRenderer::prepareAgain()
{
    // A VST3 processor hears of parameter changes with the next block, and may
    // report the new latency later still; the preparation reads it.
    processSilentBlock();
    LatencyWait::untilSettled (instance);
    // Released only after the wait, so the plug-in is still prepared while its new latency is on
    // its way.
    instance.releaseResources();
    instance.prepareToPlay (rate, blockSize);
}

BlockRenderer::~BlockRenderer()
{
    instance.releaseResources();
}

void BlockRenderer::process (juce::AudioBuffer<float>& out, int start, int numSamples, juce::MidiBuffer& midi)
{
    jassert (numSamples <= blockSize);
    const int channels = floatBlock.getNumChannels();

    if (doublePrecision)
    {
        // A view of the first numSamples of the work buffer, so a short block needs no resizing.
        juce::AudioBuffer<double> block (doubleBlock.getArrayOfWritePointers(), channels, numSamples);
        block.clear();
        instance.processBlock (block, midi);
        // Channels of out beyond the plug-in's outputs keep their contents.
        for (int ch = 0; ch < std::min (numOutputs, out.getNumChannels()); ++ch)
        {
            const double* source = block.getReadPointer (ch);
            float* dest = out.getWritePointer (ch, start);
            for (int i = 0; i < numSamples; ++i)
                dest[i] = (float)source[i];
        }
        return;
    }

    juce::AudioBuffer<float> block (floatBlock.getArrayOfWritePointers(), channels, numSamples);
    block.clear();
    instance.processBlock (block, midi);
    for (int ch = 0; ch < std::min (numOutputs, out.getNumChannels()); ++ch)
        out.copyFrom (ch, start, block, ch, 0, numSamples);
}

void BlockRenderer::processSilentBlock()
{
    juce::AudioBuffer<float> scratch (std::max (1, numOutputs), blockSize);
    juce::MidiBuffer midi;
    process (scratch, 0, blockSize, midi);
}
