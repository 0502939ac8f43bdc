/*
 * Turns a glide time into a pitch step per 44-sample chunk and stores that step for each voice.
 * The setters derive the rate as soon as a time or sample rate changes, so reading it needs no
 * conversion. For each move the caller gets a step size from rateFor and passes it to step.
 */
#include "engine/keyboard/Glide.h"

#include <algorithm>
#include <cmath>

GlideMode Glide::modeFromParameter (int type) noexcept
{
    if (type == 0)
        return GlideMode::off;
    return type == 1 ? GlideMode::legato : GlideMode::always;
}

std::optional<GlideCurve> Glide::curveFromParameter (int type) noexcept
{
    if (type == 0)
        return GlideCurve::rate;
    if (type == 1)
        return GlideCurve::time;
    return std::nullopt;
}

// At 44.1 samples per ms, 100 ms is about 100.2 chunks, giving about 0.12 semitones per chunk.
float Glide::rateForTime (float timeMs, float perMs) noexcept
{
    if (timeMs == 0.0f || perMs <= 0.0f)
        return 1.0f;
    // 12 semitones spread over the chunks of timeMs.
    return 120.0f / ((perMs / static_cast<float> (chunkSize)) * (timeMs * 10.0f));
}

float Glide::step (float pitch, float target, float rate) noexcept
{
    // rateFor gives 0 in time mode when origin equals target, so 0 has to mean arrival, not
    // standstill.
    if (rate == 0.0f)
        return target;
    if (target > pitch)
        return std::min (pitch + rate, target);
    return std::max (pitch - rate, target);
}

void Glide::prepare (double sampleRate)
{
    voices.fill (Settings{});
    setSampleRate (sampleRate);
}

void Glide::setSampleRate (double sampleRate)
{
    if (sampleRate <= 0.0)
        return;
    samplesPerMs = static_cast<float> (sampleRate / 1000.0);
    for (auto& s : voices)
        updateRate (s);
}

void Glide::updateRate (Settings& s) const noexcept
{
    s.rate = rateForTime (s.timeMs, samplesPerMs);
}

void Glide::setGlide (int voice, float timeMs, bool on)
{
    auto apply = [&] (Settings& s)
    {
        s.timeMs = timeMs;
        s.enabled = on && timeMs != 0.0f;
        updateRate (s);
    };
    // Voices from 16 up are ignored here, while at() clamps them to the last voice.
    if (voice < 0)
        std::for_each (voices.begin(), voices.end(), apply);
    else if (voice < maxVoices)
        apply (voices[static_cast<size_t> (voice)]);
}

void Glide::setCurve (int voice, GlideCurve curve)
{
    if (voice < 0)
        for (auto& s : voices)
            s.curve = curve;
    else if (voice < maxVoices)
        voices[static_cast<size_t> (voice)].curve = curve;
}

float Glide::rateFor (int voice, float origin, float target) const noexcept
{
    const auto& s = at (voice);
    // The stored rate covers 12 semitones: a 24-semitone interval doubles it, a 6-semitone one
    // halves it.
    if (s.curve == GlideCurve::time)
        return std::abs (origin - target) * s.rate / 12.0f;
    return s.rate;
}

const Glide::Settings& Glide::at (int voice) const noexcept
{
    return voices[static_cast<size_t> (std::clamp (voice, 0, maxVoices - 1))];
}
