/*
 * Draws a knob with a pointed head on a knurled base, one picture per frame. The returned drawer
 * paints the base through a shared StillLayer, then the head over it at the angle stopAngles holds
 * for the frame's index. The head's outline is turned as geometry before any shading is applied,
 * so gradients, shadows and bevels are worked out in fixed picture coordinates and the light keeps
 * its direction.
 */
#include "Drawers.h"
#include "Shading.h"

#include <memory>

namespace Artwork
{
namespace
{
    // Proportions as fractions of the picture size.
    constexpr float baseRadius = 0.36f;  // the knurled round base
    constexpr float tailRadius = 0.19f;  // the head's rounded back
    constexpr float tailOffset = 0.035f; // the back's centre behind the axis
    constexpr float noseLength = 0.425f; // axis to the tip
    constexpr float hubRadius = 0.105f;  // the domed middle

    void paintBase (juce::Graphics& g, float size)
    {
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        const float radius = baseRadius * size;
        const auto base = circle (centre, radius);
        Light::castShadow (g, base, 0.04f * size, {0.018f * size, 0.032f * size}, 0.6f);
        g.setGradientFill (Light::across (base.getBounds(), Palette::graphiteLight, Palette::graphiteDark));
        g.fillPath (base);

        constexpr int ridges = 48;
        for (int k = 0; k < ridges; ++k)
        {
            const auto dir = pointerDirection (360.0f * (float)k / (float)ridges);
            // Projects the ridge's direction on the light's diagonal; 0.7071 is 1 / sqrt (2). A
            // ridge at the top left gets facing 1 and alpha 0.26, one at the bottom right gets 0
            // and alpha 0.04.
            const float facing = 0.5f * (1.0f - (dir.x + dir.y) * 0.7071f);
            juce::Path ridge;
            ridge.startNewSubPath (centre + dir * (0.8f * radius));
            ridge.lineTo (centre + dir * (0.985f * radius));
            g.setColour (juce::Colours::white.withAlpha (0.04f + 0.22f * facing));
            g.strokePath (ridge, juce::PathStrokeType (1.2f));
        }
        // The circle is inset by half the stroke's width, so the bevel ends at the base's edge
        // instead of spilling over it.
        Light::bevel (g, circle (centre, radius - 0.7f), 1.4f, 0.45f, 0.6f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.strokePath (base, juce::PathStrokeType (0.8f));
    }

    // The head pointing straight up; the caller turns it.
    juce::Path headShape (float size)
    {
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        const juce::Point<float> back = centre.translated (0.0f, tailOffset * size);
        const juce::Point<float> tip = centre.translated (0.0f, -noseLength * size);
        const float radius = tailRadius * size;
        // Where the nose's straight sides touch the round back.
        const float touch = std::acos (radius / back.getDistanceFrom (tip));

        juce::Path head;
        head.startNewSubPath (tip);
        // A tangent meets the radius at a right angle, so cos (touch) is radius over the distance
        // from back to tip: 0.19 / 0.46, about 65.6 degrees at any size. The tip must stay outside
        // the round back, or acos has no answer.
        head.lineTo (back + pointerDirection (juce::radiansToDegrees (touch)) * radius);
        // The arc continues the same sub-path clockwise from the right touching point, round the
        // bottom, to the left one. Closing the path then draws the left side up to the tip.
        head.addCentredArc (back.x, back.y, radius, radius, 0.0f, touch, juce::MathConstants<float>::twoPi - touch);
        head.closeSubPath();
        return head.createPathWithRoundedCorners (0.05f * size);
    }

    void paintHead (juce::Graphics& g, float size, float degrees)
    {
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        const auto turn = juce::AffineTransform::rotation (juce::degreesToRadians (degrees), centre.x, centre.y);
        auto head = headShape (size);
        head.applyTransform (turn);

        // Light and shadow stay put while the head turns.
        Light::castShadow (g, head, 0.045f * size, {0.02f * size, 0.036f * size}, 0.65f);
        // The gradient spans a fixed square, not the head's bounds, which change as it turns; a
        // given point of the picture keeps its shade at every angle.
        g.setGradientFill (Light::across (juce::Rectangle<float> (size, size).reduced (0.08f * size),
                                          Palette::creamLight, Palette::creamDark));
        g.fillPath (head);
        {
            // The clip keeps the sheen on the head. It ends with this block, because the strokes
            // below straddle the outline and would lose their outer half.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (head);
            Light::sheen (g, centre.translated (-0.12f * size, -0.14f * size), 0.3f * size, 0.35f);
        }
        Light::bevel (g, head, 2.0f, 0.8f, 0.55f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (head, juce::PathStrokeType (0.8f));

        // The engraved line from the hub to the nose.
        const auto dir = pointerDirection (degrees);
        juce::Path line;
        // The line runs from 0.145 to 0.37 of the size from the centre, clear of the hub's 0.105
        // and short of the tip's 0.425.
        line.startNewSubPath (centre + dir * ((hubRadius + 0.04f) * size));
        line.lineTo (centre + dir * ((noseLength - 0.055f) * size));
        const juce::PathStrokeType stroke (0.03f * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        // The pale copy goes down first, shifted to the lower right, so the ink line covers all
        // but a thin lit edge.
        g.strokePath (line, stroke, juce::AffineTransform::translation (0.6f, 0.8f));
        g.setColour (Palette::ink);
        g.strokePath (line, stroke);

        // The round hub: the same in every picture.
        const auto hub = circle (centre, hubRadius * size);
        Light::castShadow (g, hub, 0.015f * size, {0.006f * size, 0.012f * size}, 0.35f);
        g.setGradientFill (Light::across (hub.getBounds(), Palette::creamLight, Palette::cream));
        g.fillPath (hub);
        Light::sheen (g, centre.translated (-0.035f * size, -0.04f * size), 0.07f * size, 0.5f);
        Light::bevel (g, circle (centre, hubRadius * size - 0.6f), 1.2f, 0.7f, 0.45f);
    }
} // namespace

Drawer pointerKnob (std::vector<float> stopAngles)
{
    // Held by shared pointer so that copies of the drawer use the same painted base.
    auto still = std::make_shared<StillLayer>();
    return [stopAngles, still] (juce::Graphics& g, const Frame& frame)
    {
        // The width alone sets the scale and the centre, so the picture is expected to be square.
        const float size = (float)frame.width;
        still->draw (g, frame, [&] (juce::Graphics& layer) { paintBase (layer, size); });
        paintHead (g, size, stopAngles[(size_t)frame.index]);
    };
}
} // namespace Artwork
