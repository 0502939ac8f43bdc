#include "dsp/effects/R_618.h"

#include "dsp/core/DSPHost.h"

#include <algorithm>
#include <cmath>

R_618::R_618 (DSPHost* dspHost) : host (dspHost), reverb (dspHost), colour (dspHost)
{
    // The plate is mixed in by its owner: only the reverb signal comes out.
    reverb.setEffectMix (1.0);
}

void R_618::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    spec = processSpec;
    colour.setMode (0);
    reverb.prepare (processSpec);
    reverbSilent = false;
    quietSamples = 0;
}

bool R_618::skipSilence (double* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels != 1 && numChannels != 2)
        return false; // the reverb does not run
    bool silentInput = true;
    for (int c = 0; c < numChannels && silentInput; ++c)
        for (int i = 0; i < numSamples && silentInput; ++i)
            silentInput = channels[c][i] == 0.0;
    if (!silentInput)
    {
        reverbSilent = false;
        quietSamples = 0;
        return false;
    }

    // A bypassed colour stage changes nothing, not even a ramp of its own.
    if (reverbSilent && colour.getAmount() == 0.0f)
    {
        reverb.skipSilence (numSamples);
        for (int c = 0; c < numChannels; ++c)
            std::fill_n (channels[c], numSamples, 0.0);
        return true;
    }

    // Looking costs about as much as a hundred ticks: a silent input has the
    // reverb looked at a few times a second until its tail has died.
    quietSamples += numSamples;
    if (quietSamples >= static_cast<int> (spec.sampleRate / 4.0))
    {
        quietSamples = 0;
        reverbSilent = reverb.isSilent();
    }
    return false;
}

void R_618::process (double* const* channels, int numChannels, int numSamples) noexcept
{
    if (skipSilence (channels, numChannels, numSamples))
        return;

    if (numChannels == 1)
    {
        double* mono = channels[0];
        for (int i = 0; i < numSamples; ++i)
            mono[i] = reverb.tick (mono[i], mono[i]);
    }
    else if (numChannels == 2)
    {
        double* left = channels[0];
        double* right = channels[1];
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = reverb.tick (left[i], right[i]);
            right[i] = reverb.lastOut (1);
        }
    }

    // The colour stage leaves channels beyond the second alone.
    const int colouredChannels = numChannels < 2 ? numChannels : 2;
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < colouredChannels; ++c)
            colour.processSample (channels[c][i], c);
}

void R_618::process (juce::AudioBuffer<double>& buffer) noexcept
{
    process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void R_618::setPreDelay (float ms)
{
    reverb.setPreDelay (static_cast<double> (ms) / 1000.0);
}

void R_618::setLowCut (float hz) noexcept
{
    reverb.setLowCut (static_cast<double> (hz));
}

void R_618::setHighCut (float hz) noexcept
{
    reverb.setHighCut (static_cast<double> (hz));
}

void R_618::setSize (float x) noexcept
{
    reverb.setLowCut (static_cast<double> (static_cast<float> (20.0 + 800.0 * static_cast<double> (x))));
    reverb.setHighCut (static_cast<double> (static_cast<float> (5000.0 - 3000.0 * static_cast<double> (x))));
}

void R_618::setDiffusion (float a, float b) noexcept
{
    reverb.setDecayDiffusion1 (static_cast<double> (static_cast<float> (static_cast<double> (a) / 100.0 * 0.9)));
    reverb.setDecayDiffusion2 (static_cast<double> (static_cast<float> (static_cast<double> (b) / 100.0 * 0.9)));
}

void R_618::setDamping (float hz)
{
    reverb.setDamping (static_cast<double> (hz));
}

void R_618::setDecay (float x) noexcept
{
    // Below 1 the curve flattens to a short tail instead of reaching zero.
    const float d = x >= 1.0f ? x / 100.0f : 0.995f * x + 0.05f;
    reverb.setDecay (static_cast<double> (0.95f * d));
    decay = d;
}

void R_618::setRoomMode (int i)
{
    float newSize = 0.3f;
    if (i == 1)
        newSize = 1.0f;
    else if (i == 2)
        newSize = 1.3f;

    if (std::abs (reverb.getSize() - static_cast<double> (newSize)) > 0.01)
    {
        reverb.setSize (static_cast<double> (newSize));
        reverb.updateDelays (host->getDividedRate());
    }
}
