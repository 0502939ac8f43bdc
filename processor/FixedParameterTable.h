/*
 * Holds the layout of the fixed host parameters as compile-time data: an enum that names the rows,
 * a row type, two helpers that fill rows, and the table itself. Enum and table are tied by
 * position alone, so an enumerator and its row have to be added or moved together. specOf leads
 * from the enum to the row, while the ID list in Consts and the dispatch groups build on the same
 * table and enum. The data is constexpr, so it needs no set-up and can be read from any thread.
 */
#pragma once

#include "processor/ParameterTexts.h"

#include <array>

// The 97 fixed host parameters, in the order the host numbers them. The enum
// value is the parameter's row in fixedParameterTable; IDs and host names are
// what saved states and automation refer to, so they never change.
enum class FixedParameter : int
{
    // Row 0. It has no dispatch group and its text kind is empty, so a change to it triggers no
    // group action.
    infoDump,
    bypass,
    // Each envelope takes four rows in the same order, so attack is at rows 2, 6 and 10. The
    // ranges start at 0.11 for attack and 1 for decay, but both mirrors begin at 0.02, below
    // either range.
    eg1Attack,
    eg1Decay,
    eg1Sustain,
    eg1Release,
    eg2Attack,
    eg2Decay,
    eg2Sustain,
    eg2Release,
    eg3Attack,
    eg3Decay,
    eg3Sustain,
    eg3Release,
    // Range, gain, tune, width and wave of VCO1 (rows 14 to 18) line up with those of VCO2 nine
    // rows later. After that the two lists differ, so no fixed offset leads from one oscillator to
    // the other.
    vco1Range,
    vco1Gain,
    vco1Tune,
    vco1Width,
    vco1Wave,
    vco1ToF1,
    vco1ToF2,
    // A switch, although its ID ends in "_s": it has the two values 0 and 1, shown through the
    // fmMode text instead of onOff.
    vco1Fm,
    vco1FmAmt,
    vco2Range,
    vco2Gain,
    vco2Tune,
    vco2Width,
    vco2Wave,
    vco2TrigSw,
    vco2SyncSw,
    vco2KeyOffSw,
    vco2ToF1,
    vco2ToF2,
    // The mirror starts at 5, above the range end of 4. Code that indexes by this value cannot
    // assume 0 to 4 until the parameter has been set.
    vco3Range,
    vco3Gain,
    // Four whole values, 0 to 3, not the continuous 0 to 1 wave of VCO1 and VCO2. It also stands
    // after the gain, where the other two have their tune.
    vco3Shape,
    vco3TrigSw,
    vco3Tune,
    vco3ToF1,
    vco3ToF2,
    vcf1Type,
    // The skew of 0.28 is the strongest in the table. By JUCE's rule the middle of the control is
    // 1 + 19999 * 0.5^(1/0.28), about 1683, which leaves half the travel for the cutoffs below
    // that.
    vcf1Freq,
    vcf1Res,
    // The grid here is 0.01, but 0.001 for vcf2KeyB, so a value copied from VCF2 to VCF1 may be
    // rounded.
    vcf1KeyB,
    vcf1Eg2Amt,
    // VCF2 has no such row, so the pans sit at different distances from their types: 6 rows for
    // VCF1 (40 to 46), 5 for VCF2 (47 to 52).
    vcf1ToF2Mode,
    vcf1Pan,
    vcf2Type,
    vcf2Freq,
    vcf2Res,
    vcf2KeyB,
    vcf2Eg2Amt,
    vcf2Pan,
    noiseType,
    // The mirror starts at 10, under the range start of 20; the low-pass mirror starts at 20000,
    // the top of its range.
    noiseHpf,
    // A plain number from 0.1 to 3, unlike the filters' resonance, which runs from 0 to 1 and is
    // shown as a percentage. The starting 0.707 lies between the grid values 0.70 and 0.71.
    noiseHpfRes,
    noiseLpf,
    noiseLpfRes,
    // Reaches down to -90, where the oscillator gains end at -40, so the same control position
    // means a different level.
    noiseLevel,
    noisePan,
    // Shown in decibels like the gains, but parsed as a plain number and not as an attenuation,
    // because this range goes up to +12 while the gains stop at 0.
    vcaOut,
    // The mirror starts at 0, below the range start of 0.1, so the value must not be used as a
    // divisor unchecked.
    arpRate,
    arpOn,
    arpKeyHold,
    // The one switch whose mirror starts at 1.
    arpHoldMode,
    arpRange,
    arpBpm,
    arpMode,
    // Counts from 1 to 5, like the step names, but the mirror starts at 0. Turning it into a
    // zero-based index by subtracting 1 would then give -1.
    arpLastStep,
    arpStep1,
    arpStep2,
    arpStep3,
    arpStep4,
    arpStep5,
    lfo1Wave,
    // As with the arpeggiator rate, the mirror starts at 0, outside the range of 0.01 to 30. The
    // skew of 0.6 puts the middle of the control near 9.46 by JUCE's rule.
    lfo1Rate,
    lfo1Delay,
    // The grid of 0.00001 is the finest in the table, giving 100000 steps between 0 and 1.
    lfo1Depth,
    lfo1Bpm,
    lfo1Trig,
    lfo2Wave,
    lfo2Rate,
    lfo2Delay,
    lfo2Depth,
    lfo2Bpm,
    lfo2Trig,
    // LFO1 has no counterpart, so LFO2 takes seven rows and LFO1 six; the six they share are in
    // the same order.
    lfo2Mono,
    // Its ID is "ol_tvr_glide_s", while "ol_tvr_glide_type_s" belongs to glideCurve. Go by the
    // enum when looking up either one, since the IDs are easy to swap.
    glideType,
    glideTime,
    playingMode,
    unison,
    // Stands apart from the other two glide rows, with playingMode and unison between them, so the
    // glide settings are not one run of rows.
    glideCurve,
    voiceDetune,
    // The one ID that begins with "ol_tavro_" and not "ol_tvr_"; code that picks parameters by the
    // shorter prefix would miss it.
    masterTune,
    pbRange,
    // The host name in the table is "Plate " with a trailing space. The space is part of the name,
    // so a lookup with the trimmed text does not match.
    plate,
    oversampling,
    // Equals the number of rows, 97, because the values above run from 0 without gaps. A new
    // parameter has to come before it.
    count,
    // Means "no parameter", as in tempoSwitch. It has no row, so it must never be passed to
    // specOf.
    none = -1
};

