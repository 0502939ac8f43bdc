#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Drives a prepared plug-in instance block by block, in single or double
// precision, and copies its output channels into a longer buffer.
class BlockRenderer
{
public:
    // Prepares the instance; the precision falls back to single when the
    // plug-in cannot process doubles.
    BlockRenderer (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, bool wantDoublePrecision);
    ~BlockRenderer();

    bool isDoublePrecision() const { return doublePrecision; }
    int getNumOutputChannels() const { return numOutputs; }

    // Renders numSamples (at most the block size) into out[start, start + numSamples).
    void process (juce::AudioBuffer<float>& out, int start, int numSamples, juce::MidiBuffer& midi);

    // One block into a scratch buffer, for parameter changes to reach the
    // processor side of the plug-in.
    void processSilentBlock();

    // Prepares the plug-in again, as a host does once it has restored the
    // settings (a setting such as oversampling changes the latency), after
    // waiting for the plug-in to report that latency.
    void prepareAgain();

private:
    juce::AudioPluginInstance& instance;
    double rate;
    int blockSize;
    bool doublePrecision;
    int numOutputs;
    juce::AudioBuffer<float> floatBlock;
    juce::AudioBuffer<double> doubleBlock;
};
