#pragma once

#include "gui/editor/layout/ArpLayout.h"

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// Five bar lamps under the arpeggiator's step keys: the lamp of the step the
// arpeggiator started last is lit. Step 0 is also what the engine reports
// while the arpeggiator is off, so the first lamp is lit then.
//
// The 30 ms timer reads the engine's step (an atomic the audio thread writes
// when a step starts; no lock) and repaints only when it differs from the
// step on show, so an idle or steady arpeggiator costs no painting. A paint
// draws the step the timer took, so every picture lights exactly one lamp.
// Nothing is painted but the lamps: the main panel's background shows
// through. Message thread only.
class ARP_Display : public juce::AudioProcessorEditor, public juce::MultiTimer
{
public:
    using Layout = PanelLayout::ArpLayout;

    static constexpr int stepTimerId = 2;
    static constexpr int stepTimerPeriodMs = 30;
    static constexpr int numLamps = Layout::numSteps;

    ARP_Display (PluginProcessor& processor, float x, float y, float w, float h);
    ~ARP_Display() override;

    // The display's rectangle in the main panel's canvas, which places it.
    const PanelLayout::CanvasRect canvasBounds;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void timerCallback (int timerId) override;

    // The step whose lamp is lit.
    int getShownStep() const { return shownStep; }
    // Where lamp i is drawn: a fifth of the display's width, its full height.
    juce::Rectangle<float> lampArea (int lamp) const;

    // Hides the framework editor's AudioProcessor& of the same name.
    PluginProcessor& processor;

    // The lamp picture, shared through the image cache: dark above, lit
    // below, 72 x 34 each.
    std::array<juce::Image, numLamps> ledImages;

private:
    int readStep() const;

    // The halves of each picture, cut once (they share its pixels).
    std::array<juce::Image, numLamps> unlitLamps, litLamps;
    int shownStep = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARP_Display)
};
