#pragma once

#include <cstdint>

// The two index spaces in which matrix routes are handed to the Synth: the
// sources and targets the voice layer understands. The processor maps its own
// key positions into them.

enum class ModSourceId : int32_t
{
    none,
    eg1,
    eg2,
    eg3,
    velocity,
    aftertouch,
    keyboard,
    modWheel,
    engineSource16, // no processor key
    pitchBend,      // no processor key
    vco1Audio,      // no processor key
    vco2Audio,
    vco3Audio,
    engineSource23, // no processor key
    lfo1,
    arpeggiator,
    lfo2,
    count
};

enum class ModTargetId : int32_t
{
    none,
    vco1Tune,
    vco1Pwm,
    vco1Wave,
    vco1Gain,
    vco2Tune,
    vco2Pwm,
    vco2Wave,
    vco2Gain,
    vco3Gain,
    noiseLevel,
    vcf1Freq,
    vcf1Res,
    vcf2Freq,
    vcf2Res,
    vco1TuneLinear,
    vcf1Pan,
    vcf2Pan,
    noisePan,
    vcaOut,
    vco1Am,
    vco2Am,
    lfo1Am,
    lfo2Am,
    noiseLpf,
    noiseHpf,
    fmAmount,
    eg1Am,
    eg2Am,
    eg3Am,
    vcf1EgAmount,
    vcf2EgAmount,
    lfo1Rate,
    lfo2Rate,
    noiseHpRes,
    noiseLpRes,
    eg1Attack,
    eg2Attack,
    eg3Attack,
    vco3Tune,
    eg1Decay,
    eg2Decay,
    eg3Decay,
    masterTune,
    count
};
