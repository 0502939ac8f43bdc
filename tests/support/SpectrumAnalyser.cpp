/*
 * Turns a signal into a magnitude spectrum once, in the constructor, and answers every later
 * question from the stored bins. The queries convert their limits in Hz to bins through the same
 * clamped mapping, so bands reaching past either end are cut to the spectrum. Levels from single
 * bins are raw FFT magnitudes, useful as ratios; only the band energy is scaled back to a signal
 * amplitude.
 */
#include "support/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <juce_dsp/juce_dsp.h>

// The signal must not be empty, as its length is a divisor.
SpectrumAnalyser::SpectrumAnalyser (const std::vector<float>& signal, double rate) : sampleRate (rate)
{
    // Finds the smallest power of two that holds the signal: 48000 samples give order 16, a size
    // of 65536.
    int order = 1;
    while ((1u << order) < signal.size())
        ++order;
    const int size = 1 << order;
    fftSize = size;
    binHz = sampleRate / size;
    resolutionHz = sampleRate / static_cast<double> (signal.size());

    // JUCE's transform works in place and needs room for twice its size; the part beyond the
    // signal stays zero as padding.
    std::vector<float> data (2 * static_cast<size_t> (size), 0.0f);
    const double n = static_cast<double> (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
    {
        // 4-term Blackman-Harris: side lobes below -92 dB, so a strong partial
        // cannot hide or fake a weak one more than 4 signal bins away.
        const double x = 2.0 * M_PI * static_cast<double> (i) / n;
        const double w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
        windowEnergy += w * w;
        data[i] = static_cast<float> (signal[i] * w);
    }

    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data(), true);
    // Keeps 0 Hz up to and including Nyquist, hence the extra bin.
    magnitudes.assign (data.begin(), data.begin() + size / 2 + 1);
}

int SpectrumAnalyser::binOf (double hz) const noexcept
{
    return std::clamp (static_cast<int> (std::lround (hz / binHz)), 0, getNumBins() - 1);
}

float SpectrumAnalyser::peakIn (double lowHz, double highHz) const noexcept
{
    float peak = 0.0f;
    for (int b = binOf (lowHz); b <= binOf (highHz); ++b)
        peak = std::max (peak, getMagnitude (b));
    return peak;
}

double SpectrumAnalyser::amplitudeIn (double lowHz, double highHz) const noexcept
{
    // Parseval: one side of a windowed sine of amplitude A holds
    // A^2 / 4 * fftSize * sum(w^2).
    double energy = 0.0;
    for (int b = binOf (lowHz); b <= binOf (highHz); ++b)
        energy += static_cast<double> (getMagnitude (b)) * getMagnitude (b);
    return std::sqrt (4.0 * energy / (fftSize * windowEnergy));
}

double SpectrumAnalyser::peakHzIn (double lowHz, double highHz) const noexcept
{
    int best = binOf (lowHz);
    for (int b = best; b <= binOf (highHz); ++b)
        if (getMagnitude (b) > getMagnitude (best))
            best = b;
    // The first and last bins lack a neighbour on one side, so no parabola can be fitted.
    if (best <= 0 || best >= getNumBins() - 1)
        return best * binHz;
    const double a = getMagnitude (best - 1), c = getMagnitude (best), d = getMagnitude (best + 1);
    const double curve = a - 2.0 * c + d;
    // Magnitudes 1, 3, 2 give a curve of -3 and an offset of +1/6 bin, towards the larger
    // neighbour. A flat top has no curve and stays on its bin.
    return (best + (curve < 0.0 ? 0.5 * (a - d) / curve : 0.0)) * binHz;
}

double SpectrumAnalyser::harmonicHalfWidth (double fundamentalHz, double lineHz) const noexcept
{
    return 10.0 * resolutionHz + 0.04 * fundamentalHz + 2.5e-3 * lineHz;
}

double SpectrumAnalyser::worstImageDb (double fundamentalHz, double lowHz, double highHz) const noexcept
{
    const double w = harmonicHalfWidth (fundamentalHz, fundamentalHz);
    const float fundamental = peakIn (fundamentalHz - w, fundamentalHz + w);
    float worst = 0.0f;
    for (int b = binOf (lowHz); b <= binOf (highHz); ++b)
    {
        const double hz = b * binHz;
        // The nearest harmonic is at least the first, so content near 0 Hz counts as an image, not
        // as harmonic zero.
        const double nearest = std::max (1.0, std::round (hz / fundamentalHz)) * fundamentalHz;
        if (std::abs (hz - nearest) > harmonicHalfWidth (fundamentalHz, nearest))
            worst = std::max (worst, getMagnitude (b));
    }
    // The floor keeps the logarithm finite when nothing lies outside the harmonic bands.
    return 20.0 * std::log10 (std::max (worst, 1.0e-30f) / fundamental);
}
