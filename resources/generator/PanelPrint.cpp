/*
 * Turns slider layout rectangles into knob geometry, and strokes or fills the labels, tick scales
 * and symbols printed on a panel. A layout place goes through the function for its kind of knob to
 * become a KnobPlace, whose centre and rim then set the radii in knobScale, which hands its marks
 * to ticks. Text and symbols take a point or a box directly. Nothing is kept between calls, so
 * they can come in any order, but text and ticks leave their colour set on the graphics context.
 */
#include "PanelPrint.h"

#include "Shading.h"

#include <cmath>

namespace Artwork::Print
{
namespace
{
    // The large and small knob pictures draw the knob 0.4 of their width
    // across from the centre; the pointer knob's base is 0.36 of its size.
    constexpr float roundKnobRim = 0.4f;
    constexpr float pointerKnobRim = 0.36f;
    constexpr float trimmerRim = 0.4f;

    // Knob travel, degrees clockwise from straight up.
    constexpr float travelStart = -150.0f, travelEnd = 150.0f;

    // A value on an even canvas position: one screen pixel at the design size.
    float even (float v)
    {
        // Halves round away from zero, so 5 becomes 6, 4.9 becomes 4 and -1 becomes -2.
        return 2.0f * std::round (0.5f * v);
    }

    // A resonant low-pass curve over 0..1 of the symbol's width: flat, a
    // bump at the corner, then falling away.
    float lowPassGain (float u)
    {
        // The gain is about 0.55 at u = 0 and peaks near 0.85 at the corner. It falls to about
        // -0.44 at u = 1, below the symbol's bottom edge, so callers have to clip it.
        const float corner = 0.55f;
        const float bump = 0.3f * std::exp (-std::pow ((u - corner) * 9.0f, 2.0f));
        return 0.55f + bump - (u > corner ? 2.2f * (u - corner) : 0.0f);
    }

    juce::PathStrokeType line (float thickness)
    {
        // Square caps carry open ends half the thickness past their points.
        return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::square);
    }
} // namespace

juce::Rectangle<float> toRect (PanelLayout::CanvasRect r)
{
    return {r.x, r.y, r.w, r.h};
}

KnobPlace roundKnob (PanelLayout::SliderPlace place)
{
    // The picture is a square as wide as the slider, so the height is not used. A width of 100
    // puts the centre 50 below the top, the rim at 40 and the picture's bottom at 100.
    const auto& r = place.rect;
    return {{r.x + 0.5f * r.w, r.y + 0.5f * r.w}, roundKnobRim * r.w, r.y + r.w};
}

KnobPlace trimmerKnob (PanelLayout::SliderPlace place)
{
    const auto& r = place.rect;
    const float size = place.secondWidth;
    // The pivot is measured in picture sizes from the rectangle's corner. With size 40 and pivotX
    // 0.75, left is r.x + 10 and the centre r.x + 30.
    const float left = r.x + (place.pivotX - 0.5f) * size;
    const float top = r.y + (place.pivotY - 0.5f) * size;
    return {{left + 0.5f * size, top + 0.5f * size}, trimmerRim * size, top + size};
}

KnobPlace pointerKnob (PanelLayout::SliderPlace place)
{
    const auto& r = place.rect;
    return {{r.x + 0.5f * r.w, r.y + 0.5f * r.h}, pointerKnobRim * r.w, r.y + r.h};
}

float angleTowards (juce::Point<float> from, juce::Point<float> to)
{
    // Canvas y grows downwards, so the y difference is reversed to make up zero. A point to the
    // right gives 90, one to the left -90, and two equal points give 0.
    return juce::radiansToDegrees (std::atan2 (to.x - from.x, from.y - to.y));
}

void text (juce::Graphics& g, const PixelFont& font, const juce::String& line, juce::Point<float> at,
           juce::Colour colour, int scale, Align align)
{
    auto path = font.textPath (line, scale);
    // Placement uses the bounds of the ink, not the characters' advances. Lines with different ink
    // heights therefore get different baselines at the same `at.y`.
    const auto ink = path.getBounds();
    float x = at.x - ink.getCentreX();
    if (align == Align::left)
        x = at.x - ink.getX();
    else if (align == Align::right)
        x = at.x - ink.getRight();
    // The shift is rounded, not the ink's centre, because the outline already lies on the font's
    // grid and an even shift keeps it there. The ink can end up to one unit off the requested
    // point.
    path.applyTransform (juce::AffineTransform::translation (even (x), even (at.y - ink.getCentreY())));
    g.setColour (colour);
    g.fillPath (path);
}

