/*
 * Draws a lever switch from a mount that stays the same and a lever whose lean follows the
 * picture's position in the strip. One routine serves both strip lengths: two pictures give the
 * two leaning ends, and a third adds the middle, painted as a separate end-on view. Sizes scale
 * with the picture height, while the width only sets the centre.
 */
#include "Drawers.h"
#include "Shading.h"

#include <memory>

namespace Artwork
{
namespace
{
    // Proportions as fractions of the picture height.
    constexpr float rimRadius = 0.27f;
    constexpr float nutRadius = 0.17f;
    // The tip's outer edge lies 0.42 + 0.085 = 0.505 of the height from the axis. In a 110 x 90
    // picture that is 45.5 pixels, within the 55 between centre and side.
    constexpr float leverReach = 0.42f; // the lever's tip from the axis, when leaning
    constexpr float tipRadius = 0.085f;

    // Uses only the frame's size and the rim colour, never its index, because the result is kept
    // as the still layer.
    void paintMount (juce::Graphics& g, const Frame& frame, bool darkRim)
    {
        const float h = (float)frame.height;
        const juce::Point<float> centre (0.5f * (float)frame.width, 0.5f * h);

        const auto rim = circle (centre, rimRadius * h);
        Light::castShadow (g, rim, 0.05f * h, {0.02f * h, 0.04f * h}, 0.6f);
        g.setGradientFill (darkRim ? Light::across (rim.getBounds(), Palette::graphiteLight, Palette::graphiteDark)
                                   : Light::across (rim.getBounds(), Palette::creamLight, Palette::creamDark));
        g.fillPath (rim);
        Light::bevel (g, circle (centre, rimRadius * h - 0.6f), 1.2f, darkRim ? 0.35f : 0.8f, 0.5f);

        // A hexagonal nut on the threaded bush.
        juce::Path nut;
        // Corners at 30, 90, 150, 210, 270 and 330 degrees on one radius form a regular hexagon;
        // closing the path adds the sixth side.
        for (int i = 0; i < 6; ++i)
        {
            const auto corner = centre + pointerDirection (30.0f + 60.0f * (float)i) * (nutRadius * h);
            if (i == 0)
                nut.startNewSubPath (corner);
            else
                nut.lineTo (corner);
        }
        nut.closeSubPath();
        Light::castShadow (g, nut, 0.02f * h, {0.01f * h, 0.02f * h}, 0.5f);
        g.setGradientFill (Light::across (nut.getBounds(), Palette::silverLight, Palette::silverDark));
        g.fillPath (nut);
        Light::bevel (g, nut, 1.0f, 0.7f, 0.5f);

        const auto bush = circle (centre, 0.1f * h);
        // The two silvers are passed in the opposite order to the nut's, so the bush stands out
        // against it.
        g.setGradientFill (Light::across (bush.getBounds(), Palette::silverDark, Palette::silverLight));
        g.fillPath (bush);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (bush, juce::PathStrokeType (0.8f));
    }

    void paintLever (juce::Graphics& g, const Frame& frame)
    {
        const float h = (float)frame.height;
        const juce::Point<float> centre (0.5f * (float)frame.width, 0.5f * h);
        // -1 leans left, 0 points at the viewer, +1 leans right.
        const float lean = frame.count > 1 ? 2.0f * frame.position() - 1.0f : 0.0f;

        // Three pictures give leans of -1, 0 and 1, so only the middle one comes here; two give -1
        // and 1 and skip it. A single picture also counts as upright. The tolerance avoids an
        // exact comparison of floats.
        if (std::abs (lean) < 0.01f)
        {
            // Seen end on: the ball tip over the bush.
            const auto tip = circle (centre.translated (-0.01f * h, -0.015f * h), 0.12f * h);
            Light::castShadow (g, tip, 0.05f * h, {0.04f * h, 0.07f * h}, 0.6f);
            g.setGradientFill (Light::across (tip.getBounds(), Palette::silverLight, Palette::silverDark));
            g.fillPath (tip);
            Light::sheen (g, centre.translated (-0.045f * h, -0.055f * h), 0.07f * h, 0.8f);
            Light::bevel (g, tip, 1.0f, 0.5f, 0.6f);
            return;
        }

        // The sign of the lean carries into the reach, so one set of points serves both sides: at
        // a height of 90 the tip moves 37.8 pixels left or right.
        const float reach = lean * leverReach * h;
        const auto tipCentre = centre.translated (reach, -0.02f * h);
        juce::Path shaft;
        // The shaft tapers from 0.12 of the height at the bush to 0.09 at the tip.
        shaft.startNewSubPath (centre.translated (0.0f, -0.06f * h));
        shaft.lineTo (tipCentre.translated (0.0f, -0.045f * h));
        shaft.lineTo (tipCentre.translated (0.0f, 0.045f * h));
        shaft.lineTo (centre.translated (0.0f, 0.06f * h));
        shaft.closeSubPath();
        const auto tip = circle (tipCentre, tipRadius * h);
        // Shaft and tip are joined to cast one shadow, since two separate ones would darken their
        // overlap twice. They are still filled apart, each with its own gradient.
        juce::Path lever (shaft);
        lever.addPath (tip);

        Light::castShadow (g, lever, 0.04f * h, {0.03f * h, 0.08f * h}, 0.6f);
        // Chrome: a bright band along the upper side of the round shaft.
        const auto bounds = shaft.getBounds();
        // Both end points share the same x, so the gradient runs straight down across the shaft
        // whichever way the lever leans.
        juce::ColourGradient chrome (Palette::silver, bounds.getTopLeft(), Palette::silverDark.darker (0.4f),
                                     bounds.getBottomLeft(), false);
        chrome.addColour (0.3, Palette::silverLight.brighter (0.3f));
        g.setGradientFill (chrome);
        g.fillPath (shaft);
        g.setGradientFill (Light::across (tip.getBounds(), Palette::silverLight, Palette::silverDark));
        g.fillPath (tip);
        Light::sheen (g, tipCentre.translated (-0.03f * h, -0.035f * h), 0.05f * h, 0.8f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.strokePath (lever, juce::PathStrokeType (0.7f));
    }
} // namespace

Drawer flipSwitch (bool darkRim)
{
    auto still = std::make_shared<StillLayer>();
    return [darkRim, still] (juce::Graphics& g, const Frame& frame)
    {
        // The mount has to be down before the lever, which overlaps the bush, nut and rim.
        still->draw (g, frame, [&] (juce::Graphics& layer) { paintMount (layer, frame, darkRim); });
        paintLever (g, frame);
    };
}
} // namespace Artwork
