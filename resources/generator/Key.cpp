/*
 * Paints the pictures of a key, one frame per call, from back to front: shadow, cap, face, bevels
 * and last the mark. The frame index decides whether the cap sits pressed, and the frame position
 * decides how brightly it is lit. Labels and the padlock become paths that share one lit-mark
 * painter, while the two lamp marks share a glass window painter. All sizes derive from the
 * shorter side of the frame, except the marks' pixel scale and a few fine line widths.
 */
#include "Drawers.h"
#include "PixelFont.h"
#include "Shading.h"

namespace Artwork
{
namespace
{
    // A padlock in the font's own pixels (7 x 9), so it sits with the
    // labels of the other keys.
    const char* const padlockPixels[] = {"..###..", ".#...#.", ".#...#.", ".#...#.", "#######",
                                         "###.###", "###.###", "#######", "#######"};

    // Builds one square per '#'. The width comes from the first row, so there must be at least one
    // row and none may be shorter than it. Left and top are rounded to whole pixels, which keeps
    // the squares' edges sharp. The padlock at scale 2 is 14 x 18, so around (50, 50) it starts at
    // (43, 41).
    juce::Path pixelPicture (const char* const* rows, int rowCount, juce::Point<float> centre, int scale)
    {
        const int columns = (int)std::strlen (rows[0]);
        const float left = std::round (centre.x - 0.5f * (float)(columns * scale));
        const float top = std::round (centre.y - 0.5f * (float)(rowCount * scale));
        juce::Path path;
        for (int y = 0; y < rowCount; ++y)
            for (int x = 0; x < columns; ++x)
                if (rows[y][x] == '#')
                    path.addRectangle (left + (float)(x * scale), top + (float)(y * scale), (float)scale, (float)scale);
        return path;
    }

    // A mark on a key face, lit to `level` (0 unlit, 1 fully lit).
    void paintLitMark (juce::Graphics& g, const juce::Path& mark, float level, float size)
    {
        // An unlit mark takes the plain label colour and no halo; the red blend below starts only
        // above 0.
        if (level <= 0.0f)
        {
            g.setColour (Palette::label);
            g.fillPath (mark);
            return;
        }
        // The halo goes down first so that the mark's own fill stays crisp on top of it.
        Light::glow (g, mark, Palette::red.withAlpha (0.9f * level), 0.07f * size);
        g.setColour (Palette::red.interpolatedWith (Palette::redHot, 0.3f * level));
        g.fillPath (mark);
    }

    // Layers a window of coloured glass: black lens, halo, a slightly smaller coloured fill, bevel
    // and reflection. The roundness is a share of the height, so 0.5 turns a square window into a
    // circle.
    void paintLampWindow (juce::Graphics& g, juce::Rectangle<float> window, float level, float size, float roundness)
    {
        juce::Path lens;
        lens.addRoundedRectangle (window, roundness * window.getHeight());
        g.setColour (juce::Colours::black);
        g.fillPath (lens);
        const auto lensColour = Palette::redOff.interpolatedWith (Palette::red, level);
        if (level > 0.0f)
            Light::glow (g, lens, Palette::red.withAlpha (0.85f * level * level), 0.08f * size);
        // Shrinks the fill by one pixel on each side, which leaves a black seam around it: a width
        // of 40 gives the factor 0.95 and so 38. The window must be larger than 2 pixels both
        // ways, or the factor drops to zero or below.
        auto inner = lens;
        inner.applyTransform (juce::AffineTransform::scale (1.0f - 2.0f / window.getWidth(),
                                                            1.0f - 2.0f / window.getHeight(), window.getCentreX(),
                                                            window.getCentreY()));
        // A radial fill from the centre to the corner. The squared level holds the hot core back
        // at low light: level 0.5 mixes in about 0.11 of the hot red, level 1 mixes in 0.45.
        juce::ColourGradient fill (lensColour.interpolatedWith (Palette::redHot, 0.45f * level * level),
                                   window.getCentre(), lensColour.darker (0.35f), window.getTopLeft(), true);
        g.setGradientFill (fill);
        g.fillPath (inner);
        Light::bevel (g, lens, 1.0f, 0.25f, 0.7f, false);
        // The lens's glassy top reflects the light.
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.fillRoundedRectangle (window.reduced (2.0f).withHeight (0.35f * window.getHeight()),
                                0.2f * window.getHeight());
    }

