#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <map>

namespace
{
// Every character the editor draws: printable ASCII and five symbols
// (check marks, cross, stars).
juce::Array<juce::juce_wchar> editorCharacters()
{
    juce::Array<juce::juce_wchar> characters;
    for (juce::juce_wchar c = 0x20; c <= 0x7e; ++c)
        characters.add (c);
    characters.addArray ({0x2713, 0x2714, 0x2718, 0x2605, 0x2606});
    return characters;
}

// Reads the font file's own tables. The framework would fall back to a
// system font for a missing glyph and hide it, so the check goes to the
// file itself.
class OpenTypeFile
{
public:
    OpenTypeFile (const char* data, int size) : bytes (reinterpret_cast<const juce::uint8*> (data)), size (size) {}

    // The glyph the font's Unicode character map gives `c` (0: none).
    int glyphFor (juce::juce_wchar c) const
    {
        const int cmap = tableOffset ("cmap");
        if (cmap < 0)
            return 0;
        const int subtables = u16 (cmap + 2);
        for (int i = 0; i < subtables; ++i)
        {
            const int record = cmap + 4 + 8 * i;
            const int platform = u16 (record), encoding = u16 (record + 2);
            const int subtable = cmap + (int)u32 (record + 4);
            const bool unicode = platform == 0 || (platform == 3 && encoding == 1);
            if (unicode && u16 (subtable) == 4)
                return lookUpFormat4 (subtable, (int)c);
        }
        return 0;
    }

    // The name records, by name ID (Windows Unicode or Mac Roman).
    std::map<int, juce::String> names() const
    {
        std::map<int, juce::String> result;
        const int table = tableOffset ("name");
        if (table < 0)
            return result;
        const int count = u16 (table + 2), strings = table + u16 (table + 4);
        for (int i = 0; i < count; ++i)
        {
            const int record = table + 6 + 12 * i;
            const int platform = u16 (record), id = u16 (record + 6);
            const int length = u16 (record + 8), start = strings + u16 (record + 10);
            juce::String text;
            if (platform == 3)
                for (int k = 0; k + 1 < length; k += 2)
                    text += juce::String::charToString ((juce::juce_wchar)u16 (start + k));
            else if (platform == 1)
                text = juce::String (reinterpret_cast<const char*> (bytes + start), (size_t)length);
            if (text.isNotEmpty())
                result[id] = text;
        }
        return result;
    }

private:
    int u16 (int at) const { return at + 2 <= size ? (bytes[at] << 8) | bytes[at + 1] : 0; }
    juce::uint32 u32 (int at) const { return ((juce::uint32)u16 (at) << 16) | (juce::uint32)u16 (at + 2); }

    int tableOffset (const char* tag) const
    {
        const int tables = u16 (4);
        for (int i = 0; i < tables; ++i)
            if (std::memcmp (bytes + 12 + 16 * i, tag, 4) == 0)
                return (int)u32 (12 + 16 * i + 8);
        return -1;
    }

    // Format 4: segments of consecutive characters, each with a delta or
    // an offset into a glyph array.
    int lookUpFormat4 (int subtable, int c) const
    {
        const int segments = u16 (subtable + 6) / 2;
        const int ends = subtable + 14, starts = ends + 2 * segments + 2;
        const int deltas = starts + 2 * segments, rangeOffsets = deltas + 2 * segments;
        for (int s = 0; s < segments; ++s)
        {
            const int start = u16 (starts + 2 * s), end = u16 (ends + 2 * s);
            if (c < start || c > end)
                continue;
            const int delta = u16 (deltas + 2 * s), rangeOffset = u16 (rangeOffsets + 2 * s);
            if (rangeOffset == 0)
                return (c + delta) & 0xffff;
            const int glyph = u16 (rangeOffsets + 2 * s + rangeOffset + 2 * (c - start));
            return glyph == 0 ? 0 : (glyph + delta) & 0xffff;
        }
        return 0;
    }

    const juce::uint8* bytes;
    int size;
};

class EmbeddedFontTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    OpenTypeFile file{BinaryData::Unifont_otf, BinaryData::Unifont_otfSize};
};
} // namespace

TEST_F (EmbeddedFontTest, EveryCharacterTheEditorDrawsIsInTheFontsOwnMap)
{
    for (auto c : editorCharacters())
        EXPECT_NE (file.glyphFor (c), 0) << "U+" << juce::String::toHexString ((int)c);
    // A character the editor never draws was cut away.
    EXPECT_EQ (file.glyphFor (0x00e9), 0);
}

TEST_F (EmbeddedFontTest, TheTypefaceLoadsFromMemoryAndDrawsItsOwnGlyphs)
{
    auto typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::Unifont_otf, (size_t)BinaryData::Unifont_otfSize);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Unifont");

    // Unifont draws every glyph from square pixels, 16 to the font's height:
    // at that height its outlines and advances fall on whole pixels. A glyph
    // borrowed from a fallback system font would not.
    constexpr float pixelsPerHeight = 16.0f;
    auto onPixelGrid = [] (float v)
    { return std::abs (v * pixelsPerHeight - std::round (v * pixelsPerHeight)) < 1.0e-3f; };
    for (auto c : editorCharacters())
    {
        SCOPED_TRACE ("U+" + juce::String::toHexString ((int)c));
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);
        EXPECT_GT (offsets[1], 0.0f);
        EXPECT_TRUE (onPixelGrid (offsets[1]));

        juce::Path outline;
        typeface->getOutlineForGlyph (glyphs[0], outline);
        EXPECT_EQ (outline.isEmpty(), c == ' ');
        int offGrid = 0;
        for (juce::Path::Iterator point (outline); point.next();)
            offGrid += !onPixelGrid (point.x1) || !onPixelGrid (point.y1);
        EXPECT_EQ (offGrid, 0);
    }
}

TEST_F (EmbeddedFontTest, TheCopyrightAndLicenceRecordsStayInTheFile)
{
    const auto names = file.names();
    ASSERT_TRUE (names.count (0) && names.count (1) && names.count (13));
    EXPECT_TRUE (names.at (0).containsIgnoreCase ("Copyright"));
    EXPECT_EQ (names.at (1), "Unifont");
    EXPECT_TRUE (names.at (13).contains ("SIL Open Font License"));
    EXPECT_TRUE (names.at (13).contains ("GNU GPL"));
    EXPECT_TRUE (names.at (13).contains ("Font Embedding Exception"));
}
