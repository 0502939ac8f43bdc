#pragma once

#include <cstddef>
#include <vector>

// Blackman-Harris-windowed magnitude spectrum of a rendered signal, zero-padded to a
// power of two, with helpers to read levels in Hz bands.
class SpectrumAnalyser
{
public:
    SpectrumAnalyser (const std::vector<float>& signal, double sampleRate);

    double getBinHz() const noexcept { return binHz; }
    // One bin of the unpadded signal: the window's main lobe is 4 of these either side.
    double getResolutionHz() const noexcept { return resolutionHz; }
    int getNumBins() const noexcept { return static_cast<int> (magnitudes.size()); }
    float getMagnitude (int bin) const noexcept { return magnitudes[static_cast<size_t> (bin)]; }
    int binOf (double hz) const noexcept;

    // The largest bin magnitude in [lowHz, highHz].
    float peakIn (double lowHz, double highHz) const noexcept;

    // Amplitude of the sine that has the band's energy (the band holding one
    // spectral line with its window spread and any pitch wander).
    double amplitudeIn (double lowHz, double highHz) const noexcept;

    // Frequency of the strongest line in [lowHz, highHz], between bins by the
    // parabola through the peak and its neighbours.
    double peakHzIn (double lowHz, double highHz) const noexcept;

    // What a harmonic signal has folded back: the strongest bin in
    // [lowHz, highHz] that lies outside every harmonic's band, in dB relative
    // to the fundamental's peak bin.
    double worstImageDb (double fundamentalHz, double lowHz, double highHz) const noexcept;

    // Half-width in Hz of the band kept around a harmonic: the window's main
    // lobe, the skirt of the oscillators' phase jitter (under -85 dB 4 % of
    // the fundamental out, since the jitter is a fraction of the increment)
    // and its slow pitch wander, a few hundredths of a percent of the line's
    // own frequency.
    double harmonicHalfWidth (double fundamentalHz, double lineHz) const noexcept;

private:
    double sampleRate;
    double binHz = 0.0;
    double resolutionHz = 0.0;
    double fftSize = 0.0;
    double windowEnergy = 0.0;
    std::vector<float> magnitudes;
};
