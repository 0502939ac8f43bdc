#pragma once

#include "dsp/effects/R_615.h"
#include "dsp/stk/Lexicon.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

class DSPHost;

// The plate: a stereo Lexicon reverb (wet only) followed by a colour stage.
// Audio thread for process and the setters reached from parameters; prepare
// and the room settings on the preparing thread.
class R_618
{
public:
    explicit R_618 (DSPHost* dspHost);

    // Sizes the reverb for the largest working rate in Hz it will be prepared at.
    void reserve (double largestRate) { reverb.reserve (largestRate); }
    void prepare (const juce::dsp::ProcessSpec& spec);

    // In place. One channel drives both reverb inputs and keeps the left
    // output; two channels are a stereo pair; other counts skip the reverb.
    // Only channels 0 and 1 are touched. Silence into a reverb that has
    // fallen silent is not computed: the reverb is only moved on, and the
    // output is the silence it would have given.
    void process (double* const* channels, int numChannels, int numSamples) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept;
    // Whether process, given exact zeros, would only move the fallen-silent
    // reverb on and give the zeros back; passSilence then does just that for
    // a block its owner does not hand over.
    bool passesSilence() const noexcept { return reverbSilent && colour.getAmount() == 0.0f; }
    void passSilence (int numSamples) noexcept { reverb.skipSilence (numSamples); }

    void setPreDelay (float ms);
    void setLowCut (float hz) noexcept;
    void setHighCut (float hz) noexcept;
    // Sets the input band from a 0..1 size: low cut 20 + 800 x, high cut 5000 - 3000 x (Hz).
    void setSize (float x) noexcept;
    // Percent, scaled to the tank all-pass coefficients (100 % gives 0.9).
    void setDiffusion (float a, float b) noexcept;
    void setDamping (float hz);
    // 0..100; 100 gives the reverb a decay of 0.95.
    void setDecay (float x) noexcept;
    void setColour (float y) noexcept { colour.setAmount (y); }
    // 0 small (0.3), 1 medium (1.0), 2 large (1.3); anything else small.
    void setRoomMode (int i);

    float getDecayField() const noexcept { return decay; }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }
    const stk::Lexicon& getReverb() const noexcept { return reverb; }
    stk::Lexicon& getReverb() noexcept { return reverb; }
    const R_615& getColour() const noexcept { return colour; }
    // Whether the reverb was last found silent (and has had only silence since).
    bool isSkippingSilence() const noexcept { return reverbSilent; }

private:
    bool skipSilence (double* const* channels, int numChannels, int numSamples) noexcept;

    DSPHost* const host;
    juce::dsp::ProcessSpec spec{44100.0, 512, 2};
    stk::Lexicon reverb;
    R_615 colour;
    float decay = 0.0f;

    bool reverbSilent = false;
    // Samples of silent input since the reverb was last looked at.
    int quietSamples = 0;
};
