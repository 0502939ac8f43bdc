#pragma once

#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>

// Value <-> text conversions of the host-visible parameters. Values are plain
// (ms, Hz, dB, choice index), never normalised. Every function may run on any
// thread the host or the editor uses: they read only constants and, for the
// tempo-synced rates, one atomic switch value.
namespace ParameterTexts
{
using TextFunction = std::function<juce::String (float value, int maximumLength)>;
using ParseFunction = std::function<float (const juce::String& text)>;

// Which text function a parameter shows its value with.
enum class TextKind
{
    wholeNumber,
    empty,
    onOff,
    fmMode,
    holdMode,
    time,
    percent,
    bipolarPercent, // tiny test on the value itself (KeyB, EG2 Amt)
    panPercent,     // bipolarPercent with the tiny test after scaling (VCF pans)
    depth,
    decibel,
    signedValue,
    twoDecimal,
    width,
    fmAmount,
    cutoff,
    noiseCutoff,
    arpRate,
    lfoRate
};

// Which parse function turns typed text back into a value.
enum class ParseKind
{
    number,
    switchText,
    percent,
    attenuation,
    width,
    fmAmount,
    time,
    frequency,
    arpRate,
    lfoRate
};

// Text functions (the maximum length is ignored).
juce::String wholeNumberText (float v, int maximumLength = 0);
juce::String emptyText (float v, int maximumLength = 0);
juce::String onOffText (float v, int maximumLength = 0);
juce::String fmModeText (float v, int maximumLength = 0);
juce::String holdModeText (float v, int maximumLength = 0);
juce::String timeText (float v, int maximumLength = 0);
juce::String percentText (float v, int maximumLength = 0);
juce::String bipolarPercentText (float v, int maximumLength = 0);
juce::String panPercentText (float v, int maximumLength = 0);
juce::String depthText (float v, int maximumLength = 0);
juce::String decibelText (float v, int maximumLength = 0);
juce::String signedValueText (float v, int maximumLength = 0);
juce::String twoDecimalText (float v, int maximumLength = 0);
juce::String widthText (float v, int maximumLength = 0);
juce::String fmAmountText (float v, int maximumLength = 0);
juce::String cutoffText (float v, int maximumLength = 0);
juce::String noiseCutoffText (float v, int maximumLength = 0);
juce::String arpRateText (float v, float bpmSwitch);
juce::String lfoRateText (float v, float bpmSwitch);

// Parse functions. None returns a non-finite value: unreadable or
// non-finite numbers read as 0, which the host then clamps into range.
float parseNumberText (const juce::String& t);
float parseSwitchText (const juce::String& t);
float parsePercentText (const juce::String& t);
float parseAttenuationText (const juce::String& t);
float parseWidthText (const juce::String& t);
float parseFmAmountText (const juce::String& t);
float parseTimeText (const juce::String& t);
float parseFrequencyText (const juce::String& t);
float parseArpRateText (const juce::String& t, float bpmSwitch);
float parseLfoRateText (const juce::String& t, float bpmSwitch);

// Value mappings of the width and FM-amount knobs (percent of travel).
double widthToPercent (double v);
double widthFromPercent (double p);
double fmAmountToPercent (double v);
double fmAmountFromPercent (double p);

// Tempo-sync divisions. The index functions are the ones the dispatch
// uses to pick the rate from Consts::arpSyncBeats / lfoSyncBeats.
int arpDivisionIndex (float rate);
int lfoDivisionIndex (float rate);
juce::String arpRateToText (float v);
juce::String lfoRateToText (float v);
float arpRateFromText (const juce::String& t);
float lfoRateFromText (const juce::String& t);

// The function of a kind. tempoSwitch is the mirror of the BPM switch that
// the rate kinds read; it must outlive the returned function.
TextFunction makeTextFunction (TextKind kind, const std::atomic<float>* tempoSwitch = nullptr);
ParseFunction makeParseFunction (ParseKind kind, const std::atomic<float>* tempoSwitch = nullptr);
} // namespace ParameterTexts
