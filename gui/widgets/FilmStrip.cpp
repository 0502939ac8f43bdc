/*
 * Turns embedded bytes into a strip and then pictures, passing failures on as null images.
 */
#include "gui/widgets/FilmStrip.h"

juce::Image FilmStrip::load (const EmbeddedImage& image)
{
    if (image.data == nullptr || image.size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (image.data, image.size);
}

std::vector<juce::Image> FilmStrip::cut (const juce::Image& strip, int count)
{
    // A negative count becomes 0; cast to size_t unclamped, it would be huge.
    std::vector<juce::Image> pictures ((size_t)juce::jmax (0, count));
    if (!strip.isValid() || count <= 0)
        return pictures;
    // Rounds down: 101 rows cut in 2 give 50 each.
    const int pictureHeight = strip.getHeight() / count;
    for (int i = 0; i < count; ++i)
        pictures[(size_t)i] = strip.getClippedImage ({0, i * pictureHeight, strip.getWidth(), pictureHeight});
    return pictures;
}
