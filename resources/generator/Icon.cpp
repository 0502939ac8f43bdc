/*
 * Builds the top bar symbols and the two A/B controls from paths. For an icon, paintIcon settles
 * the word and the lit state, symbol returns the shape, and paintSymbol fills it in one colour
 * with a glow when lit. The copy key composes its own shape but shares paintSymbol, while the
 * slide switch paints a track, a thumb and two letters itself. All three drawers capture the font
 * by reference, so it must outlive them.
 */
#include "Drawers.h"
#include "PixelFont.h"
#include "Shading.h"

namespace Artwork
{
namespace
{
    // Symbols are stroked this thick, the width of one pixel of the
    // font at twice its size, so symbols and letters match.
    constexpr float strokeWidth = 4.0f;

    // Converts a centre line into a fillable outline, so strokes, solid shapes and letters can be
    // merged into one path and filled together. The rounded ends reach half the width past each
    // end point, 2 pixels by default.
    juce::Path stroked (const juce::Path& path, float width = strokeWidth)
    {
        juce::Path outline;
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (outline, path);
        return outline;
    }

    // A negative depth mirrors the shape. With a half height of 7.6 the line spans 3.8 pixels to
    // either side of the centre, before stroking.
    juce::Path chevron (juce::Point<float> centre, float halfHeight, bool pointsRight)
    {
        const float depth = (pointsRight ? 1.0f : -1.0f) * 0.5f * halfHeight;
        juce::Path path;
        path.startNewSubPath (centre.translated (-depth, -halfHeight));
        path.lineTo (centre.translated (depth, 0.0f));
        path.lineTo (centre.translated (-depth, halfHeight));
        return stroked (path);
    }

    // Draws in either direction: fromX is the tail and toX the tip, and the sign of back keeps the
    // head behind the tip. A length of 14 gives a head reaching 6.3 pixels back, up and down.
    juce::Path arrow (float fromX, float toX, float y)
    {
        const float head = 0.45f * std::abs (toX - fromX);
        const float back = toX > fromX ? -head : head;
        juce::Path path;
        path.startNewSubPath (fromX, y);
        path.lineTo (toX, y);
        path.startNewSubPath (toX + back, y - head);
        path.lineTo (toX, y);
        path.lineTo (toX + back, y + head);
        return stroked (path);
    }

    // Each tooth takes a 45 degree step and four points: 13.5 degrees either side of its middle on
    // the inner radius, and 7.65 degrees on the outer. The line to the next tooth's first point
    // forms the valley.
    juce::Path gear (juce::Point<float> centre, float radius)
    {
        constexpr int teeth = 8;
        juce::Path path;
        for (int i = 0; i < teeth; ++i)
        {
            const float a = 360.0f * (float)i / (float)teeth;
            const float step = 360.0f / (float)teeth;
            const auto at = [&] (float degrees, float r) { return centre + pointerDirection (degrees) * r; };
            if (i == 0)
                path.startNewSubPath (at (a - 0.3f * step, 0.74f * radius));
            else
                path.lineTo (at (a - 0.3f * step, 0.74f * radius));
            path.lineTo (at (a - 0.17f * step, radius));
            path.lineTo (at (a + 0.17f * step, radius));
            path.lineTo (at (a + 0.3f * step, 0.74f * radius));
        }
        path.closeSubPath();
        // Rounding comes before the hole is added, so it affects only the teeth.
        path = path.createPathWithRoundedCorners (1.5f);
        path.addEllipse (juce::Rectangle<float> (0.7f * radius, 0.7f * radius).withCentre (centre));
        // Even-odd filling leaves the inner ellipse empty whatever direction it runs in; non-zero
        // winding could fill it.
        path.setUsingNonZeroWinding (false);
        return path;
    }

