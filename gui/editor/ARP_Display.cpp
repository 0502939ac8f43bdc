/*
 * Shows the arpeggiator's step as a row of lamps cut from one two-state picture. The constructor
 * prepares the halves and takes a first step. From then on only the timer callback changes
 * shownStep, and paint works from that copy, never from the engine.
 */
#include "gui/editor/ARP_Display.h"

#include "processor/PluginProcessor.h"

#include <BinaryData.h>

ARP_Display::ARP_Display (PluginProcessor& p, float x, float y, float w, float h)
    : juce::AudioProcessorEditor (p), canvasBounds{x, y, w, h}, processor (p)
{
    for (size_t i = 0; i < ledImages.size(); ++i)
    {
        // Decoded on first use, then shared by every lamp and every editor.
        ledImages[i] = juce::ImageCache::getFromMemory (BinaryData::LED_wht_png, BinaryData::LED_wht_pngSize);
        const auto& image = ledImages[i];
        // Integer division: a height of 34 gives two halves of 17, while 35 would leave the bottom
        // row out of both.
        const int half = image.getHeight() / 2;
        // A picture that does not decode leaves both halves null: nothing is drawn.
        unlitLamps[i] = image.getClippedImage ({0, 0, image.getWidth(), half});
        litLamps[i] = image.getClippedImage ({0, half, image.getWidth(), half});
    }
    // Read before the timer starts, so the first paint needs no tick to be right.
    shownStep = readStep();
    startTimer (stepTimerId, stepTimerPeriodMs);
}

ARP_Display::~ARP_Display()
{
    stopTimer (stepTimerId);
}

int ARP_Display::readStep() const
{
    return processor.getSynth().getEngine().getArpStep();
}

juce::Rectangle<float> ARP_Display::lampArea (int lamp) const
{
    // Kept fractional so the cells meet without gaps: a width of 72 gives 14.4 each, and lamp 2
    // starts at 28.8.
    const float cell = (float)getWidth() / (float)numLamps;
    return {(float)lamp * cell, 0.0f, cell, (float)getHeight()};
}

void ARP_Display::timerCallback (int timerId)
{
    if (timerId != stepTimerId)
        return;
    const int step = readStep();
    if (step == shownStep)
        return;
    shownStep = step;
    repaint();
}

void ARP_Display::paint (juce::Graphics& g)
{
    for (int i = 0; i < numLamps; ++i)
    {
        // The step is only compared, never used as an index, so one outside the row lights
        // nothing.
        const auto& half = i == shownStep ? litLamps[(size_t)i] : unlitLamps[(size_t)i];
        if (half.isValid())
            g.drawImage (half, lampArea (i), juce::RectanglePlacement::stretchToFit);
    }
}
