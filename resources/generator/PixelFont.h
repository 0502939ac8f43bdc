#pragma once

#include <juce_graphics/juce_graphics.h>
#include <map>

namespace Artwork
{
// The embedded pixel font, read once on the main thread: each glyph's
// outline is kept as a path, so that drawers on worker threads never
// touch the typeface (its FreeType face is not thread-safe).
//
// The font is drawn at whole multiples of its 16-pixel design size and at
// whole-pixel positions, so its square pixels land on screen pixels.
class PixelFont
{
public:
    // The font's design height in pixels.
    static constexpr int designHeight = 16;

    explicit PixelFont (const juce::File& otfFile);

    bool isValid() const { return !glyphs.empty(); }

    // The text's outline with its baseline at y = 0, starting at x = 0,
    // each font pixel `scale` screen pixels wide; `tracking` adds that
    // many screen pixels between characters (negative tightens).
    juce::Path textPath (const juce::String& text, int scale, int tracking = 0) const;

    // The text's outline placed so that its ink is centred on `centre`,
    // rounded to whole pixels.
    juce::Path centredText (const juce::String& text, juce::Point<float> centre, int scale, int tracking = 0) const;

private:
    struct Glyph
    {
        juce::Path outline; // at one screen pixel per font pixel
        int advance = 0;    // in font pixels
    };

    std::map<juce::juce_wchar, Glyph> glyphs;
};
} // namespace Artwork
