/*
 * Draws an envelope as four straight stretches whose widths share out the whole display.
 * setEnvelope converts parameter values to shares from 0 to 1 and repaints only on a change;
 * createPoints turns the shares into five corners for the current size, and paint draws them.
 * Widths are relative, so lengthening one stage narrows the others.
 */
#include "gui/editor/displays/StaticADSROscope.h"

#include "gui/editor/displays/DisplayColours.h"

#include <cmath>

namespace
{
// The parameters' ranges (attack in its own units, decay and release alike).
constexpr float attackMinimum = 0.05f, attackSpan = 9999.95f;
constexpr float timeMinimum = 1.0f, timeSpan = 19999.0f;
// Short times get most of the width.
constexpr float timeCurve = 0.4f;
// No stretch is drawn narrower than this share, so a zero time still slopes.
constexpr float minimumShare = 0.05f;
constexpr float sustainShare = 0.25f;
// The graph between these heights (fractions from the top).
constexpr float top = 0.05f, bottom = 0.95f;

float mapTime (float value, float minimum, float span)
{
    // The limit also keeps a negative base away from pow, which would give NaN. One hundredth of
    // the range maps to about 0.16, and half of it to about 0.76.
    return std::pow (juce::jlimit (0.0f, 1.0f, (value - minimum) / span), timeCurve);
}
} // namespace

// Stores its arguments as they are: it expects shares already mapped to 0..1, unlike setEnvelope,
// which takes parameter values.
StaticADSROscope::StaticADSROscope (float a, float d, float s, float r)
    : attack (a), decay (d), sustain (s), release (r)
{
    setOpaque (false);
}

void StaticADSROscope::setEnvelope (float a, float d, float s, float r)
{
    const float newAttack = mapTime (a, attackMinimum, attackSpan);
    const float newDecay = mapTime (d, timeMinimum, timeSpan);
    const float newSustain = juce::jlimit (0.0f, 1.0f, s);
    const float newRelease = mapTime (r, timeMinimum, timeSpan);
    // Called on every tick of the main panel's timer: unchanged values cost nothing.
    if (newAttack == attack && newDecay == decay && newSustain == sustain && newRelease == release)
        return;
    attack = newAttack;
    decay = newDecay;
    sustain = newSustain;
    release = newRelease;
    repaint();
}

std::array<juce::Point<float>, 5> StaticADSROscope::createPoints (float w, float h) const
{
    const float a = juce::jmax (attack, minimumShare);
    const float d = juce::jmax (decay, minimumShare);
    const float r = juce::jmax (release, minimumShare);
    // With all times at their minimum the total is 0.4, so a width of 400 puts the corners at 0,
    // 50, 100, 350 and 400.
    const float total = a + d + sustainShare + r;
    const float yBase = bottom * h, yPeak = top * h;
    // A sustain of 1 stays level with the peak and 0 drops to the base; 0.25 at a height of 100
    // gives 5 + 0.75 * 90 = 72.5.
    const float ySustain = yPeak + (1.0f - sustain) * (bottom - top) * h;
    const juce::Point<float> start (0.0f, yBase);
    const juce::Point<float> peak (w * a / total, yPeak);
    const juce::Point<float> sustainStart (peak.x + w * d / total, ySustain);
    const juce::Point<float> sustainEnd (sustainStart.x + w * sustainShare / total, ySustain);
    // Uses the width itself rather than another sum, so rounding cannot leave a gap at the right
    // edge.
    const juce::Point<float> end (w, yBase);
    return {start, peak, sustainStart, sustainEnd, end};
}

void StaticADSROscope::paint (juce::Graphics& g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    if (w < 4.0f || h < 4.0f)
        return;
    g.setColour (DisplayColours::baseLine);
    g.fillRect (0.0f, (float)(int)(bottom * h), w, 1.0f);

    const auto points = createPoints (w, h);
    juce::Path line;
    line.startNewSubPath (points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        line.lineTo (points[i]);
    // A copy is closed for filling, so the stroked line stays open and does not run back along the
    // base.
    juce::Path area (line);
    area.closeSubPath();

    g.setColour (DisplayColours::envelopeArea);
    g.fillPath (area);
    // Laid over the base line and the filled area, which it dims; the curve comes afterwards to
    // keep its full strength.
    g.fillAll (DisplayColours::shade);
    g.setColour (DisplayColours::curve);
    g.strokePath (line, juce::PathStrokeType (DisplayColours::curveWidth, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::butt));
}
