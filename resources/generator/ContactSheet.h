#pragma once

#include "Artwork.h"

namespace Artwork
{
class PixelFont;

// One picture for reviewing the artwork by eye: every entry with its name,
// a sample of its pictures at full size on the panel colour, and the small
// ones again at half size, as the editor shows them at its design size;
// rows wrap at `sheetWidth` pixels.
juce::Image makeContactSheet (const std::vector<Entry>& table, const std::vector<juce::Image>& strips,
                              const PixelFont& font, int sheetWidth = 2400);
} // namespace Artwork
