/*
 * Paints an indicator lamp in one of two states, lit or unlit, as a lens set into a metal bezel.
 * The order carries the effect: the bezel comes first, a lit lamp then throws its light over it,
 * and the lens is painted on top with its glass colour, bevel and reflection. Position and size
 * come from the options as fractions of the frame, so one set of options suits pictures of
 * different sizes.
 */
#include "Drawers.h"
#include "Shading.h"

namespace Artwork
{
namespace
{
    // Any frame after the first counts as lit; there are no steps of brightness in between.
    void paintLamp (juce::Graphics& g, const Frame& frame, const LampOptions& options)
    {
        const float w = (float)frame.width, h = (float)frame.height;
        const bool lit = frame.index > 0;
        const auto centre = juce::Point<float> (options.centreX * w, options.centreY * h);

        juce::Rectangle<float> lensArea;
        if (options.shape == LampShape::round)
        {
            // A round lamp takes its diameter from the height alone and ignores the width option.
            const float d = options.height * h;
            lensArea = juce::Rectangle<float> (d, d).withCentre (centre);
        }
        else
            lensArea = juce::Rectangle<float> (options.width * w, options.height * h).withCentre (centre);
        const float small = juce::jmin (lensArea.getWidth(), lensArea.getHeight());
        const float corner = options.shape == LampShape::round ? 0.5f * small : 0.3f * small;

        // The bezel: a ring around the lens, standing out of the panel.
        const float rimWidth = juce::jmax (2.0f, std::round (0.22f * small));
        const auto rimArea = lensArea.expanded (rimWidth);
        juce::Path rim;
        // Adding the rim width to the corner radius keeps the ring equally wide around the
        // corners.
        rim.addRoundedRectangle (rimArea, corner + rimWidth);
        Light::castShadow (g, rim, 0.3f * rimWidth, {0.3f * rimWidth, 0.6f * rimWidth}, 0.6f);
        if (options.darkRim)
            g.setGradientFill (Light::across (rimArea, Palette::graphite, Palette::graphiteDark.darker (0.5f)));
        else
            g.setGradientFill (Light::across (rimArea, Palette::silverLight, Palette::silverDark));
        g.fillPath (rim);
        Light::bevel (g, rim, 1.0f, options.darkRim ? 0.3f : 0.6f, 0.5f);

        juce::Path lens;
        lens.addRoundedRectangle (lensArea, corner);

        if (lit)
        {
            // The light spills over the bezel and a little beyond; the
            // halo stays inside the picture.
            const float room = 0.5f * juce::jmin (w, h) - 0.5f * small;
            // The first halo grows with the space around the lens: a 20 pixel lens in a 40 x 40
            // picture leaves 10, which gives 4. The lower limit of 1 covers a lens that nearly
            // fills the picture.
            Light::glow (g, rim, options.lit.withAlpha (0.45f), juce::jmax (1.0f, 0.4f * room));
            Light::glow (g, lens, options.lit.withAlpha (0.9f), 0.8f * rimWidth);
            Light::glow (g, lens, options.lit.withAlpha (0.7f), 0.4f * rimWidth);
        }

        g.setColour (juce::Colours::black);
        g.fillPath (lens);
        auto inner = lens;
        // Takes one pixel off each side, so the black lens below remains as a thin seam. The lens
        // must be larger than 2 pixels both ways.
        inner.applyTransform (juce::AffineTransform::scale (1.0f - 2.0f / lensArea.getWidth(),
                                                            1.0f - 2.0f / lensArea.getHeight(), centre.x, centre.y));
        // Lit: a hot core fading to the lamp's colour; unlit: the dark
        // tinted glass.
        const auto edgePoint = centre + (lensArea.getBottomRight() - centre) * 1.05f;
        // The gradient ends just beyond the lens's corner, so its last colour is not reached
        // inside. On a round lens the edge lies about two thirds of the way along.
        juce::ColourGradient fill;
        if (lit)
        {
            fill = juce::ColourGradient (options.lit.interpolatedWith (juce::Colours::white, 0.75f), centre,
                                         options.lit.darker (0.25f), edgePoint, true);
            // Most of the white is gone by 45 per cent of the way, from 0.75 down to 0.15, which
            // keeps the hot core small.
            fill.addColour (0.45, options.lit.interpolatedWith (juce::Colours::white, 0.15f));
        }
        else
            fill = juce::ColourGradient (options.unlit.brighter (0.25f), centre, options.unlit.darker (0.5f), edgePoint,
                                         true);
        g.setGradientFill (fill);
        g.fillPath (inner);
        Light::bevel (g, lens, 1.0f, 0.2f, 0.6f, false);

        // The glass reflects the light at its top left.
        juce::Graphics::ScopedSaveState state (g);
        // The reflection is a soft spot near the edge; the clip keeps it on the glass and off the
        // bezel.
        g.reduceClipRegion (inner);
        Light::sheen (g, lensArea.getRelativePoint (0.3f, 0.28f), 0.3f * small, lit ? 0.4f : 0.3f);
    }
} // namespace

Drawer lamp (LampOptions options)
{
    return [options] (juce::Graphics& g, const Frame& frame) { paintLamp (g, frame, options); };
}
} // namespace Artwork
