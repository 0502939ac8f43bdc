/*
 * Paints the large still surfaces: the panel's face or a patch cut from it, the frame of the
 * display, and the logo. Each drawer ignores the frame index and uses the frame only for its size.
 * The panel works in fixed canvas pixels, so that patches match the full face, while the logo
 * scales with its picture and the display frame keeps fixed borders around a variable screen.
 */
#include "Drawers.h"
#include "Shading.h"

namespace Artwork
{
namespace
{
    // The main panel's full face, in canvas pixels.
    constexpr int canvasWidth = 2066;
    // The gradient, the frame line and the screws are all placed from these two sizes, and panel()
    // compares against them to tell a patch from the full face.
    constexpr int canvasHeight = 1308;

    // The slot is built around the origin, turned there and only then moved to the screw; turning
    // it after the move would swing it around the canvas corner. With radius 9 it is 14.4 long and
    // stays inside the head, which is 18 across.
    void paintScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotDegrees)
    {
        const auto head = circle (centre, radius);
        Light::castShadow (g, head, 2.0f, {1.0f, 2.0f}, 0.6f);
        g.setGradientFill (Light::across (head.getBounds(), Palette::silverLight, Palette::silverDark));
        g.fillPath (head);
        Light::bevel (g, head, 1.0f, 0.6f, 0.5f);
        juce::Path slot;
        slot.addRectangle (-0.8f * radius, -1.2f, 1.6f * radius, 2.4f);
        slot.applyTransform (
            juce::AffineTransform::rotation (juce::degreesToRadians (slotDegrees)).translated (centre));
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        // A light copy peeps out at the lower right of the dark slot, so the slot looks cut into
        // the metal.
        g.fillPath (slot, juce::AffineTransform::translation (0.5f, 0.6f));
        g.setColour (Palette::ink);
        g.fillPath (slot);
    }

    // Paints the whole canvas whatever part is wanted; the caller shifts the origin to choose what
    // lands in the picture. That way a patch has the same shades as the face around it.
    void paintFace (juce::Graphics& g)
    {
        const auto canvas = juce::Rectangle<float> ((float)canvasWidth, (float)canvasHeight);
        juce::ColourGradient face (Palette::panelLight, canvas.getTopLeft(), Palette::panelDark, canvas.getBottomLeft(),
                                   false);
        // The middle tone sits 40 per cent down, at about y = 523, so the face darkens unevenly
        // from top to bottom.
        face.addColour (0.4, Palette::panel);
        g.setGradientFill (face);
        g.fillRect (canvas);

        // The sheet's folded edge and an inner frame line.
        juce::Path edge;
        edge.addRoundedRectangle (canvas.reduced (3.0f), 8.0f);
        Light::bevel (g, edge, 3.0f, 0.12f, 0.6f);
        g.setColour (Palette::panelLine);
        g.drawRoundedRectangle (canvas.reduced (22.0f), 12.0f, 2.0f);

        // The screw centres lie 38 pixels from the sides. A head of radius 9 reaches to 29 and so
        // clears the frame line at 22.
        const float inset = 38.0f;
        paintScrew (g, {inset, inset}, 9.0f, 30.0f);
        paintScrew (g, {canvas.getRight() - inset, inset}, 9.0f, 75.0f);
        paintScrew (g, {inset, canvas.getBottom() - inset}, 9.0f, 110.0f);
        paintScrew (g, {canvas.getRight() - inset, canvas.getBottom() - inset}, 9.0f, 160.0f);
    }
} // namespace

// Shows the part of the face that canvasArea names, without scaling, so the frame is expected to
// have that area's size. For an area at (100, 200) the origin moves to (-100, -200), which puts
// that canvas point at the picture's top left.
Drawer panel (juce::Rectangle<int> canvasArea)
{
    return [canvasArea] (juce::Graphics& g, const Frame& frame)
    {
        {
            // The shift of the origin must end before the edge line is drawn, since that line is
            // placed in the picture's own coordinates.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (-canvasArea.getPosition());
            paintFace (g);
        }
        // An overlay is a patch on the face: mark its edge faintly.
        if (canvasArea.getWidth() < canvasWidth || canvasArea.getHeight() < canvasHeight)
        {
            // Being smaller than the canvas in one direction is enough to count as a patch; the
            // full face gets no such line.
            g.setColour (Palette::panelLine.withAlpha (0.8f));
            g.drawRoundedRectangle (frame.bounds().reduced (30.0f), 10.0f, 2.0f);
        }
    };
}

