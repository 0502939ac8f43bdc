/*
 * Checks the functions that turn parameter values into display text and typed text back into
 * values. Most cases sit in tables that pair an input with its expected result, and one loop per
 * table makes the calls, so a new case is one more row. Later tests chain the two directions: a
 * shown text must parse to the same value, or a parsed value must show the same name. The tests
 * share only constant tables and can run in any order.
 */
#include "processor/ParameterTexts.h"

#include "processor/Consts.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace ParameterTexts;

namespace
{
// One row of the display table. The function must take the value and an int; the loop passes 0 for
// the int, and the full text is still expected.
struct TextCase
{
    const char* what;
    juce::String (*text) (float, int);
    float value;
    const char* expected;
};

// Rows sit on both sides of a format change: 999.99 stays in ms with two decimals, 1000 becomes
// 1.000 s with three. In the pan row -0.000009 times 100 is -0.0009, large enough to keep its
// minus sign, whereas bipolarPercentText has already treated the same input as zero.
const TextCase textCases[] = {
    {"time below a second", timeText, 999.99f, "999.99 ms"},
    {"time at a second", timeText, 1000.0f, "1.000 s"},
    {"shortest attack", timeText, 0.11f, "0.11 ms"},
    {"longest decay", timeText, 20000.0f, "20.000 s"},
    {"cutoff in kHz", cutoffText, 1000.0f, "1.00K"},
    {"cutoff in Hz", cutoffText, 440.0f, "440.00"},
    {"noise cutoff low", noiseCutoffText, 20.0f, "20.0"},
    {"noise cutoff high", noiseCutoffText, 20000.0f, "20.00K"},
    {"percent", percentText, 0.02f, "2.0"},
    {"bipolar percent", bipolarPercentText, -0.5f, "-50.0"},
    {"depth", depthText, 1.0f, "100.00"},
    {"decibel", decibelText, -6.0f, "-6.00 dB"},
    {"decibel zero", decibelText, 0.0f, "0.00 dB"},
    {"decibel tiny negative", decibelText, -0.000001f, "0.00 dB"},
    {"width middle", widthText, 0.5f, "50.0"},
    {"width first tenth", widthText, 0.05f, "10.0"},
    {"width last tenth", widthText, 0.95f, "90.0"},
    {"fm amount top", fmAmountText, 1.0f, "100.0"},
    {"fm amount zero", fmAmountText, 0.0f, "0.0"},
    {"whole number", wholeNumberText, 3.0f, "3"},
    {"negative amount", wholeNumberText, -250.0f, "-250"},
    {"negative rounding to zero keeps its sign", twoDecimalText, -0.004f, "-0.00"},
    {"signed value tiny", signedValueText, -0.000005f, "0.00"},
    // KeyB tests the value before scaling, the pans after it.
    {"bipolar tiny before scaling", bipolarPercentText, -0.000009f, "0.0"},
    {"pan tiny after scaling", panPercentText, -0.000009f, "-0.0"},
    {"switch on", onOffText, 1.0f, "ON"},
    {"switch off", onOffText, 0.0f, "OFF"},
    {"fm mode", fmModeText, 1.0f, "X-MOD"},
    {"fm mode off", fmModeText, 0.0f, "LIN"},
    {"hold mode", holdModeText, 1.0f, "Classic"},
    {"hold mode off", holdModeText, 0.0f, "Stack"},
    {"info dump", emptyText, 1.0f, ""},
};
} // namespace

TEST (ParameterTexts, TextsOfTheExamples)
{
    for (const auto& c : textCases)
        EXPECT_EQ (c.text (c.value, 0), juce::String (c.expected)) << c.what;
}

