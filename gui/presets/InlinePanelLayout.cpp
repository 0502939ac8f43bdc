/*
 * Fits a button and its look into a fractional place of a panel, and paints the panel's flat
 * background and thin outline.
 */
#include "gui/presets/InlinePanelLayout.h"

namespace
{
constexpr juce::uint32 backgroundBase = 0xff000000;
constexpr juce::uint32 backgroundTint = 0x4c555555; // dark grey, alpha 0.3
constexpr juce::uint32 edgeColour = 0xffd3d3d3;
} // namespace

void InlinePanelLayout::placeButton (juce::Button& button, LAFs::ButtonLAF& look,
                                     const juce::Rectangle<double>& fraction, int width, int height)
{
    button.setBounds (place (fraction, width, height));
    // Read back after setBounds, so the look gets the truncated pixel size.
    const auto w = (float)button.getWidth(), h = (float)button.getHeight();
    look.setImageBounds (w, h, w, h, 0.5f * w, 0.5f * h);
}

void InlinePanelLayout::paintBackground (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundBase));
    // Blended over the black: 85 * 76 / 255 gives about 25 per channel.
    g.fillAll (juce::Colour (backgroundTint));
}

void InlinePanelLayout::paintEdge (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (edgeColour));
    g.drawRect (juce::Rectangle<int> (0, 0, width, height), 1);
}
