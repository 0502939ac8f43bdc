/*
 * Builds mouse events for calling handlers directly, swaps the default typeface for a scope, and
 * reads pixels back from rendered images. The press and release helpers both build their event
 * through mouseEventAt, so they share its rising clock. The picture checks compare stored
 * premultiplied pixels directly, while the brightness check goes through JUCE's colour conversion.
 */
#include "WidgetTestSupport.h"

#include <BinaryData.h>

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods)
{
    // The slider's wheel handling ignores a second event with the same time.
    static juce::int64 lastMs = 0;
    // Two calls within the same millisecond, say 1000, get 1000 and 1001; the clock takes over
    // again once it has passed the last value handed out.
    lastMs = juce::jmax (lastMs + 1, juce::Time::currentTimeMillis());
    const juce::Time time (lastMs);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                             &component, time, at, time, 1, false);
}

void press (juce::Component& component, juce::MouseListener& listener, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto e = mouseEventAt (component, at, mods);
    component.mouseDown (e);
    listener.mouseDown (e);
}

void release (juce::Component& component, juce::MouseListener& listener, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto e = mouseEventAt (component, at, mods);
    component.mouseUp (e);
    listener.mouseUp (e);
}

juce::ModifierKeys leftButton (int extraFlags)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraFlags);
}

juce::ModifierKeys rightButton (int extraFlags)
{
    return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | extraFlags);
}

ScopedPixelFont::ScopedPixelFont()
{
    // The default look-and-feel is shared by the whole process, so the font applies to every
    // component that uses it, not just those made in this scope.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (
        juce::Typeface::createSystemTypefaceFor (BinaryData::Unifont_otf, (size_t)BinaryData::Unifont_otfSize));
    juce::Typeface::clearTypefaceCache();
}

ScopedPixelFont::~ScopedPixelFont()
{
    // Null goes back to JUCE's own default rather than to a typeface set earlier, so when scopes
    // are nested the inner one's end also removes the outer one's font.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    juce::Typeface::clearTypefaceCache();
}

namespace
{
juce::PixelARGB pixel (const juce::Image::BitmapData& data, int x, int y)
{
    // The cast holds only for ARGB images with four bytes a pixel, and the coordinates are not
    // checked here, so callers must keep them in bounds.
    return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
}
} // namespace

bool showsPicture (const juce::Image& image, juce::Point<int> at, const juce::Image& picture)
{
    // A picture that sticks out of the image by even one pixel is no match, which also keeps the
    // unchecked reads below inside both bitmaps.
    if (!picture.isValid() || !image.getBounds().contains (picture.getBounds() + at))
        return false;
    const juce::Image::BitmapData shown (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData expected (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (pixel (shown, at.x + x, at.y + y).getNativeARGB() != pixel (expected, x, y).getNativeARGB())
                return false;
    return true;
}

int shownPicture (const juce::Image& image, juce::Point<int> at, const std::vector<juce::Image>& pictures)
{
    int found = -1;
    for (int i = 0; i < (int)pictures.size(); ++i)
        if (showsPicture (image, at, pictures[(size_t)i]))
        {
            // The search stops at the second match, so identical pictures in the list give -2 when
            // shown.
            if (found >= 0)
                return -2;
            found = i;
        }
    return found;
}

bool isEmpty (const juce::Image& image, juce::Rectangle<int> area)
{
    return maxAlpha (image, area) == 0;
}

int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int most = 0;
    // An area wholly outside the image becomes empty and gives 0, so isEmpty is true for it.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = juce::jmax (most, (int)pixel (data, x, y).getAlpha());
    return most;
}

float minBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    float least = 1.0f;
    // With nothing left after clipping, the result stays at 1.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            least = juce::jmin (least, image.getPixelAt (x, y).getBrightness());
        }
    return least;
}