TEST (ParameterTexts, RateTextsFollowTheBpmSwitch)
{
    struct Case
    {
        bool arp;
        float value;
        float bpm;
        const char* expected;
    };
    // A bpm of 1 selects division names, 0 a number with two decimals. A value just below the top
    // must still show the name before the last: 11.99 gives 1/64 for the arp but 29.99 gives 1/64D
    // for the LFO, because the two lists end differently.
    const Case cases[] = {
        {true, 0.1f, 1.0f, "1/1D"},     {true, 12.0f, 1.0f, "1/64T"}, {true, 11.99f, 1.0f, "1/64"},
        {true, 1.0f, 0.0f, "1.00"},     {false, 0.01f, 1.0f, "8"},    {false, 30.0f, 1.0f, "1/64T"},
        {false, 29.99f, 1.0f, "1/64D"}, {false, 0.01f, 0.0f, "0.01"}, {false, 12.5f, 0.0f, "12.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.arp ? arpRateText (c.value, c.bpm) : lfoRateText (c.value, c.bpm), juce::String (c.expected))
            << (c.arp ? "arp " : "lfo ") << c.value << " bpm " << c.bpm;
}

TEST (ParameterTexts, ParsesOfTheExamples)
{
    struct Case
    {
        float (*parse) (const juce::String&);
        const char* text;
        float expected;
    };
    // A time in s is multiplied by 1000, a bare 250 is taken as ms, and the unknown unit in "2
    // min" gives 0 rather than 2. For frequencies a k counts only at the end, so "1.5 k" is 1500
    // while "1.5kHz" falls back to its leading number, 1.5.
    const Case cases[] = {
        {parseTimeText, "250 ms", 250.0f},
        {parseTimeText, "250", 250.0f},
        {parseTimeText, "0.25 s", 250.0f},
        {parseTimeText, "1.500 S", 1500.0f},
        {parseTimeText, "2 min", 0.0f},
        {parseTimeText, "  3 sec ", 3000.0f},
        {parseTimeText, "", 0.0f},
        {parseTimeText, "s", 0.0f},
        {parseFrequencyText, "1.50K", 1500.0f},
        {parseFrequencyText, "1.5 k", 1500.0f},
        {parseFrequencyText, "k", 0.0f},
        {parseFrequencyText, "440.00", 440.0f},
        {parseFrequencyText, "1.5kHz", 1.5f},
        {parseFrequencyText, "  ", 0.0f},
        {parseNumberText, "300 ms", 300.0f},
        {parseNumberText, "no number", 0.0f},
        {parseNumberText, "  -12.5x", -12.5f},
        {parsePercentText, "50", 0.5f},
        {parseAttenuationText, "6", -6.0f},
        {parseAttenuationText, "-6 dB", -6.0f},
        {parseWidthText, "50", 0.5f},
        {parseWidthText, "10", 0.05f},
        {parseWidthText, "90", 0.95f},
        {parseFmAmountText, "100", 1.0f},
        {parseFmAmountText, "0", 0.0f},
    };
    // Near 1500 neighbouring floats are about 0.0001 apart, so this tolerance demands the exact
    // value there; it leaves room for rounding only in small results such as 0.95.
    for (const auto& c : cases)
        EXPECT_NEAR (c.parse (c.text), c.expected, 1e-6f) << '"' << c.text << '"';
}

TEST (ParameterTexts, SwitchTextsReadBackAsTheyShow)
{
    // Regression: the words a switch shows used to parse as off.
    const std::pair<const char*, float> cases[] = {
        {"1", 1.0f},     {"0", 0.0f},       {"ON", 1.0f},    {"on", 1.0f},  {" On ", 1.0f},
        {"OFF", 0.0f},   {"off", 0.0f},     {"X-MOD", 1.0f}, {"lin", 0.0f}, {"Classic", 1.0f},
        {"STACK", 0.0f}, {"garbage", 0.0f}, {"2.5", 2.5f},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseSwitchText (text), expected) << '"' << text << '"';

    // A new word for on fails here until parseSwitchText knows it. A new word for off would pass,
    // since unknown text reads as 0.
    for (auto* show : {onOffText, fmModeText, holdModeText})
        for (float v : {0.0f, 1.0f})
            EXPECT_EQ (parseSwitchText (show (v, 0)), v) << show (v, 0);
}

TEST (ParameterTexts, NoParseGivesANonFiniteValue)
{
    // Regression: "nan" read as NaN, and the FM formula went NaN below -6.28 %.
    float (*const parsers[]) (const juce::String&) = {
        parseNumberText, parseSwitchText,   parsePercentText, parseAttenuationText,
        parseWidthText,  parseFmAmountText, parseTimeText,    parseFrequencyText,
    };
    // 1e999 is beyond the range of float and double, so a plain conversion would give infinity.
    // The finite negative inputs test the formulas behind the number parsing.
    for (auto* parse : parsers)
        for (auto* text : {"nan", "NaN", "-nan", "inf", "-inf", "1e999", "-1e999", "1e999 s", "nan k", "-10", "-1e30"})
            EXPECT_TRUE (std::isfinite (parse (text))) << '"' << text << '"';

    for (auto* text : {"nan", "1e999", "1/4"})
    {
        EXPECT_TRUE (std::isfinite (parseArpRateText (text, 0.0f)));
        EXPECT_TRUE (std::isfinite (parseLfoRateText (text, 1.0f)));
    }

    // Being finite is not enough here: input below the range has to land on 0.
    EXPECT_EQ (parseFmAmountText ("-10"), 0.0f);
    EXPECT_EQ (parseWidthText ("-10"), 0.0f);
    EXPECT_EQ (parseNumberText ("nan"), 0.0f);
}

TEST (ParameterTexts, AttenuationIsNeverPositive)
{
    // The comparison also fails for NaN, and it accepts the -0 that negating a zero gives.
    for (auto* text : {"0", "6", "-6", "40 dB", "+3", "abc", "1e999"})
        EXPECT_LE (parseAttenuationText (text), 0.0f) << text;
}

TEST (ParameterTexts, WidthAndFmMappingsInvertEachOther)
{
    for (int i = 0; i <= 1000; ++i)
    {
        const double v = i / 1000.0;
        // Both directions have to work in double: rounding through float, with steps of about 6e-8
        // near 1, would miss this tolerance.
        EXPECT_NEAR (widthFromPercent (widthToPercent (v)), v, 1e-12);
        EXPECT_NEAR (fmAmountFromPercent (fmAmountToPercent (v)), v, 1e-12);
    }
    // The three width pieces meet at 20 % and 80 %.
    EXPECT_DOUBLE_EQ (widthToPercent (0.1), 20.0);
    // The outer pieces rise by 200 per unit and the middle one by 75: 0.05 gives 10, 0.5 gives 20
    // + 0.4 * 75 = 50, and 0.95 gives 80 + 0.05 * 200 = 90.
    EXPECT_DOUBLE_EQ (widthToPercent (0.9), 80.0);
}

TEST (ParameterTexts, DivisionNamesParseBackToTheirDivision)
{
    // With BPM on, a typed division name gives a value that shows that name.
    for (int i = 0; i < Consts::arpSyncDivisions.size(); ++i)
    {
        const auto& name = Consts::arpSyncDivisions[i];
        const auto v = parseArpRateText (name.toLowerCase(), 1.0f);
        EXPECT_GE (v, 0.1f);
        EXPECT_LE (v, 12.0f);
        // A range of values can share one name, so the names are compared and not the values.
        EXPECT_EQ (arpRateText (v, 1.0f), name);
    }
    for (int i = 0; i < Consts::lfoSyncDivisions.size(); ++i)
    {
        const auto& name = Consts::lfoSyncDivisions[i];
        const auto v = parseLfoRateText (name, 1.0f);
        EXPECT_GE (v, 0.01f);
        EXPECT_LE (v, 30.0f);
        EXPECT_EQ (lfoRateText (v, 1.0f), name);
    }

    EXPECT_EQ (arpRateText (parseArpRateText ("1/4t", 1.0f), 1.0f), "1/4T");
    EXPECT_EQ (parseArpRateText ("1/4", 0.0f), 1.0f);    // BPM off: the leading number
    EXPECT_EQ (parseArpRateText ("1/5", 1.0f), 0.0f);    // no such division
    EXPECT_EQ (parseLfoRateText (" 1/4", 1.0f), 0.0f);   // whole text, not trimmed
    EXPECT_EQ (parseArpRateText ("1/64T", 1.0f), 12.0f); // only the top of the range shows the last name
    EXPECT_EQ (parseLfoRateText ("1/64T", 1.0f), 30.0f);
}