void ticks (juce::Graphics& g, juce::Point<float> centre, float inner, float outer, const std::vector<float>& angles,
            juce::Colour colour, float thickness)
{
    juce::Path marks;
    for (float angle : angles)
    {
        const auto direction = pointerDirection (angle);
        marks.startNewSubPath (centre + direction * inner);
        marks.lineTo (centre + direction * outer);
    }
    g.setColour (colour);
    // Butt caps end each mark exactly at `inner` and `outer`.
    g.strokePath (marks, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void knobScale (juce::Graphics& g, const KnobPlace& knob, int count, bool twoSided, juce::Colour colour)
{
    std::vector<float> minor, major;
    for (int i = 0; i < count; ++i)
    {
        // `count` must be at least 2, as the step divides by count - 1. With 11 marks the step is
        // 30 degrees, and i = 5 lands on 0.
        const float angle = travelStart + (travelEnd - travelStart) * (float)i / (float)(count - 1);
        // An even count has no middle mark, so a two-sided scale needs an odd one.
        const bool isMajor = i == 0 || i == count - 1 || (twoSided && 2 * i == count - 1);
        (isMajor ? major : minor).push_back (angle);
    }
    // For a rim of 40 the marks start at 42, leaving a gap around the knob. Minor ones end at 46.4
    // and major ones at 48.8.
    const float inner = knob.rim + 0.05f * knob.rim;
    ticks (g, knob.centre, inner, knob.rim + 0.16f * knob.rim, minor, colour.withMultipliedAlpha (0.7f), 2.0f);
    ticks (g, knob.centre, inner, knob.rim + 0.22f * knob.rim, major, colour, 3.0f);
}

void symbol (juce::Graphics& g, Symbol kind, juce::Rectangle<float> box, juce::Colour colour)
{
    // Drawn in a 32 x 20 frame, centred in the box.
    const auto frame = juce::Rectangle<float> (32.0f, 20.0f).withCentre (box.getCentre());
    const float l = frame.getX(), r = frame.getRight(), t = frame.getY(), b = frame.getBottom();
    const float mx = frame.getCentreX(), my = frame.getCentreY();
    juce::Path p;
    // Samples `yOf` at 33 points, one per canvas unit of the frame's width.
    auto curve = [&p, &frame] (auto&& yOf)
    {
        for (int i = 0; i <= 32; ++i)
        {
            const float u = (float)i / 32.0f;
            const juce::Point<float> at (frame.getX() + u * frame.getWidth(), yOf (u));
            if (i == 0)
                p.startNewSubPath (at);
            else
                p.lineTo (at);
        }
    };
    // A filter response: flat at `level`, bending over the corner.
    auto response = [&] (auto&& gainOf) { curve ([&] (float u) { return b - (b - t) * gainOf (u); }); };

    switch (kind)
    {
        case Symbol::sawtooth:
            p.startNewSubPath (l, b);
            p.lineTo (mx, t);
            p.lineTo (mx, b);
            p.lineTo (r, t);
            p.lineTo (r, b);
            break;
        case Symbol::rectangle:
        case Symbol::square:
            p.startNewSubPath (l, b);
            p.lineTo (l, t);
            p.lineTo (mx, t);
            p.lineTo (mx, b);
            p.lineTo (r, b);
            p.lineTo (r, t);
            break;
        case Symbol::triangle:
            p.startNewSubPath (l, b);
            p.lineTo (l + 0.25f * frame.getWidth(), t);
            p.lineTo (l + 0.75f * frame.getWidth(), b);
            p.lineTo (r, t);
            break;
        case Symbol::sine:
            // Subtracting makes the first half wave rise, reaching the top at u = 0.25.
            curve ([&] (float u) { return my - 0.5f * (b - t) * std::sin (juce::MathConstants<float>::twoPi * u); });
            break;
        case Symbol::random:
        {
            // Fixed levels keep the picture the same on every run. Each is held for a sixth of the
            // width, with a vertical jump to the next.
            const float levels[] = {0.3f, 0.9f, 0.1f, 0.6f, 0.0f, 0.75f};
            for (int i = 0; i < 6; ++i)
            {
                const float x0 = l + frame.getWidth() * (float)i / 6.0f,
                            x1 = l + frame.getWidth() * (float)(i + 1) / 6.0f;
                const float y = b - (b - t) * levels[i];
                if (i == 0)
                    p.startNewSubPath (x0, y);
                else
                    p.lineTo (x0, y);
                p.lineTo (x1, y);
            }
            break;
        }
        case Symbol::lowPass:
            response ([] (float u) { return lowPassGain (u); });
            break;
        case Symbol::highPass:
            // Mirroring the low-pass curve moves the bump to u = 0.45 and the steep fall to the
            // left end.
            response ([] (float u) { return lowPassGain (1.0f - u); });
            break;
        case Symbol::bandPass:
            response ([] (float u) { return std::exp (-std::pow ((u - 0.5f) * 4.5f, 2.0f)); });
            break;
        case Symbol::notch:
            // The gain is 0 in the middle and close to 0.8 at both ends.
            response ([] (float u) { return 0.8f * (1.0f - std::exp (-std::pow ((u - 0.5f) * 5.0f, 2.0f))); });
            break;
        case Symbol::arrowUp:
        case Symbol::arrowDown:
        case Symbol::arrowUpDown:
        {
            const float top = t - 2.0f, bottom = b + 2.0f, head = 7.0f;
            p.startNewSubPath (mx, top);
            p.lineTo (mx, bottom);
            // Each test excludes only the opposite single arrow, so arrowUpDown passes both and
            // gets two heads on one shaft.
            if (kind != Symbol::arrowDown)
            {
                p.startNewSubPath (mx - head, top + head);
                p.lineTo (mx, top);
                p.lineTo (mx + head, top + head);
            }
            if (kind != Symbol::arrowUp)
            {
                p.startNewSubPath (mx - head, bottom - head);
                p.lineTo (mx, bottom);
                p.lineTo (mx + head, bottom - head);
            }
            break;
        }
    }
    // Clipped to the frame: the filter curves may leave it at their ends.
    juce::Graphics::ScopedSaveState state (g);
    // The margin of 3 leaves room for the stroke's half width of 1.5 along the frame's edges,
    // while the low-pass tail, 8.8 units below the frame, is cut off.
    g.reduceClipRegion (frame.expanded (3.0f).getSmallestIntegerContainer());
    g.setColour (colour);
    g.strokePath (p, line (3.0f));
}
} // namespace Artwork::Print
