/*
 * Supplies the lighting and basic geometry that the drawers share. The gradient from across sets
 * the light's direction, and bevel lays the same gradient along an outline. castShadow and glow
 * both go through blurred, which paints a mask and lets the framework blur it, then restores the
 * graphics state. bevel and sheen leave their gradient as the current fill, so a caller must set
 * its own colour before painting on.
 */
#include "Shading.h"

namespace Artwork
{
namespace Light
{
    juce::ColourGradient across (juce::Rectangle<float> area, juce::Colour lit, juce::Colour shaded)
    {
        // Half the extent of the area along the light's diagonal.
        const float reach = 0.5f * (area.getWidth() + area.getHeight()) * 0.5f;
        // The ends lie on a true 45-degree line through the centre, even when the area isn't
        // square: 100 by 100 gives a reach of 50, corner to corner, and 200 by 100 gives 75.
        const auto centre = area.getCentre();
        return juce::ColourGradient (lit, centre.translated (-reach, -reach), shaded, centre.translated (reach, reach),
                                     false);
    }

    namespace
    {
        // A blurred copy of `shape` in `colour`. The mask is drawn at the
        // exact (sub-pixel) offset; the framework's blur then spreads it.
        // Its radius r runs 2r passes of a three-pixel box, a spread of
        // about sqrt (4r / 3) pixels.
        void blurred (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float blurRadius,
                      juce::Point<float> offset)
        {
            const int radius = juce::jmax (1, juce::roundToInt (blurRadius));
            // Each of the 2r passes can carry ink one pixel further, so the margin must be at
            // least 2r or the blur is cut off square. A radius of 3 gives 8 pixels, two of them
            // spare.
            const auto area = (shape.getBounds() + offset).getSmallestIntegerContainer().expanded (2 * radius + 2);
            juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
            {
                juce::Graphics mg (mask);
                mg.setColour (juce::Colours::white);
                mg.fillPath (shape, juce::AffineTransform::translation (offset.x - (float)area.getX(),
                                                                        offset.y - (float)area.getY()));
            }
            juce::Graphics::ScopedSaveState state (g);
            // The mask's own corner is at 0, 0, so the origin moves to where the area sits in the
            // picture.
            g.setOrigin (area.getPosition());
            juce::DropShadow (colour, radius, {}).drawForImage (g, mask);
        }
    } // namespace

    void castShadow (juce::Graphics& g, const juce::Path& shape, float blurRadius, juce::Point<float> offset,
                     float opacity)
    {
        blurred (g, shape, juce::Colours::black.withAlpha (opacity), blurRadius, offset);
    }

    void glow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float blurRadius)
    {
        blurred (g, shape, colour, blurRadius, {});
    }

    void bevel (juce::Graphics& g, const juce::Path& outline, float thickness, float highlight, float shade,
                bool raised)
    {
        auto top = juce::Colours::white.withAlpha (highlight);
        auto bottom = juce::Colours::black.withAlpha (shade);
        if (!raised)
            std::swap (top, bottom);
        auto gradient = across (outline.getBounds(), top, bottom);
        // The clear midpoint leaves the edge unmarked where it turns from the lit side to the
        // shaded one.
        gradient.addColour (0.5, juce::Colours::transparentBlack);
        g.setGradientFill (gradient);
        g.strokePath (outline, juce::PathStrokeType (thickness));
    }

    void sheen (juce::Graphics& g, juce::Point<float> centre, float radius, float opacity)
    {
        // Both ends are white and only the alpha falls, reaching 0 at the ellipse's rim so that no
        // edge shows.
        juce::ColourGradient spot (juce::Colours::white.withAlpha (opacity), centre,
                                   juce::Colours::white.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
        g.setGradientFill (spot);
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    }
} // namespace Light

juce::Point<float> pointerDirection (float degrees)
{
    const float radians = juce::degreesToRadians (degrees);
    // Screen y grows downwards, hence the minus: 0 degrees gives (0, -1) and 90 gives (1, 0).
    return {std::sin (radians), -std::cos (radians)};
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path path;
    path.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    return path;
}
} // namespace Artwork
