/*
 * Computes the controller-wide signals chunk by chunk, and only while they have users. A smoothed
 * signal moves its value towards its target and writes the result to its samples; once the last
 * user leaves, the buffer is zeroed a single time. The smoothing coefficients come from
 * setSampleRate, so that has to run before process. Per-voice pressure is smoothed here too, on
 * signals the caller passes in.
 */
#include "engine/keyboard/ControllerSignals.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
// A used signal glides to its target with coefficient c, scaled by factor;
// an unused one is cleared once and then left alone.
void smoothSignal (ControlSignal& s, bool used, float c, float factor, int blockSize) noexcept
{
    if (used)
    {
        // Within 0.0001 of the target the glide ends and the value snaps to it, since the steps
        // shrink with the distance and would otherwise creep on.
        if (std::abs (s.value - s.target) > 0.0001f)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // With c = 0.25, a value of 0 heading for 1 goes to 0.25, then 0.4375. The factor
                // scales only the output, so value and target stay comparable.
                s.value -= (s.value - s.target) * c;
                s.samples[static_cast<size_t> (i)] = s.value * factor;
            }
            s.value = Smoothing::flush (s.value);
        }
        else
        {
            s.value = s.target;
            s.fill (s.value * factor);
        }
        s.hasData = true;
    }
    else if (s.hasData)
    {
        // Parking the value on the target lets a later user start at the current setting instead
        // of gliding from an old one.
        s.value = s.target;
        s.clear();
        s.hasData = false;
    }
}
} // namespace

void ControllerSignals::prepare (int chunkSize) noexcept
{
    // The sample loops index by blockSize, so it must not exceed ControlSignal::maxChunkSize.
    blockSize = chunkSize;
    for (auto& s : signals)
        s.reset();
    wheelFactor = pressureFactor = 1.0f;
}

void ControllerSignals::setSampleRate (double rate) noexcept
{
    const double samplesPerMs = rate * 0.001;
    c10 = Smoothing::onePole (10.0, samplesPerMs);
    c30 = Smoothing::onePole (30.0, samplesPerMs);
    c50 = Smoothing::onePole (50.0, samplesPerMs);
}

ControlSignal* ControllerSignals::get (int kind) noexcept
{
    if (!ControlSignalKinds::isController (kind))
        return nullptr;
    // Slots start at kind 9, so kind 23 is slot 14.
    return &signals[static_cast<size_t> (kind - ControlSignalKinds::firstController)];
}

const ControlSignal* ControllerSignals::get (int kind) const noexcept
{
    return const_cast<ControllerSignals*> (this)->get (kind);
}

ControlSignal& ControllerSignals::operator[] (ControlSignalKind kind) noexcept
{
    // Unlike get, this does not check the kind: a per-voice kind would index outside the array.
    return signals[static_cast<size_t> (ControlSignalKinds::toInt (kind) - ControlSignalKinds::firstController)];
}

void ControllerSignals::process (int pedalState) noexcept
{
    auto& bend = (*this)[ControlSignalKind::pitchBend];
    if (bend.users > 0)
    {
        // The distance is taken once per chunk, so a bend falling from 1 to 0 uses c10 until a
        // chunk starts at 0.5 or less, then c50.
        const float d = std::abs (bend.value - bend.target);
        if (d < 0.0001f)
        {
            bend.value = bend.target;
            bend.fill (bend.target);
        }
        else
        {
            // Jumps of more than half the range move fast so a bend reset is not heard as a slide.
            const float c = d > 0.5f ? c10 : c50;
            for (int i = 0; i < blockSize; ++i)
            {
                bend.value -= (bend.value - bend.target) * c;
                bend.samples[static_cast<size_t> (i)] = bend.value;
            }
        }
        bend.value = Smoothing::flush (bend.value);
        bend.hasData = true;
    }
    else if (bend.hasData)
    {
        bend.value = bend.target;
        bend.clear();
        bend.hasData = false;
    }

    auto& wheel = (*this)[ControlSignalKind::modWheel];
    auto& wheelBipolar = (*this)[ControlSignalKind::modWheelBipolar];
    // The wheel goes first because the bipolar loop reads its fresh samples, wheelFactor included:
    // 0.75 becomes 0.5.
    smoothSignal (wheel, wheel.users > 0, c30, wheelFactor, blockSize);
    if (wheelBipolar.users > 0)
    {
        for (int i = 0; i < blockSize; ++i)
            wheelBipolar.samples[static_cast<size_t> (i)] = 2.0f * wheel.samples[static_cast<size_t> (i)] - 1.0f;
        wheelBipolar.hasData = true;
    }
    else if (wheelBipolar.hasData)
    {
        wheelBipolar.clear();
        wheelBipolar.hasData = false;
    }

    for (auto kind :
         {ControlSignalKind::expression, ControlSignalKind::spareSmoothed, ControlSignalKind::channelPressure})
    {
        auto& s = (*this)[kind];
        smoothSignal (s, s.users > 0, c30, 1.0f, blockSize);
    }

    auto& pedal = (*this)[ControlSignalKind::sustainPedal];
    if (pedal.users > 0)
    {
        // The pedal is a switch, so its state is written without smoothing.
        pedal.fill (static_cast<float> (pedalState));
        pedal.hasData = true;
    }
    else if (pedal.hasData)
    {
        pedal.clear();
        pedal.hasData = false;
    }
}

void ControllerSignals::smoothPolyPressure (ControlSignal& s) noexcept
{
    if (s.users > 0)
    {
        // The factor scales the target here, not the output, so a changed factor glides in as
        // well.
        const float target = s.target * pressureFactor;
        for (int i = 0; i < blockSize; ++i)
        {
            s.value = Smoothing::flush (s.value - (s.value - target) * c30);
            s.samples[static_cast<size_t> (i)] = s.value;
        }
        s.hasData = true;
    }
    else if (s.hasData)
    {
        // The target is dropped too, so a returning user starts from zero pressure, whereas the
        // controller signals resume at their target.
        s.target = 0.0f;
        s.value = 0.0f;
        s.clear();
        s.hasData = false;
    }
}