// One row of the layout: everything the host sees of a fixed parameter.
struct FixedParameterSpec
{
    // Points to a string literal, as does name, so the pointer stays valid for the life of the
    // program and nobody frees it.
    const char* id;
    const char* name;
    // Decides the kind of parameter; the ID's ending does not. The FM mode, "Playing Mode" and
    // "Glide Curve" are switches with IDs in "_s".
    bool isSwitch;
    // The same order as the arguments of juce::NormalisableRange. There a skew of 1 is linear and
    // one below 1 gives the low end more travel: with 0.4, the middle of 1 to 20000 is 1 + 19999 *
    // 0.5^2.5, about 3536.
    float start, end, interval, skew; // plain units; switches 0 .. 1
    float defaultValue;               // what the mirror starts with (may lie off range or grid)
    ParameterTexts::TextKind text;
    // Chosen separately from the display text, so the two can differ: LFO depth is shown as depth
    // and parsed as percent. When changing one, check that typed text still fits the other.
    ParameterTexts::ParseKind parse;
    // Set for three rows: the arpeggiator rate names arpBpm, and each LFO rate names its own BPM
    // switch.
    FixedParameter tempoSwitch; // BPM switch read by the rate texts, none otherwise
};

namespace FixedParameterRows
{
using ParameterTexts::ParseKind;
using ParameterTexts::TextKind;

// Five plain floats follow one another here, so the compiler does not notice two swapped
// arguments; check the order start, end, interval, skew, default when adding a row.
constexpr FixedParameterSpec floatParam (const char* id, const char* name, float start, float end, float interval,
                                         float skew, float defaultValue, TextKind text, ParseKind parse,
                                         FixedParameter tempoSwitch)
{
    // Fills the struct by position, so reordering the fields of FixedParameterSpec means changing
    // this line and the one in switchParam.
    return {id, name, false, start, end, interval, skew, defaultValue, text, parse, tempoSwitch};
}

// Takes no range or parse kind, since these are the same for every switch.
constexpr FixedParameterSpec switchParam (const char* id, const char* name, float defaultValue, TextKind text)
{
    // Range 0 to 1 with interval 1 leaves just the values 0 and 1, so code can treat a switch row
    // like any other range.
    return {id, name, true, 0.0f, 1.0f, 1.0f, 1.0f, defaultValue, text, ParseKind::switchText, FixedParameter::none};
}
} // namespace FixedParameterRows