    void paintKey (juce::Graphics& g, const Frame& frame, const PixelFont& font, const KeyOptions& options)
    {
        const float w = (float)frame.width, h = (float)frame.height;
        const float size = juce::jmin (w, h);
        // The press is a single step between frame 0 and frame 1. In later frames only the level
        // can still change the picture.
        const bool pressed = frame.index > 0;
        const float level = frame.position();

        // Room for the shadow below and to the right.
        auto area = juce::Rectangle<float> (w, h)
                        .withTrimmedLeft (std::round (0.08f * size))
                        .withTrimmedRight (std::round (0.1f * size))
                        .withTrimmedTop (std::round (0.07f * size))
                        .withTrimmedBottom (std::round (0.13f * size));
        // The pressed cap moves down into the room kept for the shadow. At size 80 it moves 2
        // pixels, and the margin below is 10.
        if (pressed)
            area = area.translated (0.0f, std::round (0.025f * size));

        juce::Path cap;
        if (options.shape == KeyShape::round)
        {
            // A circle must fit both ways. An 80 x 80 frame leaves an area of 66 x 64, so the
            // diameter is 64.
            const float d = juce::jmin (area.getWidth(), area.getHeight());
            cap.addEllipse (area.withSizeKeepingCentre (d, d));
        }
        else
            cap.addRoundedRectangle (area, 0.13f * size);

        // A pressed cap lies closer to the panel, so its shadow is tighter and falls less far
        // away.
        if (pressed)
            Light::castShadow (g, cap, 0.035f * size, {0.01f * size, 0.02f * size}, 0.7f);
        else
            Light::castShadow (g, cap, 0.07f * size, {0.025f * size, 0.055f * size}, 0.7f);

        // Measured from the cap, not from the area, because a round cap can be smaller than the
        // area it is centred in.
        const auto body = cap.getBounds();
        g.setGradientFill (Light::across (body, Palette::graphiteLight, Palette::graphiteDark));
        g.fillPath (cap);

        // The face, slightly dished, inside the sloping edge.
        const float edge = std::round (0.06f * size);
        // The two directions get their own factors so that the slope is equally wide on all sides,
        // also on an oblong key. With an edge of 5, a body of 66 x 64 gives a face of 56 x 54.
        auto face = cap;
        face.applyTransform (juce::AffineTransform::scale ((body.getWidth() - 2.0f * edge) / body.getWidth(),
                                                           (body.getHeight() - 2.0f * edge) / body.getHeight(),
                                                           body.getCentreX(), body.getCentreY()));
        const auto faceArea = face.getBounds();
        juce::ColourGradient faceFill (Palette::graphite.brighter (pressed ? 0.08f : 0.18f), faceArea.getTopLeft(),
                                       Palette::graphite.darker (0.15f), faceArea.getBottomLeft(), false);
        g.setGradientFill (faceFill);
        g.fillPath (face);
        if (pressed && options.mark != KeyMark::lamp)
        {
            // A lit key's light shows faintly through its face.
            juce::Graphics::ScopedSaveState state (g);
            // The saved state ends with this block and takes the clip with it. Were the clip to
            // stay, the cap's bevel would be cut off, since it lies outside the face.
            g.reduceClipRegion (face);
            g.setGradientFill (juce::ColourGradient (
                Palette::red.withAlpha (0.16f * level), faceArea.getCentre(), Palette::red.withAlpha (0.0f),
                faceArea.getCentre().translated (0.0f, faceArea.getHeight()), true));
            g.fillPath (face);
        }
        Light::bevel (g, face, 1.0f, 0.12f, 0.35f, false);
        Light::bevel (g, cap, 1.2f, pressed ? 0.25f : 0.4f, 0.6f);

        const auto centre = faceArea.getCentre();
        switch (options.mark)
        {
            case KeyMark::label:
                paintLitMark (g, font.centredText (options.label, centre, 2, options.tracking), level, size);
                break;
            case KeyMark::padlock:
                paintLitMark (g, pixelPicture (padlockPixels, (int)std::size (padlockPixels), centre, 2), level, size);
                break;
            case KeyMark::lamp:
                // The window follows the face and not the frame: a face of 56 x 54 gives a window
                // of 34 x 16.
                paintLampWindow (g,
                                 juce::Rectangle<float> (std::round (0.6f * faceArea.getWidth()),
                                                         std::round (0.3f * faceArea.getHeight()))
                                     .withCentre (centre),
                                 level, size, 0.25f);
                break;
            case KeyMark::centre:
            {
                // A square window with roundness 0.5 comes out as a round lamp; at size 80 it is
                // 18 pixels across.
                const float d = std::round (0.22f * size);
                paintLampWindow (g, juce::Rectangle<float> (d, d).withCentre (centre), level, size, 0.5f);
                break;
            }
        }
    }
} // namespace

// The options are copied into the drawer but the font is held by reference, so the font must
// outlive the drawer and its copies.
Drawer key (const PixelFont& font, KeyOptions options)
{
    return [&font, options] (juce::Graphics& g, const Frame& frame) { paintKey (g, frame, font, options); };
}
} // namespace Artwork
