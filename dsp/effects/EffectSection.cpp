#include "dsp/effects/EffectSection.h"

#include <algorithm>

EffectSection::EffectSection() : stageA (&host), stageB (&host), stageC (&host), plate (&host)
{
    // From here on the section runs on the audio thread (process, and prepare
    // after a factor change): a line clamping there only counts its warning,
    // and the owner prints the count from a thread that may write to a stream.
    // Warnings of the construction above were printed at once.
    host.setWarningsDeferred (true);
}

void EffectSection::reserve (double largestRate)
{
    plate.reserve (largestRate);
}

void EffectSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The processor re-prepares at 1x, 2x or 4x of one host rate: a rate that
    // nothing has been reserved for yet reserves four times itself (up to the
    // largest rate we support), so the other factors allocate nothing later.
    if (spec.sampleRate > plate.getReverb().getReservedRate())
        reserve (std::max (spec.sampleRate, std::min (4.0 * spec.sampleRate, largestSupportedRate)));

    host.setSampleRate (spec.sampleRate);
    plateMix.prepare (spec.sampleRate, plateMixGlideSeconds);
    plateMix.setTarget (plateAmount > 0.0f ? 1.0 : 0.0);
    plateMix.snapToTarget();

    for (auto* stage : {&stageA, &stageB, &stageC})
    {
        stage->prepare (spec.sampleRate);
        stage->setMode (0);
        stage->setSmoothingFrequency (saturationSmoothingFrequency);
    }

    stageA.setAmount (0.0f);
    stageB.setAmount (0.0f);
    stageC.setAmount (0.0f);
    stageA.setAmount (stageAmount);
    stageB.setAmount (0.0f);
    stageB.setAmount (stageAmount);

    plate.prepare (spec);
    plate.setPreDelay (0.0f);
    plate.setLowCut (160.0f);
    plate.setHighCut (10000.0f);
    plate.setSize (0.64f);
    plate.setDiffusion (70.0f, 65.0f);
    plate.setDamping (6000.0f);
    plate.setColour (0.0f);
    plate.setRoomMode (0);
}

void EffectSection::setPlateAmount (float amount) noexcept
{
    plateAmount = amount;
    plateMix.setTarget (amount > 0.0f ? 1.0 : 0.0);
    plate.setDecay (amount);
}

bool EffectSection::passSilence (int numChannels, int numSamples) noexcept
{
    if ((numChannels != 1 && numChannels != 2) || !stageA.leavesZerosAlone() || !stageB.leavesZerosAlone() ||
        !stageC.leavesZerosAlone() || plateMix.isGliding() || !plate.passesSilence())
        return false;
    // In one go: a skip of n samples is exactly n ticks, so the pieces
    // process gives the plate add up to the same, at a fixed cost per skip.
    plate.passSilence (numSamples);
    return true;
}

void EffectSection::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // A silent block comes out of settled stages as the same zeros.
    bool silent = stageA.leavesZerosAlone() && stageB.leavesZerosAlone() && stageC.leavesZerosAlone();
    for (int c = 0; c < numChannels && silent; ++c)
    {
        const double* samples = buffer.getReadPointer (c);
        for (int i = 0; i < numSamples && silent; ++i)
            silent = samples[i] == 0.0;
    }

    buffer.applyGain (static_cast<double> (driveCut));
    for (int c = 0; c < numChannels && !silent; ++c)
    {
        double* samples = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            stageC.processSample (samples[i], c);
            stageA.processSample (samples[i], c);
            stageB.processSample (samples[i], c);
        }
    }
    buffer.applyGain (static_cast<double> (driveBoost));

    // The plate sees a copy of the saturated block. It only ever changes
    // channels 0 and 1; a further channel's copy is the channel itself.
    const int wetChannels = std::min (numChannels, 2);
    double* wet[2] = {wetLeft, wetRight};

    for (int start = 0; start < numSamples; start += plateChunk)
    {
        const int length = std::min (plateChunk, numSamples - start);
        for (int c = 0; c < wetChannels; ++c)
            std::copy_n (buffer.getReadPointer (c, start), length, wet[c]);

        plate.process (wet, numChannels, length);

        const auto makeUp = static_cast<double> (plateMakeUp);
        if (plateMix.isGliding())
        {
            // Switching the mix at once clicks: the dry level drops and the
            // plate comes in between two samples.
            for (int i = 0; i < length; ++i)
            {
                const double m = plateMix.next();
                for (int c = 0; c < numChannels; ++c)
                {
                    double& sample = *buffer.getWritePointer (c, start + i);
                    const double mixed = (dryShare * sample + plateShare * (c < 2 ? wet[c][i] : sample)) * makeUp;
                    sample += m * (mixed - sample);
                }
            }
            continue;
        }
        if (plateMix.getTarget() == 0.0)
            continue;

        for (int c = 0; c < numChannels; ++c)
        {
            double* samples = buffer.getWritePointer (c, start);
            const double* plateSamples = c < 2 ? wet[c] : samples;
            for (int i = 0; i < length; ++i)
                samples[i] = (dryShare * samples[i] + plateShare * plateSamples[i]) * makeUp;
        }
    }
}