// Follows the enum by itself, and it sizes the table, so a new enumerator makes the table one row
// longer.
static constexpr int numFixedParameters = static_cast<int> (FixedParameter::count);

// clang-format off
inline constexpr std::array<FixedParameterSpec, numFixedParameters> fixedParameterTable = [] {
    using namespace FixedParameterRows;
    // Rows must stand in enum order. Too many rows do not compile, but with too few the last ones
    // are silently zero-filled and have a null id. The lambda runs at compile time and keeps the
    // using-directive out of the files that include this header.
    return std::array<FixedParameterSpec, numFixedParameters> {{
        switchParam ("ol_tvr_infodump_b", "InfoDump", 0.0f, TextKind::empty),
        switchParam ("ol_tvr_bypass_b", "Bypass", 0.0f, TextKind::onOff),
        floatParam ("ol_tvr_eg1atck_s", "EG1 Attack", 0.11f, 10000.0f, 0.01f, 0.4f, 0.02f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_eg1dcy_s", "EG1 Decay", 1.0f, 20000.0f, 0.01f, 0.4f, 0.02f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_eg1stn_s", "EG1 Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 0.02f, TextKind::percent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_eg1rls_s", "EG1 Release", 1.0f, 20000.0f, 0.01f, 0.4f, 10.0f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_eg2atck_s", "EG2 Attack", 0.11f, 10000.0f, 0.01f, 0.4f, 0.02f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_eg2dcy_s", "EG2 Decay", 1.0f, 20000.0f, 0.01f, 0.4f, 0.02f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_eg2stn_s", "EG2 Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 0.02f, TextKind::percent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_eg2rls_s", "EG2 Release", 1.0f, 20000.0f, 0.01f, 0.4f, 10.0f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_eg3atck_s", "EG3 Attack", 0.11f, 10000.0f, 0.01f, 0.4f, 0.02f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_eg3dcy_s", "EG3 Decay", 1.0f, 20000.0f, 0.01f, 0.4f, 0.02f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_eg3stn_s", "EG3 Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 0.02f, TextKind::percent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_eg3rls_s", "EG3 Release", 1.0f, 20000.0f, 0.01f, 0.4f, 10.0f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_vco1range_s", "VCO1 Range", 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_vco1gain_s", "VCO1 Gain", -40.0f, 0.0f, 0.01f, 1.0f, 0.0f, TextKind::decibel, ParseKind::attenuation, FixedParameter::none),
        floatParam ("ol_tvr_vco1tune_s", "VCO1 Tune", -48.0f, 48.0f, 0.01f, 1.0f, 0.0f, TextKind::signedValue, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_vco1width_s", "VCO1 Width", 0.0f, 1.0f, 0.0001f, 1.0f, 0.5f, TextKind::width, ParseKind::width, FixedParameter::none),
        floatParam ("ol_tvr_vco1wave_s", "VCO1 Wave", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, TextKind::twoDecimal, ParseKind::number, FixedParameter::none),
        switchParam ("ol_tvr_vco1tof1_b", "VCO1 toF1", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_vco1tof2_b", "VCO1 toF2", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_vco1fm_s", "VCO1 FM", 0.0f, TextKind::fmMode),
        floatParam ("ol_tvr_vco1amtfm_s", "VCO1 FM Amt", 0.0f, 1.0f, 0.0001f, 1.0f, 0.0f, TextKind::fmAmount, ParseKind::fmAmount, FixedParameter::none),
        floatParam ("ol_tvr_vco2range_s", "VCO2 Range", 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_vco2gain_s", "VCO2 Gain", -40.0f, 0.0f, 0.01f, 1.0f, 0.0f, TextKind::decibel, ParseKind::attenuation, FixedParameter::none),
        floatParam ("ol_tvr_vco2tune_s", "VCO2 Tune", -48.0f, 48.0f, 0.01f, 1.0f, 0.0f, TextKind::signedValue, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_vco2width_s", "VCO2 Width", 0.0f, 1.0f, 0.0001f, 1.0f, 0.5f, TextKind::width, ParseKind::width, FixedParameter::none),
        floatParam ("ol_tvr_vco2wave_s", "VCO2 Wave", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, TextKind::twoDecimal, ParseKind::number, FixedParameter::none),
        switchParam ("ol_tvr_vco2trig_b", "VCO2 Trig SW", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_vco2sync_b", "VCO2 Sync SW", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_vco2keyoff_b", "VCO2 KeyOff SW", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_vco2tof1_b", "VCO2 toF1", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_vco2tof2_b", "VCO2 toF2", 0.0f, TextKind::onOff),
        floatParam ("ol_tvr_vco3range_s", "VCO3 Range", 0.0f, 4.0f, 1.0f, 1.0f, 5.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_vco3gain_s", "VCO3 Gain", -40.0f, 0.0f, 0.01f, 1.0f, 0.0f, TextKind::decibel, ParseKind::attenuation, FixedParameter::none),
        floatParam ("ol_tvr_vco3wshape_s", "VCO3 Shape", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        switchParam ("ol_tvr_vco3trig_b", "VCO3 Trig SW", 0.0f, TextKind::onOff),
        floatParam ("ol_tvr_vco3tune_s", "VCO3 Tune", -48.0f, 48.0f, 0.01f, 1.0f, 0.0f, TextKind::signedValue, ParseKind::number, FixedParameter::none),
        switchParam ("ol_tvr_vco3tof1_b", "VCO3 toF1", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_vco3tof2_b", "VCO3 toF2", 0.0f, TextKind::onOff),
        floatParam ("ol_tvr_vcf1type_s", "VCF1 Type", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_vcf1freq_s", "VCF1 Freq", 1.0f, 20000.0f, 0.01f, 0.28f, 1000.0f, TextKind::cutoff, ParseKind::frequency, FixedParameter::none),
        floatParam ("ol_tvr_vcf1res_s", "VCF1 Res", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, TextKind::percent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_vcf1keyb_s", "VCF1 KeyB", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, TextKind::bipolarPercent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_vcf1env_s", "VCF1 EG2 Amt", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, TextKind::bipolarPercent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_vcf1tof2_s", "VCF1 toF2 Mode", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_vcf1pan_s", "VCF1 Pan", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, TextKind::panPercent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_vcf2type_s", "VCF2 Type", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_vcf2freq_s", "VCF2 Freq", 1.0f, 20000.0f, 0.01f, 0.28f, 1000.0f, TextKind::cutoff, ParseKind::frequency, FixedParameter::none),
        floatParam ("ol_tvr_vcf2res_s", "VCF2 Res", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, TextKind::percent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_vcf2keyb_s", "VCF2 KeyB", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, TextKind::bipolarPercent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_vcf2env_s", "VCF2 EG2 Amt", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, TextKind::bipolarPercent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_vcf2pan_s", "VCF2 Pan", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, TextKind::panPercent, ParseKind::percent, FixedParameter::none),
        floatParam ("ol_tvr_noitype_s", "Noise Type", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_noihpf_s", "Noise Hpf", 20.0f, 20000.0f, 1.0f, 0.4f, 10.0f, TextKind::noiseCutoff, ParseKind::frequency, FixedParameter::none),
        floatParam ("ol_tvr_noihpres_s", "Noise Hpf Res", 0.1f, 3.0f, 0.01f, 1.0f, 0.707f, TextKind::twoDecimal, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_noilpf_s", "Noise Lpf", 200.0f, 20000.0f, 1.0f, 0.4f, 20000.0f, TextKind::noiseCutoff, ParseKind::frequency, FixedParameter::none),
        floatParam ("ol_tvr_noilpres_s", "Noise Lpf Res", 0.1f, 3.0f, 0.01f, 1.0f, 0.707f, TextKind::twoDecimal, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_noilevel_s", "Noise Level", -90.0f, 0.0f, 0.01f, 1.0f, 0.0f, TextKind::decibel, ParseKind::attenuation, FixedParameter::none),
        floatParam ("ol_tvr_noipan_s", "Noise Pan", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, TextKind::signedValue, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_output_s", "VCA OUT", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, TextKind::decibel, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_arprate_s", "ARP Rate", 0.1f, 12.0f, 0.01f, 1.0f, 0.0f, TextKind::arpRate, ParseKind::arpRate, FixedParameter::arpBpm),
        switchParam ("ol_tvr_arpon_b", "ARP On", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_arpkhold_b", "ARP Key Hold", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_arpholdmode_b", "ARP Hold Mode", 1.0f, TextKind::holdMode),
        floatParam ("ol_tvr_arpmodrange_s", "ARP Range", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        switchParam ("ol_tvr_arpsync_b", "ARP BPM", 0.0f, TextKind::onOff),
        floatParam ("ol_tvr_arpmode_s", "ARP Mode", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_arplaststep_s", "ARP LastStep", 1.0f, 5.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_arpstep1_s", "ARP Step1", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_arpstep2_s", "ARP Step2", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_arpstep3_s", "ARP Step3", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_arpstep4_s", "ARP Step4", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_arpstep5_s", "ARP Step5", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_lfo1wave_s", "LFO1 Wave", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_lfo1rate_s", "LFO1 Rate", 0.01f, 30.0f, 0.01f, 0.6f, 0.0f, TextKind::lfoRate, ParseKind::lfoRate, FixedParameter::lfo1Bpm),
        floatParam ("ol_tvr_lfo1delay_s", "LFO1 Delay", 0.0f, 5000.0f, 0.1f, 0.6f, 0.0f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_lfo1depth_s", "LFO1 Depth", 0.0f, 1.0f, 0.00001f, 1.0f, 0.0f, TextKind::depth, ParseKind::percent, FixedParameter::none),
        switchParam ("ol_tvr_lfo1sync_b", "LFO1 BPM", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_lfo1trig_b", "LFO1 Trig", 0.0f, TextKind::onOff),
        floatParam ("ol_tvr_lfo2wave_s", "LFO2 Wave", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_lfo2rate_s", "LFO2 Rate", 0.01f, 30.0f, 0.01f, 0.6f, 0.0f, TextKind::lfoRate, ParseKind::lfoRate, FixedParameter::lfo2Bpm),
        floatParam ("ol_tvr_lfo2delay_s", "LFO2 Delay", 0.0f, 5000.0f, 0.1f, 0.6f, 0.0f, TextKind::time, ParseKind::time, FixedParameter::none),
        floatParam ("ol_tvr_lfo2depth_s", "LFO2 Depth", 0.0f, 1.0f, 0.00001f, 1.0f, 0.0f, TextKind::depth, ParseKind::percent, FixedParameter::none),
        switchParam ("ol_tvr_lfo2sync_b", "LFO2 BPM", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_lfo2trig_b", "LFO2 Trig", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_lfo2mono_b", "LFO2 Mono", 0.0f, TextKind::onOff),
        floatParam ("ol_tvr_glide_s", "Glide Type", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_glide_time_s", "Glide Time", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, TextKind::percent, ParseKind::percent, FixedParameter::none),
        switchParam ("ol_tvr_playingmode_s", "Playing Mode", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_unison_b", "Unison", 0.0f, TextKind::onOff),
        switchParam ("ol_tvr_glide_type_s", "Glide Curve", 0.0f, TextKind::onOff),
        floatParam ("ol_tvr_vdetune_s", "Voice Detune", 0.0f, 1.0f, 0.01f, 1.0f, 0.33f, TextKind::twoDecimal, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tavro_mtune_s", "Master Tune", -100.0f, 100.0f, 0.01f, 1.0f, 0.0f, TextKind::signedValue, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_pbrange_s", "PB Range", 1.0f, 12.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        floatParam ("ol_tvr_plate_s", "Plate ", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, TextKind::wholeNumber, ParseKind::number, FixedParameter::none),
        switchParam ("ol_tvr_os_b", "Oversampling", 0.0f, TextKind::onOff),
    }};
}();
// clang-format on

constexpr const FixedParameterSpec& specOf (FixedParameter p) noexcept
{
    // No bounds check: p must be a real parameter. none would turn into the largest size_t, and
    // count would index one past the last row.
    return fixedParameterTable[static_cast<size_t> (p)];
}
