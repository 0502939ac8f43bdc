/*
 * Turns a handful of shape numbers into a stroked curve, either a blended wave or a row of held
 * random steps. The setters only store values; the timer callback scrolls the noise table,
 * compares the current inputs with those of the last picture and asks for a repaint, and paint
 * builds the path afresh from the stored fields. A setMode call for modes 0 to 2 overwrites the
 * morph that setShape stored, so of the two calls the later one decides the wave.
 */
#include "gui/editor/displays/StaticOscope.h"

#include "gui/editor/displays/DisplayColours.h"

#include <cmath>

namespace
{
// Where the blends reach their pure waves.
constexpr float rectangleMorph = 0.33f;
constexpr float triangleMorph = 0.66f;
constexpr float minimumPeriods = 0.25f;
// The timer runs about 30 times a second: rate / 30 steps per tick.
constexpr float ticksPerSecond = 30.0f;
} // namespace

StaticOscope::StaticOscope()
{
    setOpaque (false);
    startTimer (timerMs);
}

StaticOscope::~StaticOscope()
{
    stopTimer();
}

void StaticOscope::setShape (float newRate, float newLevel, float newMorph, float newDutyCycle)
{
    rate = newRate;
    level = juce::jlimit (0.0f, 1.0f, newLevel);
    morph = juce::jlimit (0.0f, 1.0f, newMorph);
    dutyCycle = juce::jlimit (0.01f, 0.99f, newDutyCycle);
}

void StaticOscope::setMode (int mode)
{
    switch (mode)
    {
        case 0:
            morph = triangleMorph;
            noiseMode = false;
            break;
        case 1:
            morph = 1.0f;
            noiseMode = false;
            break;
        case 2:
            morph = rectangleMorph;
            noiseMode = false;
            break;
        case 3:
            // Only the change into noise mode refills the table. Without this test, repeated calls
            // with mode 3 would replace the random steps each time instead of letting them scroll.
            if (!noiseMode)
            {
                fillNoiseTable();
                noiseMode = true;
            }
            break;
        default:
            break;
    }
}

void StaticOscope::fillNoiseTable()
{
    for (auto& v : noiseTable)
        v = 2.0f * random.nextFloat() - 1.0f;
    noiseMoved = true;
}

float StaticOscope::waveValue (float m, float duty, float t)
{
    const float saw = 2.0f * t - 1.0f;
    const float rect = t < duty ? 1.0f : -1.0f;
    const float tri = t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t;
    const float sine = std::sin (juce::MathConstants<float>::twoPi * t);
    if (m <= 0.0f)
        return saw;
    // Halfway to the rectangle, at m = 0.165 with duty 0.5 and t = 0.25, saw is -0.5 and rect is
    // 1, which gives 0.25.
    if (m < rectangleMorph)
        return saw + (m / rectangleMorph) * (rect - saw);
    // Dividing by rectangleMorph is right only while triangleMorph is twice as large, since the
    // divisor stands for the width of this blend.
    if (m < triangleMorph)
        return rect + ((m - rectangleMorph) / rectangleMorph) * (tri - rect);
    if (m < 1.0f)
        return tri + ((m - triangleMorph) / (1.0f - triangleMorph)) * (sine - tri);
    return sine;
}

juce::Path StaticOscope::createPath (float w, float h) const
{
    juce::Path path;
    const float periods = juce::jmax (2.0f * rate, minimumPeriods);
    const float halfHeight = h / 2.0f;
    if (!noiseMode)
    {
        const int columns = (int)w;
        for (int x = 0; x < columns; ++x)
        {
            const float t = std::fmod (((float)x / w) * periods, 1.0f);
            const juce::Point<float> p ((float)x + 0.5f,
                                        halfHeight - waveValue (morph, dutyCycle, t) * level * halfHeight);
            if (x == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        return path;
    }

    // The step count follows the rate: 30 gives 60 periods and 60 steps, while 1 gives 2 periods,
    // raised to 20 steps.
    const int steps = juce::jlimit (minimumNoiseSteps, noiseTableSize, (int)std::ceil (periods));
    const float stepWidth = w / (float)steps;
    for (int i = 0; i < steps; ++i)
    {
        // Reads the last `steps` entries, so the newest value, at the table's end, sits at the
        // right edge.
        const float y = halfHeight - noiseTable[(size_t)(noiseTableSize - steps + i)] * level * halfHeight;
        const float x0 = (float)i * stepWidth;
        const float x1 = juce::jmin ((float)(i + 1) * stepWidth, w);
        if (i == 0)
            path.startNewSubPath (x0, y);
        else
            path.lineTo (x0, y); // the vertical join from the step before
        path.lineTo (x1, y);
    }
    return path;
}

void StaticOscope::paint (juce::Graphics& g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    if (w < 2.0f || h < 2.0f)
        return;
    g.setColour (DisplayColours::centreLine);
    g.fillRect (0.0f, (float)(int)(h / 2.0f), w, 1.0f);
    const auto path = createPath (w, h);
    g.fillAll (DisplayColours::shade);
    g.setColour (DisplayColours::curve);
    // Mitred joins keep the noise steps' corners sharp.
    g.strokePath (path, juce::PathStrokeType (DisplayColours::curveWidth,
                                              noiseMode ? juce::PathStrokeType::mitered : juce::PathStrokeType::curved,
                                              juce::PathStrokeType::butt));
}

void StaticOscope::timerCallback()
{
    if (noiseMode)
    {
        // The fraction carries over between ticks: at rate 45 each tick adds 1.5, so the table
        // shifts by one step, then by two.
        scrollPhase += rate / ticksPerSecond;
        while (scrollPhase >= 1.0f)
        {
            scrollPhase -= 1.0f;
            std::move (noiseTable.begin() + 1, noiseTable.end(), noiseTable.begin());
            noiseTable.back() = 2.0f * random.nextFloat() - 1.0f;
            noiseMoved = true;
        }
    }
    // The main panel hands over the same values on every tick (and may pass
    // through another shape between setShape and setMode): compare what the
    // picture would show with what it showed.
    const Shown now{rate, level, morph, dutyCycle, noiseMode};
    // Table changes count only in noise mode.
    if (now != shown || (noiseMode && noiseMoved))
    {
        shown = now;
        noiseMoved = false;
        repaint();
    }
}
