/*
 * Builds the typeface from embedded font data and installs it on request.
 */
#include "gui/widgets/PixelFont.h"

#include "BinaryData.h"

juce::Typeface::Ptr PixelFont::getTypeface()
{
    // The static holds a reference, keeping the typeface alive until exit.
    static juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::Unifont_otf, (size_t)BinaryData::Unifont_otfSize);
    return typeface;
}

void PixelFont::installAsDefault()
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (getTypeface());
}
