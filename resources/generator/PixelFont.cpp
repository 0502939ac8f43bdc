/*
 * Reads an OTF file into a map of scaled glyph outlines and whole-pixel advances, then lays out
 * text from that map alone. The map stays empty when the file can't be read or parsed, and isValid
 * then reports false. textPath walks a pen along the baseline, and centredText moves its result
 * into place.
 */
#include "PixelFont.h"

namespace Artwork
{
namespace
{
    // Every character a label or icon may use: printable ASCII.
    constexpr juce::juce_wchar firstCharacter = 0x20;
    constexpr juce::juce_wchar lastCharacter = 0x7e;
} // namespace

PixelFont::PixelFont (const juce::File& otfFile)
{
    juce::MemoryBlock data;
    if (!otfFile.loadFileAsData (data) || data.getSize() == 0)
        return;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (typeface == nullptr)
        return;

    for (auto c = firstCharacter; c <= lastCharacter; ++c)
    {
        juce::Array<int> glyphNumbers;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String::charToString (c), glyphNumbers, offsets);
        // The offsets hold the character's start and its end, so offsets[1] is the advance. At a
        // normalised 0.5 it becomes 8 font pixels.
        if (glyphNumbers.isEmpty() || offsets.size() < 2)
            continue;

        Glyph glyph;
        // Outlines and advances come normalised to a height of 1.
        typeface->getOutlineForGlyph (glyphNumbers[0], glyph.outline);
        glyph.outline.applyTransform (juce::AffineTransform::scale ((float)designHeight));
        glyph.advance = juce::roundToInt (offsets[1] * (float)designHeight);
        glyphs[c] = std::move (glyph);
    }
}

juce::Path PixelFont::textPath (const juce::String& text, int scale, int tracking) const
{
    juce::Path path;
    int x = 0;
    for (auto c : text)
    {
        auto found = glyphs.find (c);
        // A character without a glyph is dropped and the pen stays put, so it leaves no gap.
        if (found == glyphs.end())
            continue;
        path.addPath (found->second.outline, juce::AffineTransform::scale ((float)scale).translated ((float)x, 0.0f));
        x += found->second.advance * scale + tracking;
    }
    return path;
}

juce::Path PixelFont::centredText (const juce::String& text, juce::Point<float> centre, int scale, int tracking) const
{
    auto path = textPath (text, scale, tracking);
    auto ink = path.getBounds();
    // The shift is rounded, not the ink's centre: ink 7 pixels wide from x = 0, centred on 32,
    // moves by 28.5, rounded to 29.
    path.applyTransform (juce::AffineTransform::translation (std::round (centre.x - ink.getCentreX()),
                                                             std::round (centre.y - ink.getCentreY())));
    return path;
}
} // namespace Artwork
