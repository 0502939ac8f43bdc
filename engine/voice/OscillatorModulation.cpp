#include "engine/voice/OscillatorModulation.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
bool isAudioRate (const OutputPort& port) noexcept
{
    return port.rate == OutputPort::perSample;
}

// The first sample from which a per-sample input keeps its value to the end
// of the chunk; 0 for a control-rate one. Equal values (a zero's sign aside)
// give the oscillator equal frequencies and widths.
int steadyFrom (const ModulationInput& in) noexcept
{
    if (!in.perSample)
        return 0;
    int k = OscillatorModulation::chunkSize - 1;
    while (k > 0 && in.buffer[static_cast<size_t> (k - 1)] == in.buffer[static_cast<size_t> (k)])
        --k;
    return k;
}

// Amplitude route factor: kind 1 sources are already 0..1; others are bipolar
// and are lifted by a half and cut at 0.
float amplitudeFactor (float x, float amount, int32_t kind) noexcept
{
    const float y = kind == 1 ? x : std::max (0.0f, x + 0.5f);
    return amount > 0.0f ? 1.0f - amount + amount * y : 1.0f + amount * y;
}
} // namespace

void OscillatorModulation::sum() noexcept
{
    sumPitch();
    sumInput (linearFm);
    sumInput (pwm);
    sumInput (wave);
    sumAmplitude();
    frequencySteadyFrom = std::max ({steadyFrom (pitch), steadyFrom (linearFm), steadyFrom (pwm)});
}

void OscillatorModulation::finishControlSum (ModulationInput& in, float controlSum) noexcept
{
    float s = Smoothing::flush (in.smoothed);
    if (!in.perSample)
    {
        s += (controlSum - s) * perChunk1ms;
    }
    else
    {
        // A step that gives back the very same value (a settled glide) gives
        // it back every time after: the chain need not run.
        const float first = s + (controlSum - s) * perSample1ms;
        if (std::memcmp (&first, &s, sizeof s) == 0)
            for (int i = 0; i < chunkSize; ++i)
                in.buffer[static_cast<size_t> (i)] += s;
        else
            for (int i = 0; i < chunkSize; ++i)
            {
                s += (controlSum - s) * perSample1ms;
                in.buffer[static_cast<size_t> (i)] += s;
            }
    }
    in.smoothed = Smoothing::flush (s);
}

void OscillatorModulation::sumInput (ModulationInput& in) noexcept
{
    in.perSample = false;
    if (in.routes.empty())
    {
        in.smoothed = 0.0f;
        return;
    }

    float controlSum = 0.0f;
    for (const auto& slot : in.routes)
    {
        const OutputPort& src = *slot.source;
        if (isAudioRate (src))
        {
            auto* out = in.buffer.data();
            if (!in.perSample)
                for (int i = 0; i < chunkSize; ++i)
                    out[i] = slot.amount * src.data[i];
            else
                for (int i = 0; i < chunkSize; ++i)
                    out[i] += slot.amount * src.data[i];
            in.perSample = true;
        }
        else
        {
            controlSum += slot.amount * src.data[0];
        }
    }
    finishControlSum (in, controlSum);
}

void OscillatorModulation::sumPitch() noexcept
{
    // An audio-rate source whose chunk peak only creeps past the largest
    // peak seen so far (a slow envelope, say) is read once per chunk; one that
    // stays within that peak (steady cross-modulation) keeps its sidebands.
    static constexpr float creepLimit = 1.5f; // semitones

    pitch.perSample = false;
    if (pitch.routes.empty())
    {
        pitch.smoothed = 0.0f;
        return;
    }

    float controlSum = 0.0f;
    float demotedSum = 0.0f;
    bool bufferWritten = false;
    for (const auto& slot : pitch.routes)
    {
        const OutputPort& src = *slot.source;
        if (!isAudioRate (src))
        {
            controlSum += slot.amount * src.data[0];
            continue;
        }

        auto* out = pitch.buffer.data();
        float largest = 0.0f;
        for (int i = 0; i < chunkSize; ++i)
        {
            out[i] = bufferWritten ? out[i] + slot.amount * src.data[i] : slot.amount * src.data[i];
            largest = std::max (largest, std::abs (out[i]));
        }
        bufferWritten = true;

        if (largest > pitchPeak && largest - pitchPeak < creepLimit)
        {
            const float first = slot.amount * src.data[0];
            controlSum += first;
            demotedSum += first;
        }
        else
        {
            pitch.perSample = true;
        }
        pitchPeak = std::max (pitchPeak, largest);
    }

    // When another source makes the input per-sample, the buffer already
    // holds the read-once sources; counting them in the control sum as well
    // would apply them twice.
    if (pitch.perSample)
        controlSum -= demotedSum;
    finishControlSum (pitch, controlSum);
}

void OscillatorModulation::sumAmplitude() noexcept
{
    amplitude.perSample = false;
    if (amplitude.routes.empty())
    {
        amplitude.smoothed = 0.0f;
        return;
    }

    float product = 1.0f;
    for (const auto& slot : amplitude.routes)
    {
        const OutputPort& src = *slot.source;
        if (isAudioRate (src))
        {
            auto* out = amplitude.buffer.data();
            for (int i = 0; i < chunkSize; ++i)
            {
                const float f = amplitudeFactor (src.data[i], slot.amount, slot.kind);
                out[i] = amplitude.perSample ? out[i] * f : f;
            }
            amplitude.perSample = true;
        }
        else
        {
            product *= amplitudeFactor (src.data[0], slot.amount, slot.kind);
        }
    }

    float s = Smoothing::flush (amplitude.smoothed);
    if (!amplitude.perSample)
    {
        s += (product - s) * perChunk1ms;
    }
    else
    {
        for (int i = 0; i < chunkSize; ++i)
        {
            s += (product - s) * perSample1ms;
            amplitude.buffer[static_cast<size_t> (i)] *= s;
        }
    }
    amplitude.smoothed = Smoothing::flush (s);
}
