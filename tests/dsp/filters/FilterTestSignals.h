#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <juce_dsp/juce_dsp.h>
#include <random>
#include <vector>

// Measuring filters on rendered audio: tone gains by a windowed DFT at the
// tone's frequency, and whole responses from white noise by FFT. The default
// level is low (about -50 dBFS): the saturating filter states damp loud
// resonances, most of all at low cutoffs and high rates, and these helpers
// measure the small-signal response.
namespace filtertest
{
using SampleProcess = std::function<double (double)>;

inline double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Amplitude of the component at f in y[start..], Hann-weighted so that the
// start and end of the window leak nothing.
inline double toneAmplitude (const std::vector<double>& y, size_t start, double f, double fs)
{
    const size_t n = y.size() - start;
    std::complex<double> sum = 0.0;
    double weights = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (i) / static_cast<double> (n));
        const double phase = 2.0 * M_PI * f * static_cast<double> (start + i) / fs;
        sum += w * y[start + i] * std::polar (1.0, -phase);
        weights += w;
    }
    return 2.0 * std::abs (sum) / weights;
}

// Gain in dB at f: a sine of the given amplitude, the first settle seconds
// skipped so that the filter's (and its DC blocker's) start has died away.
inline double sineGainDb (const SampleProcess& process, double f, double fs, double amplitude = 0.003,
                          double settle = 0.15, double measure = 0.25)
{
    const auto settleSamples = static_cast<size_t> (settle * fs);
    const auto total = settleSamples + static_cast<size_t> (measure * fs);
    std::vector<double> y (total);
    for (size_t i = 0; i < total; ++i)
        y[i] = process (amplitude * std::sin (2.0 * M_PI * f * static_cast<double> (i) / fs));
    return toDb (toneAmplitude (y, settleSamples, f, fs) / amplitude);
}

struct NoiseResponse
{
    double binWidth = 0.0;  // Hz
    std::vector<double> db; // gain of each bin, 0 .. fs/2
};

// Cross-spectrum over auto-spectrum of white noise through the process,
// averaged over Hann-windowed frames of 2^order samples.
inline NoiseResponse noiseResponse (const SampleProcess& process, double fs, int order = 12, int frames = 48,
                                    double amplitude = 0.003)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> xs (2 * static_cast<size_t> (size)), ys (xs.size());
    std::vector<std::complex<double>> cross (static_cast<size_t> (size / 2 + 1));
    std::vector<double> power (cross.size());
    std::mt19937 generator (12345);
    std::uniform_real_distribution<double> noise (-amplitude, amplitude);

    // Let the start transient pass before the first frame.
    for (int i = 0; i < static_cast<int> (0.1 * fs); ++i)
        process (noise (generator));

    for (int frame = 0; frame < frames; ++frame)
    {
        for (int i = 0; i < size; ++i)
        {
            const double x = noise (generator);
            const double y = process (x);
            const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / size);
            xs[static_cast<size_t> (i)] = static_cast<float> (w * x);
            ys[static_cast<size_t> (i)] = static_cast<float> (w * y);
        }
        fft.performRealOnlyForwardTransform (xs.data(), true);
        fft.performRealOnlyForwardTransform (ys.data(), true);
        for (size_t bin = 0; bin < cross.size(); ++bin)
        {
            const std::complex<double> x (xs[2 * bin], xs[2 * bin + 1]);
            const std::complex<double> y (ys[2 * bin], ys[2 * bin + 1]);
            cross[bin] += y * std::conj (x);
            power[bin] += std::norm (x);
        }
    }

    NoiseResponse response;
    response.binWidth = fs / size;
    for (size_t bin = 0; bin < cross.size(); ++bin)
        response.db.push_back (toDb (std::abs (cross[bin]) / power[bin]));
    return response;
}
} // namespace filtertest
