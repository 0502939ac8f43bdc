/*
 * Draws a round trimmer with a slotted rotor, one picture per frame. The returned drawer lays down
 * the housing, well and rotor through a shared StillLayer, then paints the slot and its red dot at
 * the angle travelAngle gives. The rotor is round and its light is fixed, so turning it would
 * change nothing but the slot and dot.
 */
#include "Drawers.h"
#include "Shading.h"

#include <memory>

namespace Artwork
{
namespace
{
    // Proportions as fractions of the picture size.
    constexpr float housingRadius = 0.43f;
    constexpr float rotorRadius = 0.33f;
    constexpr float slotWidth = 0.085f;

    void paintHousing (juce::Graphics& g, float size, juce::Colour housing)
    {
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        const auto outer = circle (centre, housingRadius * size);
        Light::castShadow (g, outer, 0.05f * size, {0.025f * size, 0.045f * size}, 0.6f);
        g.setGradientFill (Light::across (outer.getBounds(), housing.brighter (0.45f), housing.darker (0.7f)));
        g.fillPath (outer);
        Light::bevel (g, circle (centre, housingRadius * size - 0.6f), 1.2f, 0.5f, 0.5f);

        // The rotor sits in a dark well.
        const auto well = circle (centre, (rotorRadius + 0.03f) * size);
        g.setColour (Palette::ink);
        g.fillPath (well);
        Light::bevel (g, well, 1.2f, 0.35f, 0.6f, false);

        const auto rotor = circle (centre, rotorRadius * size);
        g.setGradientFill (Light::across (rotor.getBounds(), Palette::silverLight, Palette::silverDark));
        g.fillPath (rotor);
        Light::sheen (g, centre.translated (-0.1f * size, -0.1f * size), 0.16f * size, 0.45f);
        Light::bevel (g, circle (centre, rotorRadius * size - 0.5f), 1.0f, 0.7f, 0.5f);
    }

    void paintSlot (juce::Graphics& g, float size, float degrees)
    {
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        const auto turn = juce::AffineTransform::rotation (juce::degreesToRadians (degrees), centre.x, centre.y);
        const float half = 0.22f * size;

        juce::Path slot;
        slot.addRoundedRectangle (centre.x - 0.5f * slotWidth * size, centre.y - half, slotWidth * size, 2.0f * half,
                                  0.4f * slotWidth * size);
        slot.applyTransform (turn);
        // The slot's far wall catches the light.
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        // The shift is applied after the turn, so the lit edge stays at the lower right whatever
        // the angle. The ink must follow, to cover the rest.
        g.fillPath (slot, juce::AffineTransform::translation (0.5f, 0.6f));
        g.setColour (Palette::ink);
        g.fillPath (slot);

        // A red dot at the pointing end tells the two ends apart.
        const auto dir = pointerDirection (degrees);
        // The dot spans 0.25 to 0.314 of the size from the centre, between the slot's end at 0.22
        // and the rotor's rim at 0.33.
        const auto dot = circle (centre + dir * (0.282f * size), 0.032f * size);
        g.setColour (Palette::red);
        g.fillPath (dot);
        Light::bevel (g, dot, 0.8f, 0.5f, 0.5f, false);
    }
} // namespace

Drawer trimmer (juce::Colour housing)
{
    // Each call makes its own layer, since the painted housing depends on the colour passed in.
    auto still = std::make_shared<StillLayer>();
    return [housing, still] (juce::Graphics& g, const Frame& frame)
    {
        const float size = (float)frame.width;
        // The layer is repainted only when the picture size changes, so nothing in it may depend
        // on the frame's index.
        still->draw (g, frame, [&] (juce::Graphics& layer) { paintHousing (layer, size, housing); });
        paintSlot (g, size, travelAngle (frame));
    };
}
} // namespace Artwork
