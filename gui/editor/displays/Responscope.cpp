/*
 * Turns three filter parameters into a curve of level against frequency. A timer polls the values;
 * on a change it computes new coefficients, samples their magnitude once per pixel column into a
 * path and asks for a repaint. paint only strokes the stored path, so the costly work stays out of
 * drawing. The order matters: the path is built from whatever coefficients the filter holds at
 * that moment.
 */
#include "gui/editor/displays/Responscope.h"

#include "gui/editor/displays/DisplayColours.h"

#include <cmath>

namespace
{
constexpr float minimumQ = 0.1f, qSpan = 5.9f;
constexpr int notchType = 3;
// The left, top and bottom margin, as a share of the width.
constexpr float marginShare = 0.05f;
} // namespace

// The ID strings are declared before the value pointers in the class and so are initialised first;
// the lookups read the members, not the moved-from arguments.
Responscope::Responscope (PluginProcessor& p, juce::String frequencyId, juce::String resonanceId, juce::String typeId)
    : processor (p), frequencyParamId (std::move (frequencyId)), resonanceParamId (std::move (resonanceId)),
      typeParamId (std::move (typeId)), frequency (p.getValueTreeState().getRawParameterValue (frequencyParamId)),
      resonance (p.getValueTreeState().getRawParameterValue (resonanceParamId)),
      type (p.getValueTreeState().getRawParameterValue (typeParamId))
{
    setOpaque (false);
    computeCoefficients();
    // Without its parameters nothing can change the picture.
    if (isConnected())
        startTimer (timerMs);
}

Responscope::~Responscope()
{
    stopTimer();
}

float Responscope::getQ() const
{
    if (!isConnected())
        return minimumQ;
    const float r = resonance->load();
    const bool notch = (int)type->load() == notchType;
    // A resonance of 0.25 gives 0.1 + 5.9 * 0.25 = 1.575, but 4.525 for the notch.
    return minimumQ + qSpan * (notch ? 1.0f - r : r);
}

void Responscope::computeCoefficients()
{
    if (!isConnected())
        return;
    const int t = (int)type->load();
    const float f = frequency->load();
    const float q = getQ();
    using C = juce::dsp::IIR::Coefficients<float>;
    switch (t)
    {
        case 0:
            filter.coefficients = C::makeLowPass (sampleRate, f, q);
            break;
        case 1:
            filter.coefficients = C::makeBandPass (sampleRate, f, q);
            break;
        case 2:
            filter.coefficients = C::makeHighPass (sampleRate, f, q);
            break;
        case notchType:
            filter.coefficients = C::makeNotch (sampleRate, f, q);
            break;
        default:
            break; // keeps the set it had
    }
}

void Responscope::buildResponsePath()
{
    // Cleared before the checks, so an early return leaves an empty path and paint shows just the
    // shade.
    responsePath.clear();
    const auto* coefficients = getCoefficients();
    const int w = getWidth();
    // Unconnected, the filter holds only its default pass-through set.
    if (!isConnected() || coefficients == nullptr || w <= 0)
        return;
    ++pathBuildCount;
    const double m = (double)(int)(marginShare * (float)w);
    const double top = m, bottom = m + juce::jmax ((double)getHeight() - 2.0 * m, 0.0);
    const double logLow = std::log10 (lowestHz), logSpan = std::log10 (highestHz) - logLow;
    for (int i = 0; i < w; ++i)
    {
        // Equal steps in x are equal frequency ratios: halfway across lies the geometric mean of 5
        // and 48000 Hz, about 490 Hz.
        const double f = std::pow (10.0, logLow + ((double)i / (double)w) * logSpan);
        const double magnitude = coefficients->getMagnitudeForFrequency (f, sampleRate);
        // A magnitude of zero has no logarithm, so it takes the floor directly.
        const double level = magnitude > 0.0 ? juce::jmax (20.0 * std::log10 (magnitude), floorDb) : floorDb;
        // 0 dB falls midway between the margins, +24 dB on the top one and -24 dB on the bottom
        // one. Lower levels land below the bottom margin.
        const juce::Point<float> p ((float)(m + i),
                                    (float)(bottom + (level + rangeDb) / (2.0 * rangeDb) * (top - bottom)));
        if (i == 0)
            responsePath.startNewSubPath (p);
        else
            responsePath.lineTo (p);
    }
}

void Responscope::resized()
{
    // Room for a marker and two coordinates per point. The coefficients do not depend on the size,
    // so only the path is rebuilt.
    responsePath.preallocateSpace (3 * getWidth());
    buildResponsePath();
}

void Responscope::paint (juce::Graphics& g)
{
    g.fillAll (DisplayColours::shade);
    if (responsePath.isEmpty())
        return;
    g.setColour (DisplayColours::curve);
    g.strokePath (responsePath, juce::PathStrokeType (DisplayColours::curveWidth, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
}

void Responscope::timerCallback()
{
    if (!isConnected())
        return;
    const float f = frequency->load();
    const float q = getQ();
    const int t = (int)type->load();
    if (f == lastFrequency && q == lastQ && t == lastType)
        return;
    // Stored before computeCoefficients reads the parameters again: a value that moves in between
    // and stays there still differs at the next tick and is redrawn.
    lastFrequency = f;
    lastQ = q;
    lastType = t;
    computeCoefficients();
    buildResponsePath();
    repaint();
}
