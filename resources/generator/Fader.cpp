/*
 * Draws the fader in two layers: the scale and slot, which are the same in each picture, and the
 * cap, which moves with the frame's position. The drawer hands the first layer to a StillLayer and
 * paints the cap over it. The scale and the cap share the same travel limits, so the cap's index
 * line meets the first and last marks at the ends of its travel.
 */
#include "Drawers.h"
#include "Shading.h"

#include <memory>

namespace Artwork
{
namespace
{
    // Proportions as fractions of the picture width (x) and height (y).
    constexpr float slotTop = 0.06f, slotBottom = 0.94f, slotWidth = 0.07f;
    // These limits and the cap height belong together: half the cap, 0.05, beyond each limit gives
    // 0.06 and 0.94, exactly the ends of the slot.
    constexpr float travelTop = 0.11f, travelBottom = 0.89f; // the cap's centre
    constexpr float capWidth = 0.54f, capHeight = 0.1f;
    constexpr int scaleMarks = 11;

    // Image y grows downward, so position 0 gives the largest value. At a height of 398 the centre
    // moves from 354.2 up to 43.8, and index 60 of 121 stands at 199.
    float capCentreY (const Frame& frame)
    {
        const float h = (float)frame.height;
        return h * (travelBottom - (travelBottom - travelTop) * frame.position());
    }

    void paintSlot (juce::Graphics& g, const Frame& frame)
    {
        const float w = (float)frame.width, h = (float)frame.height;

        // A printed scale on both sides, one mark per tenth of the travel,
        // the ends and the middle longer.
        for (int i = 0; i < scaleMarks; ++i)
        {
            // Rounding to a whole pixel lets the two-pixel mark fill complete rows instead of
            // blurring over three.
            const float y =
                std::round (h * (travelBottom - (travelBottom - travelTop) * (float)i / (float)(scaleMarks - 1)));
            const bool major = i == 0 || i == scaleMarks / 2 || i == scaleMarks - 1;
            const float length = std::round (w * (major ? 0.14f : 0.09f));
            g.setColour (Palette::label.withAlpha (major ? 0.75f : 0.45f));
            // The inner ends stay at 0.2 and 0.8 of the width, so the longer marks grow outward,
            // away from the slot.
            g.fillRect (juce::Rectangle<float> (std::round (0.2f * w) - length, y - 1.0f, length, 2.0f));
            g.fillRect (juce::Rectangle<float> (std::round (0.8f * w), y - 1.0f, length, 2.0f));
        }

        const auto slot =
            juce::Rectangle<float> (slotWidth * w, (slotBottom - slotTop) * h).withCentre ({0.5f * w, 0.5f * h});
        juce::Path well;
        well.addRoundedRectangle (slot, 0.5f * slot.getWidth());
        g.setColour (juce::Colours::black);
        g.fillPath (well);
        Light::bevel (g, well, 1.5f, 0.3f, 0.8f, false);
    }

    void paintCap (juce::Graphics& g, const Frame& frame)
    {
        const float w = (float)frame.width, h = (float)frame.height;
        const auto cap =
            juce::Rectangle<float> (capWidth * w, capHeight * h).withCentre ({0.5f * w, capCentreY (frame)});
        juce::Path body;
        body.addRoundedRectangle (cap, 0.06f * cap.getWidth());
        // The shadow comes first so that the body covers the part beneath it.
        Light::castShadow (g, body, 0.05f * w, {0.02f * w, 0.045f * w}, 0.7f);

        // Metal sides, a cream top with a saddle: shaded in the middle,
        // where the index line runs.
        g.setGradientFill (Light::across (cap, Palette::silverLight, Palette::silverDark));
        g.fillPath (body);
        const auto top = cap.reduced (0.035f * cap.getWidth(), 0.08f * cap.getHeight());
        juce::ColourGradient saddle (Palette::creamLight, top.getTopLeft(), Palette::creamLight, top.getBottomLeft(),
                                     false);
        saddle.addColour (0.5, Palette::cream.darker (0.15f));
        g.setGradientFill (saddle);
        g.fillRoundedRectangle (top, 0.04f * cap.getWidth());
        Light::bevel (g, body, 1.2f, 0.7f, 0.6f);

        // Grip ridges above and below the index line.
        const float ridgeStep = top.getHeight() / 9.0f;
        for (int i = 1; i < 9; ++i)
        {
            if (i == 4 || i == 5)
                continue;
            const float y = top.getY() + ridgeStep * (float)i;
            g.setColour (juce::Colours::black.withAlpha (0.16f));
            g.fillRect (juce::Rectangle<float> (top.getX() + 3.0f, y, top.getWidth() - 6.0f, 1.0f));
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.fillRect (juce::Rectangle<float> (top.getX() + 3.0f, y + 1.0f, top.getWidth() - 6.0f, 1.0f));
        }
        const auto index =
            juce::Rectangle<float> (top.getWidth(), 0.09f * cap.getHeight()).withCentre (top.getCentre());
        // A pale copy one pixel lower is painted first; the dark line then covers all but its
        // bottom edge, which stays as a highlight.
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillRect (index.translated (0.0f, 1.0f));
        g.setColour (Palette::ink);
        g.fillRect (index);
    }
} // namespace

Drawer fader()
{
    // Copying a std::function copies its captures, so the shared pointer lets all copies of this
    // drawer use one cached layer.
    auto still = std::make_shared<StillLayer>();
    return [still] (juce::Graphics& g, const Frame& frame)
    {
        // paintSlot may depend on the frame's size but not on its index, because its result is
        // reused for the other pictures.
        still->draw (g, frame, [&] (juce::Graphics& layer) { paintSlot (layer, frame); });
        paintCap (g, frame);
    };
}
} // namespace Artwork