    juce::Path symbol (IconKind kind, const Frame& frame, const PixelFont& font, const juce::String& word)
    {
        const float w = (float)frame.width, h = (float)frame.height;
        // Rounded to whole pixels so that straight edges stay sharp: a width of 45 gives 23, not
        // 22.5.
        const juce::Point<float> centre (std::round (0.5f * w), std::round (0.5f * h));
        const float small = juce::jmin (w, h);
        juce::Path path;
        switch (kind)
        {
            case IconKind::menu:
            {
                // The bars are 4 pixels high and start 9 apart, which leaves gaps of 5 and a total
                // height of 22 centred on the picture.
                const float barWidth = std::round (0.42f * w);
                for (int i = -1; i <= 1; ++i)
                    path.addRoundedRectangle (centre.x - 0.5f * barWidth, centre.y - 2.0f + 9.0f * (float)i, barWidth,
                                              strokeWidth, 2.0f);
                return path;
            }
            case IconKind::close:
            {
                const float s = 0.22f * small;
                path.startNewSubPath (centre.translated (-s, -s));
                path.lineTo (centre.translated (s, s));
                path.startNewSubPath (centre.translated (s, -s));
                path.lineTo (centre.translated (-s, s));
                return stroked (path);
            }
            case IconKind::bypass:
            {
                // The signal's line, lifted over a gap and on again.
                const float left = centre.x - 0.34f * w, right = centre.x + 0.34f * w;
                // The curve does not reach top, which only places its control points; its crest
                // lies three quarters of the way there. At a height of 38 the controls are 9.1
                // above the centre, the base 5.3 below, and the crest about 5.5 above.
                const float base = centre.y + 0.14f * h, top = centre.y - 0.24f * h;
                path.startNewSubPath (left, base);
                path.lineTo (centre.x - 0.18f * w, base);
                path.cubicTo (centre.x - 0.12f * w, top, centre.x + 0.12f * w, top, centre.x + 0.18f * w, base);
                path.lineTo (right, base);
                auto shape = stroked (path);
                shape.addPath (arrow (right - 14.0f, right, base));
                return shape;
            }
            case IconKind::phase:
            {
                // The slash ends about 2.05 radii from the centre, so it clearly crosses the
                // circle on both sides.
                const float r = 0.22f * small;
                path.addEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
                path.startNewSubPath (centre.translated (-1.45f * r, 1.45f * r));
                path.lineTo (centre.translated (1.45f * r, -1.45f * r));
                return stroked (path);
            }
            case IconKind::text:
                return font.centredText (word, centre, 2);
            case IconKind::arrowLeft:
                return chevron (centre, 0.2f * h, false);
            case IconKind::arrowRight:
                return chevron (centre, 0.2f * h, true);
            case IconKind::gear:
                return gear (centre, 0.4f * small);
            case IconKind::panic:
            {
                // An exclamation mark inside a thinner ring. At 45 x 45 the radius is 17.1: the
                // bar ends 2.2 pixels below the centre and the dot begins 5.9 below, so the two
                // stay apart.
                const float r = 0.38f * small;
                path.addEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
                auto shape = stroked (path, 3.0f);
                shape.addRoundedRectangle (centre.x - 2.0f, centre.y - 0.55f * r, 4.0f, 0.68f * r, 2.0f);
                shape.addEllipse (juce::Rectangle<float> (4.6f, 4.6f).withCentre (centre.translated (0.0f, 0.48f * r)));
                return shape;
            }
        }
        // Every listed kind returns inside the switch; this covers a value outside the enum with
        // an empty path.
        return path;
    }

    void paintSymbol (juce::Graphics& g, const juce::Path& shape, bool lit, juce::Colour litColour, float size)
    {
        if (lit)
        {
            // The glow goes under the fill and scales with the picture: a size of 38 gives 0.09 *
            // 38 = 3.4 pixels.
            Light::glow (g, shape, litColour.withAlpha (0.7f), 0.09f * size);
            g.setColour (litColour);
        }
        else
            g.setColour (Palette::labelDim);
        g.fillPath (shape);
    }

