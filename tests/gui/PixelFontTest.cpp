#include "gui/widgets/PixelFont.h"

#include <gtest/gtest.h>

// The editor installs the pixel font once; from then on every text drawn with
// the default typeface (a plain juce::Font of some height) is ours, also the
// symbols, which a system font would otherwise supply glyph by glyph.
TEST (PixelFont, AfterInstallingItTheDefaultTypefaceIsOurs)
{
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    PixelFont::installAsDefault();

    ASSERT_NE (PixelFont::getTypeface(), nullptr);
    EXPECT_EQ (PixelFont::getTypeface().get(), PixelFont::getTypeface().get()) << "made once, then shared";
    for (float height : {9.0f, 14.0f, 32.0f})
    {
        const juce::Font font (height);
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Unifont") << height;
        EXPECT_EQ (laf.getTypefaceForFont (font).get(), PixelFont::getTypeface().get());
    }

    // The star is drawn from our own glyph table: the same outline as the
    // typeface gives it directly.
    juce::Array<int> viaFont, direct;
    juce::Array<float> offsets;
    juce::Font (16.0f).getTypefacePtr()->getGlyphPositions (juce::CharPointer_UTF8 ("\xe2\x98\x85"), viaFont, offsets);
    PixelFont::getTypeface()->getGlyphPositions (juce::CharPointer_UTF8 ("\xe2\x98\x85"), direct, offsets);
    EXPECT_EQ (viaFont, direct);

    // Leave the framework's default for the other tests of this process.
    laf.setDefaultSansSerifTypeface (nullptr);
}
