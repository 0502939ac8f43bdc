#pragma once

#include "Artwork.h"

namespace Artwork
{
class PixelFont;

// Which module panels the face is printed for. The background is printed
// for the first oscillator and the first filter; the overlays patch the
// oscillator or filter area for the others.
struct FaceVariant
{
    int oscillator = 1;
    int filter = 1;
};

// The whole main panel face in canvas units (2066 x 1308): the sheet, the
// module frames and titles, and every label, scale and mark, placed from
// the panels' layout tables.
void paintPanelFace (juce::Graphics& g, const PixelFont& font, FaceVariant variant);

// The canvas area an overlay replaces: the module's frame and a margin of
// the sheet around it.
juce::Rectangle<float> oscillatorPatch();
juce::Rectangle<float> filterPatch();

// The main panel's background.
Drawer background (const PixelFont& font);

// An overlay: the face for `variant` inside `patch`, transparent elsewhere.
// The editor draws the picture from the canvas's top left corner stretched
// over `drawnSize` canvas units, so the face is drawn to land there exactly.
Drawer overlay (const PixelFont& font, FaceVariant variant, juce::Rectangle<float> patch, juce::Point<float> drawnSize);
} // namespace Artwork