    void paintIcon (juce::Graphics& g, const Frame& frame, const PixelFont& font, const IconOptions& options)
    {
        // A word per picture shows each word lit; otherwise off, then on.
        const bool wordPerPicture = options.words.size() == frame.count;
        // A strip of one picture with one word, even an empty one, also counts as a word per
        // picture and is drawn lit.
        const bool lit = wordPerPicture || frame.index > 0;
        const auto word = wordPerPicture ? options.words[frame.index] : options.words[0];
        paintSymbol (g, symbol (options.kind, frame, font, word), lit, options.lit,
                     (float)juce::jmin (frame.width, frame.height));
    }
} // namespace

Drawer icon (const PixelFont& font, IconOptions options)
{
    // paintIcon reads words[0] whatever the kind, so symbols without text get one empty word.
    if (options.words.isEmpty())
        options.words.add ({});
    return [&font, options] (juce::Graphics& g, const Frame& frame) { paintIcon (g, frame, font, options); };
}

Drawer abSwitch (const PixelFont& font)
{
    return [&font] (juce::Graphics& g, const Frame& frame)
    {
        const float w = (float)frame.width, h = (float)frame.height;
        // The extra trim at the bottom lifts the track: a 78 x 52 picture leaves 72 x 41.
        const auto track = juce::Rectangle<float> (w, h).reduced (3.0f).withTrimmedBottom (5.0f);
        juce::Path well;
        well.addRoundedRectangle (track, 0.5f * track.getHeight());
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillPath (well);
        Light::bevel (g, well, 1.2f, 0.25f, 0.7f, false);

        const bool onB = frame.index > 0;
        const auto half = track.withWidth (0.5f * track.getWidth());
        const auto thumbArea = (onB ? half.translated (half.getWidth(), 0.0f) : half).reduced (2.0f);
        juce::Path thumb;
        thumb.addRoundedRectangle (thumbArea, 0.5f * thumbArea.getHeight());
        Light::castShadow (g, thumb, 3.0f, {1.0f, 2.5f}, 0.7f);
        g.setGradientFill (Light::across (thumbArea, Palette::creamLight, Palette::creamDark));
        g.fillPath (thumb);
        Light::bevel (g, thumb, 1.2f, 0.8f, 0.5f);

        // The letters are placed by the track's halves, not by the thumb, so they stay put as it
        // moves. They are filled last because the thumb would cover one of them.
        const auto letterA = font.centredText ("A", half.getCentre(), 2);
        const auto letterB = font.centredText ("B", half.getCentre().translated (half.getWidth(), 0.0f), 2);
        g.setColour (onB ? Palette::labelDim : Palette::ink);
        g.fillPath (letterA);
        g.setColour (onB ? Palette::ink : Palette::labelDim);
        g.fillPath (letterB);
    };
}

Drawer abCopy (const PixelFont& font)
{
    return [&font] (juce::Graphics& g, const Frame& frame)
    {
        const float w = (float)frame.width, h = (float)frame.height;
        // The index holds two facts: its half gives the direction and its parity the lit state, so
        // index 3 is copy to A, lit.
        const bool toB = frame.index < 2;
        const bool lit = frame.index % 2 == 1;
        const float y = std::round (0.5f * h) - 2.0f;
        juce::Path shape;
        if (toB)
        {
            shape = arrow (std::round (0.16f * w), std::round (0.56f * w), y);
            shape.addPath (font.centredText ("B", {std::round (0.78f * w), y}, 2));
        }
        else
        {
            // Mirrors the layout above by swapping the arrow's ends: at a width of 72 it runs from
            // 60 to 32, the same 28 pixels as 12 to 40 the other way.
            shape = font.centredText ("A", {std::round (0.22f * w), y}, 2);
            shape.addPath (arrow (std::round (0.84f * w), std::round (0.44f * w), y));
        }
        paintSymbol (g, shape, lit, Palette::white, juce::jmin (w, h));
    };
}
} // namespace Artwork
