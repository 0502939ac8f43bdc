#include "gui/editor/displays/StaticNoiseScope.h"

#include "gui/editor/displays/DisplayColours.h"

#include <cmath>

namespace
{
const StaticNoiseScope::Style styles[] = {
    {"WHITE", juce::Colour (0xffffffff), 8.0f, 0.45f},
    {"PINK", juce::Colour (0xffffc0cb), 5.0f, 0.35f},
    {"ETHER", juce::Colour (0xff90ee90), 2.5f, 0.15f},
    {"FRAY", juce::Colour (0xffff0000), 12.0f, 0.55f},
};
constexpr int frayType = 3;
// Fray's crackle: this share of the ticks lifts a bin by this share of the jitter.
constexpr float crackleChance = 0.06f, crackleShare = 0.6f;

// Three decades from 20 Hz.
constexpr float lowestHz = 20.0f;
constexpr float decades = 3.0f;
// A filter term whose root falls to this is taken as 0 (a cut-off at the bin).
constexpr float smallestRoot = 0.000001f;
constexpr float silentAmplitude = 0.00001f;

// The graph: base at 0.95 h, the spectrum's 72 dB over 0.7 of the 0.9 h
// between the base and the top margin.
constexpr float graphBottom = 0.95f, graphTop = 0.05f, graphShare = 0.7f;
// The caption box in fractions of the size, and its fonts' heights.
constexpr float captionX = 0.35f, captionY = 0.38f, captionW = 0.4f, captionH = 0.24f;
constexpr float glowHeight = 0.92f, captionHeight = 0.9f;
const juce::Colour glowColour{0x1affffff}; // white at 0.1
constexpr float captionAlpha = 0.6f, areaAlpha = 0.4f, curveAlpha = 0.9f;
// The pixel font is wide: a five-letter caption needs two thirds of its width
// to fit the box, and would otherwise be cut to an ellipsis.
constexpr float captionSqueeze = 0.5f;

float filterRoot (float x)
{
    const float root = std::sqrt (x);
    return root <= smallestRoot ? 0.0f : root;
}
} // namespace

const StaticNoiseScope::Style& StaticNoiseScope::styleFor (int type)
{
    return styles[juce::jlimit (0, 3, type)];
}

float StaticNoiseScope::binFrequency (int bin)
{
    return lowestHz * std::pow (10.0f, decades * std::sqrt ((float)bin / (float)(numBins - 1)));
}

float StaticNoiseScope::tilt (int type, float f)
{
    switch (type)
    {
        case 1:
            return std::sqrt (20.0f / f);
        case 2:
            return 20.0f / f;
        case frayType:
        {
            // A broad floor with humps near 400 Hz and 5 kHz.
            const float l = std::log10 (f);
            const float lowHump = l - std::log10 (400.0f), highHump = l - std::log10 (5000.0f);
            return juce::jlimit (0.0f, 1.0f,
                                 0.65f + 0.35f * std::exp (-4.5f * lowHump * lowHump) +
                                     0.25f * std::exp (-3.5f * highHump * highHump));
        }
        default:
            return 1.0f;
    }
}

StaticNoiseScope::StaticNoiseScope()
{
    bins.fill (floorDb);
    setOpaque (false);
    startTimer (timerMs);
}

StaticNoiseScope::~StaticNoiseScope()
{
    stopTimer();
}

float StaticNoiseScope::targetDb (int bin) const
{
    const float f = binFrequency (bin);
    const float r = f / lowPassCutoff;
    const float lowRoot = filterRoot ((1.0f - r * r) * (1.0f - r * r) + (r / lowPassQ) * (r / lowPassQ));
    const float lp = lowRoot > 0.0f ? 1.0f / lowRoot : 0.0f;
    const float q = f / highPassCutoff;
    const float highRoot = filterRoot ((1.0f - q * q) * (1.0f - q * q) + (q / highPassQ) * (q / highPassQ));
    const float hp = highRoot > 0.0f ? q * q / highRoot : 0.0f;
    const float amplitude = tilt (noiseType, f) * lp * hp * level;
    return amplitude > silentAmplitude ? 20.0f * std::log10 (amplitude) : floorDb;
}

void StaticNoiseScope::updateBins()
{
    const auto& style = styleFor (noiseType);
    for (int i = 0; i < numBins; ++i)
    {
        float target = targetDb (i) + (2.0f * random.nextFloat() - 1.0f) * style.jitterDb / 2.0f;
        if (noiseType == frayType && random.nextFloat() < crackleChance)
            target += crackleShare * style.jitterDb;
        target = juce::jlimit (floorDb, ceilingDb, target);
        auto& bin = bins[(size_t)i];
        const float next = juce::jlimit (floorDb, ceilingDb, (1.0f - style.smoothing) * bin + style.smoothing * target);
        if (next != bin)
            binsMoved = true;
        bin = next;
    }
}

void StaticNoiseScope::timerCallback()
{
    updateBins();
    // The bins only show while the spectrum is drawn; the caption follows the type.
    const bool spectrum = level >= silentLevel;
    if (noiseType != paintedType || spectrum != paintedSpectrum || (spectrum && binsMoved))
    {
        paintedType = noiseType;
        paintedSpectrum = spectrum;
        binsMoved = false;
        repaint();
    }
}

void StaticNoiseScope::paint (juce::Graphics& g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    if (w < 4.0f || h < 4.0f)
        return;
    const auto& style = styleFor (noiseType);
    const float yBase = graphBottom * h;
    const float graphHeight = graphShare * (graphBottom - graphTop) * h;

    g.setColour (DisplayColours::baseLine);
    g.fillRect (0.0f, (float)(int)yBase, w, 1.0f);

    const juce::Rectangle<int> box ((int)(captionX * w), (int)(captionY * h), (int)(captionW * w), (int)(captionH * h));
    g.setColour (glowColour);
    g.setFont (juce::Font (glowHeight * h, juce::Font::bold));
    g.drawFittedText (style.caption, box, juce::Justification::centred, 1, captionSqueeze);
    g.setColour (style.colour.withAlpha (captionAlpha));
    g.setFont (juce::Font (captionHeight * h, juce::Font::bold));
    g.drawFittedText (style.caption, box, juce::Justification::centred, 1, captionSqueeze);

    if (level < silentLevel)
        return;

    juce::Path curve;
    for (int i = 0; i < numBins; ++i)
    {
        const float db = juce::jlimit (floorDb, ceilingDb, bins[(size_t)i]);
        const juce::Point<float> p ((float)i / (float)(numBins - 1) * w,
                                    yBase - (db - floorDb) / (ceilingDb - floorDb) * graphHeight);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    juce::Path area (curve);
    area.lineTo (w, yBase);
    area.lineTo (0.0f, yBase);
    area.closeSubPath();

    g.fillAll (DisplayColours::shade);
    g.setColour (style.colour.withAlpha (areaAlpha));
    g.fillPath (area);
    g.setColour (style.colour.withAlpha (curveAlpha));
    g.strokePath (curve, juce::PathStrokeType (DisplayColours::curveWidth, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::butt));
}
