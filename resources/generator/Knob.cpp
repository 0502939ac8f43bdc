/*
 * Paints two kinds of turning knob, both driven by an angle in degrees worked out from the frame.
 * The round knob splits its work: the body, which does not depend on the angle, goes through a
 * still layer, and the pointer is painted over it for the current frame. The scale knob paints
 * everything on each call, because its lit arc changes with the angle as well as its pointer.
 */
#include "Drawers.h"
#include "Shading.h"

#include <memory>

namespace Artwork
{
// Maps the frame position linearly onto the knob's travel: 0 gives the start angle, 1 the end
// angle and 0.5 the angle halfway between.
float travelAngle (const Frame& frame)
{
    return knobTravelStart + (knobTravelEnd - knobTravelStart) * frame.position();
}

namespace KnobLooks
{
    // The colours are matched to the fields by position, so a change to the field order of
    // KnobLook has to be repeated here and in black().
    KnobLook silver()
    {
        return {Palette::silverLight, Palette::silverDark, Palette::creamLight,
                Palette::creamDark,   Palette::ink,        Palette::ink};
    }

    KnobLook black()
    {
        return {Palette::graphiteLight, Palette::graphiteDark, Palette::creamLight,
                Palette::creamDark,     Palette::ink,          Palette::creamLight};
    }
} // namespace KnobLooks

namespace
{
    // Proportions of the round knob, as fractions of the picture size.
    constexpr float bodyRadius = 0.40f; // leaves room for the shadow
    // For a picture of 100 pixels the body radius is 40 and the cap radius 29.6, which leaves a
    // skirt 10.4 wide for the knurling and the outer mark.
    constexpr float capRadius = 0.74f;  // of the body radius

