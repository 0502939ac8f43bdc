/*
 * Converts plain parameter values to display text and typed text back to values. The two make
 * functions at the end choose one function per kind, and the rate kinds wrap theirs in a lambda
 * that reads the tempo switch at each call. Number parsers read the leading number, undo the
 * display mapping and pass the result through toParseResult. Their results are finite but not
 * limited to the parameter's range, which is left to the caller.
 */
#include "processor/ParameterTexts.h"

#include "processor/Consts.h"

#include <cmath>
#include <limits>

namespace ParameterTexts
{
namespace
{
    // Curvature of the FM-amount knob: e^k - 1 spreads 0..1 over 0..100 %.
    constexpr double fmCurve = 2.8294;

    juce::String withDecimals (double v, int decimals)
    {
        return juce::String (v, decimals);
    }

    // Values this close to zero print as 0, so a knob at rest never reads
    // "-0.00". The bounds are deliberately not symmetric.
    float tinyToZero (float v)
    {
        // For example, -0.000005 becomes 0, while -0.00002 passes through unchanged.
        return (v > -0.00001f && v < 0.000001f) ? 0.0f : v;
    }

    // What a parse hands to the host: never NaN or infinite (JUCE clamps
    // neither), so an unreadable number becomes 0 and the range clamps it.
    float toParseResult (double v)
    {
        if (!std::isfinite (v))
            return 0.0f;
        // A finite double can still be too large for a float, and casting it would be undefined.
        // Clamping first turns 1e300 into about 3.4e38.
        constexpr double largest = std::numeric_limits<float>::max();
        return (float)juce::jlimit (-largest, largest, v);
    }

    double leadingNumber (const juce::String& t)
    {
        // Reads only the number at the start: "12 dB" gives 12 and "abc" gives 0. Infinity has to
        // become 0 here, since widthFromPercent and fmAmountFromPercent would otherwise clamp it
        // to a valid 100 %.
        const auto v = t.getDoubleValue();
        return std::isfinite (v) ? v : 0.0;
    }

    bool equalsAnyIgnoringCase (const juce::String& t, std::initializer_list<const char*> words)
    {
        for (auto* w : words)
            if (t.equalsIgnoreCase (w))
                return true;
        return false;
    }

    // Cuts the span above 0.1 into equal bands, one per index below last. With span 11.9 and a
    // last of 17, a band is 0.7 wide, and rate 1.6 gives 1.5 / 11.9 * 17 = 2.14, so index 2. An
    // LFO rate under 0.1 makes the product negative and ends up at index 0.
    int divisionIndex (float rate, float span, int last)
    {
        // Single precision and truncation toward zero, as the dispatch does it.
        const auto i = (int)(((rate - 0.1f) / span + 0.0f) * (float)last);
        return juce::jlimit (0, last, i);
    }

    // A value of [start, end] whose division text is names[index]: the middle
    // of the division's band, or the range end for the last name, which only
    // the top of the range shows.
    float rateForDivision (int index, int last, float span, float start, float end)
    {
        if (index >= last)
            return end;
        // The middle keeps clear of the band edges, where rounding in single precision could
        // select a neighbour. With span 11.9 and a last of 17, index 2 covers 1.5 to 2.2 and gives
        // 1.85.
        const auto low = juce::jmax (start, 0.1f + span * (float)index / (float)last);
        const auto high = juce::jmin (end, 0.1f + span * (float)(index + 1) / (float)last);
        return 0.5f * (low + high);
    }

    // Each span is the range end minus 0.1, the offset divisionIndex subtracts, and not the end
    // minus the start. This matters for the LFO, whose range starts at 0.01.
    constexpr float arpRateStart = 0.1f, arpRateEnd = 12.0f, arpSpan = 11.9f;
    constexpr float lfoRateStart = 0.01f, lfoRateEnd = 30.0f, lfoSpan = 29.9f;
    constexpr int arpLast = Consts::numArpSyncDivisions - 1;
    constexpr int lfoLast = Consts::numLfoSyncDivisions - 1;