Drawer displayFrame()
{
    return [] (juce::Graphics& g, const Frame& frame)
    {
        const auto bounds = frame.bounds();
        juce::Path bezel;
        bezel.addRoundedRectangle (bounds.reduced (2.0f), 12.0f);
        Light::castShadow (g, bezel, 2.0f, {0.0f, 1.5f}, 0.6f);
        g.setGradientFill (Light::across (bounds, Palette::graphiteLight, Palette::graphiteDark));
        g.fillPath (bezel);
        Light::bevel (g, bezel, 1.5f, 0.25f, 0.6f);

        // The bezel starts 2 pixels in and the screen 10, so 8 pixels of bezel show around the
        // glass.
        const auto screenArea = bounds.reduced (10.0f);
        juce::Path screen;
        screen.addRoundedRectangle (screenArea, 7.0f);
        juce::ColourGradient glass (juce::Colour (0xff101114), screenArea.getTopLeft(), juce::Colour (0xff08090a),
                                    screenArea.getBottomLeft(), false);
        g.setGradientFill (glass);
        g.fillPath (screen);
        {
            juce::Graphics::ScopedSaveState state (g);
            // The rows and the sheen are plain rectangles and would spill over the screen's
            // rounded corners without this clip.
            g.reduceClipRegion (screen);
            // Faint rows, like the lines of a display, and the glass's sheen.
            g.setColour (juce::Colours::white.withAlpha (0.025f));
            // One-pixel rows, four pixels apart: with the screen's top at 10 they lie at 12, 16,
            // 20 and so on.
            for (float y = screenArea.getY() + 2.0f; y < screenArea.getBottom(); y += 4.0f)
                g.fillRect (screenArea.withY (y).withHeight (1.0f));
            // The sheen fades to nothing 40 per cent down; below that the fill is fully
            // transparent, so covering the whole screen does no harm.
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
        const float size = (float)juce::jmin (frame.width, frame.height);
        const auto centre = frame.bounds().getCentre();

        const auto disc = circle (centre, 0.45f * size);
        Light::castShadow (g, disc, 0.025f * size, {0.008f * size, 0.016f * size}, 0.6f);
        g.setGradientFill (Light::across (disc.getBounds(), Palette::graphiteLight, Palette::graphiteDark));
        g.fillPath (disc);
        Light::bevel (g, disc, 3.0f, 0.3f, 0.6f);

        // One period of a wave, running under a ring.
        juce::Path wave;
        // Both are half sizes: at size 100 the wave runs 33 pixels to each side of the centre and
        // swings 13 up and down.
        const float span = 0.33f * size, height = 0.13f * size;
        // The loop includes 96, so the last of the 97 points falls exactly on the end of the
        // period.
        for (int i = 0; i <= 96; ++i)
        {
            const float t = (float)i / 96.0f;
            // The sine is subtracted because y grows downwards; the first half of the wave
            // therefore rises above the centre.
            const juce::Point<float> p (centre.x - span + 2.0f * span * t,
                                        centre.y - height * std::sin (juce::MathConstants<float>::twoPi * t));
            if (i == 0)
                wave.startNewSubPath (p);
            else
                wave.lineTo (p);
        }
        juce::Path waveShape;
        juce::PathStrokeType (0.05f * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (waveShape, wave);
        Light::glow (g, waveShape, Palette::red.withAlpha (0.8f), 0.03f * size);
        g.setColour (Palette::red);
        g.fillPath (waveShape);

        juce::Path ring;
        // The ring is painted after the wave to hide its ends. At size 100 it covers radius 30.5
        // to 37.5, and the wave's rounded ends reach from about 30.5 to 35.5. A change to the
        // span, the stroke or the ring has to keep the ends underneath.
        juce::PathStrokeType (0.07f * size).createStrokedPath (ring, circle (centre, 0.34f * size));
        Light::castShadow (g, ring, 0.012f * size, {0.004f * size, 0.009f * size}, 0.6f);
        g.setGradientFill (Light::across (ring.getBounds(), Palette::creamLight, Palette::creamDark));
        g.fillPath (ring);
        Light::bevel (g, ring, 2.0f, 0.7f, 0.4f);
    };
}
} // namespace Artwork
