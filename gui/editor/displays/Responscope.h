#pragma once

#include "processor/PluginProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The magnitude response of one filter, drawn from its type, cut-off and
// resonance parameters through the framework's standard second-order
// coefficients at a fixed 96 kHz; it measures nothing. The curve is
// recomputed, and the display repainted, only when one of the three values
// or the size changed. Message thread only.
struct Responscope : public juce::Component, public juce::Timer
{
    static constexpr int timerMs = 33;
    static constexpr double sampleRate = 96000.0;
    // The curve's frequency axis, Hz.
    static constexpr double lowestHz = 5.0, highestHz = 48000.0;
    // The window of levels between the bottom and top margins, dB.
    static constexpr double rangeDb = 24.0, floorDb = -100.0;

    // The IDs name the filter's cut-off (Hz), resonance (0..1) and type (0
    // low-pass, 1 band-pass, 2 high-pass, 3 notch). An ID the tree does not
    // hold leaves the display without a curve.
    Responscope (PluginProcessor& processor, juce::String frequencyParamId, juce::String resonanceParamId,
                 juce::String typeParamId);
    ~Responscope() override;

    // 0.1 to 6.0 from the resonance; for the notch the resonance is inverted,
    // so more resonance gives a wider notch.
    float getQ() const;
    void computeCoefficients();
    void buildResponsePath();

    // The coefficients the curve is drawn from; null before the first set.
    const juce::dsp::IIR::Coefficients<float>* getCoefficients() const { return filter.coefficients.get(); }
    const juce::Path& getResponsePath() const { return responsePath; }
    // How often the curve was rebuilt from the coefficients.
    int getPathBuildCount() const { return pathBuildCount; }
    // False when one of the three IDs is not in the parameter tree.
    bool isConnected() const { return frequency != nullptr && resonance != nullptr && type != nullptr; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    PluginProcessor& processor;
    juce::dsp::IIR::Filter<float> filter; // only its coefficients are used
    float lastFrequency = -1.0f;
    float lastQ = -1.0f;
    int lastType = -1;
    juce::Path responsePath;
    juce::String frequencyParamId;
    juce::String resonanceParamId;
    juce::String typeParamId;

private:
    // The tree's atomic values (written by the message thread or by the
    // host's automation on the audio thread), looked up once.
    std::atomic<float>* frequency;
    std::atomic<float>* resonance;
    std::atomic<float>* type;
    int pathBuildCount = 0;
};