    bool isOn (const std::atomic<float>* bpm)
    {
        // A missing switch counts as off, so a rate kind made without one works with plain
        // numbers.
        return bpm != nullptr && bpm->load() != 0.0f;
    }
} // namespace

// ---- mappings -------------------------------------------------------------

double widthToPercent (double v)
{
    // Three straight pieces that meet at 10 and 90: the outer tenths of the travel take 20 percent
    // each and the middle takes 60. So 0.05 gives 10 percent, and 0.5 gives 40 / 80 * 60 + 20 =
    // 50.
    const auto x = 100.0 * v;
    if (x <= 10.0)
        return x / 10.0 * 20.0;
    if (x <= 90.0)
        return (x - 10.0) / 80.0 * 60.0 + 20.0;
    return (x - 90.0) / 10.0 * 20.0 + 80.0;
}

double widthFromPercent (double p)
{
    // Inverts widthToPercent piece by piece, with the joints now at 20 and 80. For 35 percent, 15
    // / 0.75 + 10 = 30, so the value is 0.3. If a piece changes in one function, the other must
    // change with it.
    p = juce::jlimit (0.0, 100.0, p);
    if (p <= 20.0)
        return p * 0.5 / 100.0;
    if (p <= 80.0)
        return ((p - 20.0) / 0.75 + 10.0) / 100.0;
    return ((p - 80.0) * 0.5 + 90.0) / 100.0;
}

double fmAmountToPercent (double v)
{
    // Dividing by e^k - 1 pins the value 1 to 100 percent, and subtracting 1 pins 0 to 0. Half
    // travel gives only about 19.5 percent, so the low amounts get more of the knob.
    return (std::exp (fmCurve * v) - 1.0) * 100.0 / (std::exp (fmCurve) - 1.0);
}

double fmAmountFromPercent (double p)
{
    // Below about -6.28 % the logarithm's argument goes negative; the knob
    // only spans 0..100 % anyway.
    p = juce::jlimit (0.0, 100.0, p);
    // At 0 percent the logarithm's argument is 1 and the result 0; at 100 percent it is e^k and
    // the result 1.
    return std::log (p / 100.0 * (std::exp (fmCurve) - 1.0) + 1.0) / fmCurve;
}

int arpDivisionIndex (float rate)
{
    return divisionIndex (rate, arpSpan, arpLast);
}
int lfoDivisionIndex (float rate)
{
    return divisionIndex (rate, lfoSpan, lfoLast);
}

juce::String arpRateToText (float v)
{
    return Consts::arpSyncDivisions[arpDivisionIndex (v)];
}
juce::String lfoRateToText (float v)
{
    return Consts::lfoSyncDivisions[lfoDivisionIndex (v)];
}

float arpRateFromText (const juce::String& t)
{
    // The whole name must match, in either case. Unknown text gives 0, which lies below the range
    // and so clamps to its low end.
    const auto i = Consts::arpSyncDivisions.indexOf (t, true);
    return i < 0 ? 0.0f : rateForDivision (i, arpLast, arpSpan, arpRateStart, arpRateEnd);
}

float lfoRateFromText (const juce::String& t)
{
    const auto i = Consts::lfoSyncDivisions.indexOf (t, true);
    return i < 0 ? 0.0f : rateForDivision (i, lfoLast, lfoSpan, lfoRateStart, lfoRateEnd);
}

// ---- texts ----------------------------------------------------------------

juce::String wholeNumberText (float v, int)
{
    // With 0 decimals JUCE prints a number in its general form and does not round it, so the value
    // must already be whole, as the interval of 1 makes the amounts.
    return withDecimals (v, 0);
}
juce::String emptyText (float, int)
{
    return {};
}
juce::String onOffText (float v, int)
{
    return v > 0.5f ? "ON" : "OFF";
}
juce::String fmModeText (float v, int)
{
    return v > 0.5f ? "X-MOD" : "LIN";
}
juce::String holdModeText (float v, int)
{
    return v > 0.5f ? "Classic" : "Stack";
}

// Both forms read back through parseTimeText: 1500 shows as "1.500 s", which parses to 1500 again.
juce::String timeText (float v, int)
{
    // v in ms; from one second on the text switches to seconds.
    if (v >= 1000.0f)
        return withDecimals (v / 1000.0f, 3) + " s";
    return withDecimals (v, 2) + " ms";
}

juce::String percentText (float v, int)
{
    return withDecimals (v * 100.0f, 1);
}
juce::String bipolarPercentText (float v, int)
{
    return withDecimals ((double)tinyToZero (v) * 100.0, 1);
}
juce::String panPercentText (float v, int)
{
    return withDecimals (tinyToZero (v * 100.0f), 1);
}
juce::String depthText (float v, int)
{
    return withDecimals ((double)tinyToZero (v) * 100.0, 2);
}
juce::String decibelText (float v, int)
{
    return withDecimals (tinyToZero (v), 2) + " dB";
}
juce::String signedValueText (float v, int)
{
    return withDecimals (tinyToZero (v), 2);
}
juce::String twoDecimalText (float v, int)
{
    return withDecimals (v, 2);
}
juce::String widthText (float v, int)
{
    return withDecimals (widthToPercent (v), 1);
}
juce::String fmAmountText (float v, int)
{
    return withDecimals (fmAmountToPercent (v), 1);
}

juce::String cutoffText (float v, int)
{
    // Thousands are shortened, so 12500 shows as "12.50K", and parseFrequencyText turns the K back
    // into a factor of 1000.
    if (v >= 1000.0f)
        return withDecimals (v / 1000.0f, 2) + "K";
    return withDecimals (v, 2);
}

juce::String noiseCutoffText (float v, int)
{
    if (v >= 1000.0f)
        return withDecimals (v / 1000.0f, 2) + "K";
    return withDecimals (v, 1);
}

juce::String arpRateText (float v, float bpmSwitch)
{
    return bpmSwitch != 0.0f ? arpRateToText (v) : withDecimals (v, 2);
}

juce::String lfoRateText (float v, float bpmSwitch)
{
    return bpmSwitch != 0.0f ? lfoRateToText (v) : withDecimals (v, 2);
}

// ---- parsers --------------------------------------------------------------

float parseNumberText (const juce::String& t)
{
    // A unit after the number is ignored, so "-6.00 dB" gives -6.
    return toParseResult (leadingNumber (t));
}

float parseSwitchText (const juce::String& t)
{
    // Every word a switch shows reads back as the state it shows.
    const auto word = t.trim();
    if (equalsAnyIgnoringCase (word, {"ON", "X-MOD", "Classic"}))
        return 1.0f;
    if (equalsAnyIgnoringCase (word, {"OFF", "LIN", "Stack"}))
        return 0.0f;
    // Other text counts by its number: "1" gives 1, while "yes" has none and gives 0, which is
    // off.
    return parseNumberText (t);
}

float parsePercentText (const juce::String& t)
{
    return toParseResult (leadingNumber (t) / 100.0);
}
float parseAttenuationText (const juce::String& t)
{
    // The typed sign is dropped, so "12" and "-12" both give -12 and no text yields a positive
    // value.
    return toParseResult (-std::abs (leadingNumber (t)));
}
float parseWidthText (const juce::String& t)
{
    return toParseResult (widthFromPercent (leadingNumber (t)));
}
float parseFmAmountText (const juce::String& t)
{
    return toParseResult (fmAmountFromPercent (leadingNumber (t)));
}

float parseTimeText (const juce::String& t)
{
    // Lower-casing first lets "MS" and "S" match the unit names below.
    const auto text = t.trim().toLowerCase();
    if (text.isEmpty())
        return 0.0f;

    // Steps back over the trailing letters to split off the unit: "1.5 sec" becomes "1.5" and
    // "sec". For text made of letters alone the loop stops at 0 and the number part is empty,
    // which reads as 0.
    auto unitStart = text.length();
    while (unitStart > 0 && juce::CharacterFunctions::isLetter (text[unitStart - 1]))
        --unitStart;

    const auto unit = text.substring (unitStart);
    const auto number = text.substring (0, unitStart).trimEnd();

    double factor;
    // A bare number is taken as milliseconds, the plain unit. An unknown unit such as "min" makes
    // the whole text 0, so its number is not mistaken for milliseconds.
    if (unit.isEmpty() || unit == "ms")
        factor = 1.0;
    else if (unit == "s" || unit == "sec")
        factor = 1000.0;
    else
        return 0.0f;

    return toParseResult (leadingNumber (number) * factor);
}

float parseFrequencyText (const juce::String& t)
{
    const auto text = t.trim();
    if (text.isEmpty())
        return 0.0f;

    // Only a final K scales the number: "2.5K" gives 2500 and "440" stays 440.
    const auto last = text.getLastCharacter();
    if (last == 'k' || last == 'K')
        return toParseResult (leadingNumber (text.dropLastCharacters (1).trimEnd()) * 1000.0);
    return toParseResult (leadingNumber (text));
}

float parseArpRateText (const juce::String& t, float bpmSwitch)
{
    // The switch decides how the same text is read. A typed "1/4" is looked up as a division name
    // when it is on, but gives the number 1 when it is off.
    return bpmSwitch != 0.0f ? arpRateFromText (t) : parseNumberText (t);
}

float parseLfoRateText (const juce::String& t, float bpmSwitch)
{
    return bpmSwitch != 0.0f ? lfoRateFromText (t) : parseNumberText (t);
}

// ---- kinds ----------------------------------------------------------------

TextFunction makeTextFunction (TextKind kind, const std::atomic<float>* tempoSwitch)
{
    switch (kind)
    {
        case TextKind::wholeNumber:
            return wholeNumberText;
        case TextKind::empty:
            return emptyText;
        case TextKind::onOff:
            return onOffText;
        case TextKind::fmMode:
            return fmModeText;
        case TextKind::holdMode:
            return holdModeText;
        case TextKind::time:
            return timeText;
        case TextKind::percent:
            return percentText;
        case TextKind::bipolarPercent:
            return bipolarPercentText;
        case TextKind::panPercent:
            return panPercentText;
        case TextKind::depth:
            return depthText;
        case TextKind::decibel:
            return decibelText;
        case TextKind::signedValue:
            return signedValueText;
        case TextKind::twoDecimal:
            return twoDecimalText;
        case TextKind::width:
            return widthText;
        case TextKind::fmAmount:
            return fmAmountText;
        case TextKind::cutoff:
            return cutoffText;
        case TextKind::noiseCutoff:
            return noiseCutoffText;
        case TextKind::arpRate:
            return [tempoSwitch] (float v, int) { return arpRateText (v, isOn (tempoSwitch) ? 1.0f : 0.0f); };
        case TextKind::lfoRate:
            return [tempoSwitch] (float v, int) { return lfoRateText (v, isOn (tempoSwitch) ? 1.0f : 0.0f); };
    }
    // The switch has no default case, so a compiler can warn when a new kind is not handled. A
    // value outside the enum asserts in debug builds and otherwise shows a plain number.
    jassertfalse;
    return wholeNumberText;
}

ParseFunction makeParseFunction (ParseKind kind, const std::atomic<float>* tempoSwitch)
{
    switch (kind)
    {
        case ParseKind::number:
            return parseNumberText;
        case ParseKind::switchText:
            return parseSwitchText;
        case ParseKind::percent:
            return parsePercentText;
        case ParseKind::attenuation:
            return parseAttenuationText;
        case ParseKind::width:
            return parseWidthText;
        case ParseKind::fmAmount:
            return parseFmAmountText;
        case ParseKind::time:
            return parseTimeText;
        case ParseKind::frequency:
            return parseFrequencyText;
        case ParseKind::arpRate:
            // Text and parse function of one parameter need the same switch, as
            // createParameterLayout passes them, or a displayed division name would be read as a
            // number.
            return [tempoSwitch] (const juce::String& t)
            { return parseArpRateText (t, isOn (tempoSwitch) ? 1.0f : 0.0f); };
        case ParseKind::lfoRate:
            return [tempoSwitch] (const juce::String& t)
            { return parseLfoRateText (t, isOn (tempoSwitch) ? 1.0f : 0.0f); };
    }
    // The fallback still returns a callable function, because calling an empty std::function
    // throws.
    jassertfalse;
    return parseNumberText;
}
} // namespace ParameterTexts
