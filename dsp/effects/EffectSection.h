#pragma once

#include "dsp/core/DSPHost.h"
#include "dsp/core/GainGlide.h"
#include "dsp/effects/R_615.h"
#include "dsp/effects/R_618.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// The output effect: two cascaded saturation stages between a 24 dB cut and a
// 24 dB boost, then 18 % of the plate mixed in with 1.5 dB of make-up while the
// plate amount is above 0 (gliding in and out as it leaves and reaches 0).
// Runs in place on the double-precision output block.
//
// process and setPlateAmount run on the audio thread. prepare runs on the
// preparing thread, or on the audio thread when the oversampling factor
// changes between blocks: it allocates only for a rate above every rate
// reserved so far, and then reserves for four times that rate, so the first
// preparation at a host rate covers every later oversampling factor.
class EffectSection
{
public:
    EffectSection();

    EffectSection (const EffectSection&) = delete;
    EffectSection& operator= (const EffectSection&) = delete;

    // Allocates whatever a preparation at up to this rate (Hz) needs.
    void reserve (double largestRate);
    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::AudioBuffer<double>& buffer) noexcept;
    // A block of numSamples exact zeros (+0.0) on channels 1 or 2 that the
    // owner does not hand over: when process would give the same zeros back
    // (settled saturation, no mix glide, the plate fallen silent), moves the
    // plate on as process would and returns true; else changes nothing.
    bool passSilence (int numChannels, int numSamples) noexcept;

    // 0..100 (the processor maps the "Plate " parameter onto it).
    void setPlateAmount (float amount) noexcept;
    float getPlateAmount() const noexcept { return plateAmount; }

    // Its warnings are deferred (see the constructor): the owner reports them
    // with getHost().reportWarnings(), off the audio thread.
    DSPHost& getHost() noexcept { return host; }
    const DSPHost& getHost() const noexcept { return host; }
    const R_615& getStage (int index) const noexcept { return index == 0 ? stageA : (index == 1 ? stageB : stageC); }
    const R_618& getPlate() const noexcept { return plate; }

    // single(10^-1.2), single(10^1.2): the drive cut before and boost after saturation.
    static constexpr float driveCut = 0.0630957344f;
    static constexpr float driveBoost = 15.8489319f;
    // single(10^0.075): +1.5 dB make-up while the plate is mixed in.
    static constexpr float plateMakeUp = 1.18850222f;
    static constexpr double dryShare = 0.82;
    static constexpr double plateShare = 0.18;
    // Amount of each active saturation stage.
    static constexpr float stageAmount = 0.29f;
    // Highest processing rate: 384 kHz at 4x.
    static constexpr double largestSupportedRate = 384000.0 * 4.0;
    // The plate runs on a copy of the block in pieces of this many samples, so
    // that the copy lives in the section and no block size needs an allocation.
    static constexpr int plateChunk = 256;
    // Time constant of each stage of the glide between the dry sound and the
    // plate mix when the amount leaves or reaches 0.
    static constexpr double plateMixGlideSeconds = 0.005;

private:
    DSPHost host;
    float saturationSmoothingFrequency = 15.0f;
    float plateAmount = 0.0f;
    // 0 dry, 1 the plate mixed in; glides when the amount leaves or reaches 0.
    GainGlide plateMix;
    R_615 stageA, stageB, stageC;
    R_618 plate;
    double wetLeft[plateChunk]{};
    double wetRight[plateChunk]{};
};
