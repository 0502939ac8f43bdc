/*
 * Draws two pictures that do not change from frame to frame: a dark display in its bezel, and a
 * round mark with a wave under a ring. Both drawers capture nothing and take their size from the
 * frame. They paint from back to front, so the order of the calls decides what covers what. The
 * display uses fixed pixel margins, while the mark's shapes scale with the picture.
 */
#include "Drawers.h"
#include "Shading.h"

namespace Artwork
{
Drawer displayFrame()
{
    return [] (juce::Graphics& g, const Frame& frame)
    {
        const auto bounds = frame.bounds();
        juce::Path bezel;
        bezel.addRoundedRectangle (bounds.reduced (2.0f), 12.0f);
        // The shadow goes first so that the bezel's fill covers its inner part.
        Light::castShadow (g, bezel, 2.0f, {0.0f, 1.5f}, 0.6f);
        g.setGradientFill (Light::across (bounds, Palette::graphiteLight, Palette::graphiteDark));
        g.fillPath (bezel);
        Light::bevel (g, bezel, 1.5f, 0.25f, 0.6f);

        const auto screenArea = bounds.reduced (10.0f);
        juce::Path screen;
        screen.addRoundedRectangle (screenArea, 7.0f);
        juce::ColourGradient glass (juce::Colour (0xff101114), screenArea.getTopLeft(), juce::Colour (0xff08090a),
                                    screenArea.getBottomLeft(), false);
        g.setGradientFill (glass);
        g.fillPath (screen);
        {
            // The clip keeps the rows and the sheen inside the rounded corners. It ends with this
            // block, so the bevel below can draw on the screen's edge unclipped.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (screen);
            // Faint rows, like the lines of a display, and the glass's sheen.
            g.setColour (juce::Colours::white.withAlpha (0.025f));
            // One-pixel rows, four pixels apart: in a picture 183 high the screen runs from y 10
            // to 173 and gets 41 rows, from 12 to 172.
            for (float y = screenArea.getY() + 2.0f; y < screenArea.getBottom(); y += 4.0f)
                g.fillRect (screenArea.withY (y).withHeight (1.0f));
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.05f), screenArea.getTopLeft(),
                                        juce::Colours::white.withAlpha (0.0f), screenArea.getRelativePoint (0.0f, 0.4f),
                                        false);
            g.setGradientFill (sheen);
            g.fillRect (screenArea);
        }
        Light::bevel (g, screen, 1.5f, 0.2f, 0.8f, false);
    };
}

Drawer logo()
{
    return [] (juce::Graphics& g, const Frame& frame)
    {
        // The shorter side sets the scale, so the mark stays round and fits in a picture that is
        // not square.
        const float size = (float)juce::jmin (frame.width, frame.height);
        const auto centre = frame.bounds().getCentre();

        const auto disc = circle (centre, 0.45f * size);
        Light::castShadow (g, disc, 0.025f * size, {0.008f * size, 0.016f * size}, 0.6f);
        g.setGradientFill (Light::across (disc.getBounds(), Palette::graphiteLight, Palette::graphiteDark));
        g.fillPath (disc);
        Light::bevel (g, disc, 3.0f, 0.3f, 0.6f);

        // One period of a wave, running under a ring.
        juce::Path wave;
        const float span = 0.33f * size, height = 0.13f * size;
        for (int i = 0; i <= 96; ++i)
        {
            const float t = (float)i / 96.0f;
            // y grows downwards, so subtracting the sine puts the first half of the wave above the
            // centre.
            const juce::Point<float> p (centre.x - span + 2.0f * span * t,
                                        centre.y - height * std::sin (juce::MathConstants<float>::twoPi * t));
            if (i == 0)
                wave.startNewSubPath (p);
            else
                wave.lineTo (p);
        }
        // The glow and the fill need an outline, so the open line is first turned into a closed
        // shape.
        juce::Path waveShape;
        juce::PathStrokeType (0.05f * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (waveShape, wave);
        Light::glow (g, waveShape, Palette::red.withAlpha (0.8f), 0.03f * size);
        g.setColour (Palette::red);
        g.fillPath (waveShape);

        // Drawn after the wave to hide its ends: the ring covers radii from 0.305 to 0.375 of the
        // size, and the wave's rounded ends reach 0.33 + 0.025 = 0.355.
        juce::Path ring;
        juce::PathStrokeType (0.07f * size).createStrokedPath (ring, circle (centre, 0.34f * size));
        Light::castShadow (g, ring, 0.012f * size, {0.004f * size, 0.009f * size}, 0.6f);
        g.setGradientFill (Light::across (ring.getBounds(), Palette::creamLight, Palette::creamDark));
        g.fillPath (ring);
        Light::bevel (g, ring, 2.0f, 0.7f, 0.4f);
    };
}
} // namespace Artwork