    // Paints what stays the same at every angle, from the skirt up to the dished top. Anything
    // that turns with the knob belongs in paintKnobPointer.
    void paintKnobBody (juce::Graphics& g, float size, const KnobLook& look)
    {
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        const float radius = bodyRadius * size;
        const auto body = circle (centre, radius);

        // Two shadows add up: a wide, soft one thrown to the lower right and a tight one that
        // darkens the edge where the knob meets the panel.
        Light::castShadow (g, body, 0.05f * size, {0.022f * size, 0.04f * size}, 0.6f);
        Light::castShadow (g, body, 0.012f * size, {0.0f, 0.01f * size}, 0.45f);

        g.setGradientFill (Light::across (body.getBounds(), look.skirtLit, look.skirtShaded));
        g.fillPath (body);

        // Knurling: a groove per ridge, and a bright flank on the ridges
        // that face the light.
        constexpr int ridges = 40;
        // The groove takes 0.3 of the distance between ridges. At size 100 the ridges are 6.28
        // pixels apart along the rim and a groove is about 1.9 wide.
        const float ridgeWidth = juce::MathConstants<float>::twoPi * radius / (float)ridges * 0.3f;
        for (int k = 0; k < ridges; ++k)
        {
            const auto dir = pointerDirection (360.0f * (float)k / (float)ridges);
            // The pointing direction turned by a right angle, so it runs along the rim and can
            // shift a stroke sideways off its groove.
            const juce::Point<float> side (-dir.y, dir.x);
            // The light comes from the top left. There dir is about (-0.7071, -0.7071) and facing
            // is 1; at the bottom right it is 0, and straight up, at (0, -1), about 0.85.
            const float facing = 0.5f * (1.0f - (dir.x + dir.y) * 0.7071f); // 1 toward the light
            juce::Path groove;
            groove.startNewSubPath (centre + dir * (0.84f * radius));
            groove.lineTo (centre + dir * (0.99f * radius));
            g.setColour (juce::Colours::black.withAlpha (0.22f));
            g.strokePath (groove, juce::PathStrokeType (ridgeWidth));
            g.setColour (juce::Colours::white.withAlpha (0.05f + 0.3f * facing));
            // The shift of 1.1 widths clears the groove: the two half widths, 0.5 and 0.35, add up
            // to only 0.85, so the bright flank never covers the dark line.
            g.strokePath (groove, juce::PathStrokeType (0.7f * ridgeWidth),
                          juce::AffineTransform::translation (side * (1.1f * ridgeWidth)));
        }

        Light::bevel (g, circle (centre, radius - 0.7f), 1.4f, 0.6f, 0.5f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (body, juce::PathStrokeType (0.8f));

        // The top stands above the ring and shades it.
        const float topRadius = capRadius * radius;
        const auto cap = circle (centre, topRadius);
        Light::castShadow (g, cap, 0.02f * size, {0.01f * size, 0.018f * size}, 0.55f);
        g.setGradientFill (Light::across (cap.getBounds(), look.capLit, look.capShaded));
        g.fillPath (cap);

        // A shallow dish: its near wall is shaded, its far wall lit.
        const auto dish = circle (centre, 0.86f * topRadius);
        // The order of dark and light is the reverse of the cap's, which makes the surface look
        // hollow. Both colours are nearly transparent, so the cap's own shading shows through.
        g.setGradientFill (Light::across (dish.getBounds(), juce::Colours::black.withAlpha (0.10f),
                                          juce::Colours::white.withAlpha (0.16f)));
        g.fillPath (dish);
        Light::sheen (g, centre.translated (-0.34f * topRadius, -0.4f * topRadius), 0.6f * topRadius, 0.4f);
        Light::bevel (g, circle (centre, topRadius - 0.7f), 1.4f, 0.85f, 0.45f);
    }

    // Paints the line on the cap and the mark on the skirt. At size 100 the line runs from radius
    // 5.6 to 25.6 and the mark from 32 to 38.6, on either side of the cap's edge at 29.6. A change
    // of capRadius must keep that edge between them.
    void paintKnobPointer (juce::Graphics& g, float size, const KnobLook& look, float degrees)
    {
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        const float radius = bodyRadius * size;
        const auto dir = pointerDirection (degrees);
        // The lower limit keeps the pointer readable on small knobs: size 40 would give 1.36 and
        // gets 2, while size 100 gives 3.4.
        const float width = juce::jmax (2.0f, 0.034f * size);
        const juce::PathStrokeType stroke (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        // An engraved line: the groove's far wall catches the light.
        juce::Path line;
        line.startNewSubPath (centre + dir * (0.14f * radius));
        line.lineTo (centre + dir * (0.64f * radius));
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        // The light copy, shifted to the lower right, must come first; the dark line then covers
        // all of it but a thin edge.
        g.strokePath (line, stroke, juce::AffineTransform::translation (0.5f, 0.7f));
        g.setColour (look.pointer);
        g.strokePath (line, stroke);

        juce::Path mark;
        mark.startNewSubPath (centre + dir * (0.80f * radius));
        mark.lineTo (centre + dir * (0.965f * radius));
        g.setColour (look.skirtMark);
        g.strokePath (mark,
                      juce::PathStrokeType (0.9f * width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void paintScaleKnob (juce::Graphics& g, const Frame& frame, bool twoSided, float degrees)
    {
        // The knob sits in the picture's left square; a value box takes
        // the rest.
        const float size = (float)frame.height;
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        // At size 100 the arc covers radius 39.25 to 46.75. It stays inside the square, whose half
        // width is 50, and clear of the knob's radius of 30.
        const float arcRadius = 0.43f * size;
        const float arcWidth = 0.075f * size;
        const juce::PathStrokeType arcStroke (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        juce::Path track;
        // JUCE measures these angles clockwise from the top, in radians, hence the conversion. The
        // final true starts a new sub-path, so no line leads into the arc.
        track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, juce::degreesToRadians (knobTravelStart),
                             juce::degreesToRadians (knobTravelEnd), true);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.strokePath (track, arcStroke);

        // A two-sided scale fills from the top in either direction, so at -60 degrees the arc runs
        // backwards from 0. A one-sided scale fills from the start of the travel.
        const float from = twoSided ? 0.0f : knobTravelStart;
        // At its resting value the arc has almost no length, but its rounded ends would still
        // paint an amber dot.
        if (std::abs (degrees - from) > 0.5f)
        {
            juce::Path value;
            value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, juce::degreesToRadians (from),
                                 juce::degreesToRadians (degrees), true);
            juce::Path lit;
            // The stroke is turned into an outline so that the halo and the fill use exactly the
            // same shape.
            arcStroke.createStrokedPath (lit, value);
            Light::glow (g, lit, Palette::amber.withAlpha (0.5f), 0.05f * size);
            g.setColour (Palette::amber);
            g.fillPath (lit);
        }

        // The knob itself: a plain cream top with a dark pointer.
        const float knobRadius = 0.3f * size;
        const auto body = circle (centre, knobRadius);
        Light::castShadow (g, body, 0.05f * size, {0.02f * size, 0.04f * size}, 0.6f);
        g.setGradientFill (Light::across (body.getBounds(), Palette::creamLight, Palette::creamDark));
        g.fillPath (body);
        Light::sheen (g, centre.translated (-0.3f * knobRadius, -0.35f * knobRadius), 0.6f * knobRadius, 0.35f);
        Light::bevel (g, circle (centre, knobRadius - 0.5f), 1.0f, 0.8f, 0.5f);

        const auto dir = pointerDirection (degrees);
        juce::Path line;
        line.startNewSubPath (centre + dir * (0.2f * knobRadius));
        // With its rounded end the pointer reaches radius 28.1 at size 100, just inside the knob's
        // 30.
        line.lineTo (centre + dir * (0.82f * knobRadius));
        g.setColour (Palette::ink);
        g.strokePath (line,
                      juce::PathStrokeType (0.07f * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

// With stop angles, frame n shows the angle at index n, so a list that is not empty needs an angle
// for every frame. With an empty list the knob follows the even travel. The picture is taken as
// square, with its side read from the width.
Drawer knob (KnobLook look, std::vector<float> stopAngles)
{
    // Held by a shared pointer, so copies of the drawer use the same layer.
    auto still = std::make_shared<StillLayer>();
    return [look, stopAngles, still] (juce::Graphics& g, const Frame& frame)
    {
        const float size = (float)frame.width;
        still->draw (g, frame, [&] (juce::Graphics& layer) { paintKnobBody (layer, size, look); });
        const float degrees = stopAngles.empty() ? travelAngle (frame) : stopAngles[(size_t)frame.index];
        paintKnobPointer (g, size, look, degrees);
    };
}

Drawer scaleKnob (bool twoSided)
{
    return [twoSided] (juce::Graphics& g, const Frame& frame)
    { paintScaleKnob (g, frame, twoSided, travelAngle (frame)); };
}
} // namespace Artwork
