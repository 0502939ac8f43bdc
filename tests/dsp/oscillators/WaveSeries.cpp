/*
 * Sums the series term by term, with coefficient giving the weights, value adding them up at one
 * sample and peak scanning a table for the scale, while tanhSineFundamental integrates numerically
 * on its own.
 */
#include "WaveSeries.h"

#include <algorithm>
#include <cmath>

namespace WaveSeries
{
double coefficient (Wave wave, int k)
{
    const bool odd = (k % 2) == 1;
    switch (wave)
    {
        case Wave::sawtooth:
            return 1.0 / k;
        case Wave::square:
            return odd ? 1.0 / k : 0.0;
        case Wave::triangle:
            // -1, +1, -1 ... over the odd harmonics 1, 3, 5 ...
            return odd ? (((k - 1) / 2) % 2 == 0 ? -1.0 : 1.0) / (static_cast<double> (k) * k) : 0.0;
        case Wave::sine:
            return k == 1 ? 1.0 : 0.0;
    }
    return 0.0;
}

double value (Wave wave, int harmonics, int n, int length)
{
    double sum = 0.0;
    for (int k = 1; k <= harmonics; ++k)
        sum -= coefficient (wave, k) * std::sin (2.0 * M_PI * k * n / length);
    return sum;
}

// Costs harmonics x length sines: about 2.1 million for 1023 harmonics and 2048 samples.
double peak (Wave wave, int harmonics, int length)
{
    double p = 0.0;
    for (int n = 0; n < length; ++n)
        p = std::max (p, std::abs (value (wave, harmonics, n, length)));
    return p;
}

double fundamentalAmplitude (Wave wave, int fullBandHarmonics, int length)
{
    // The triangle's first coefficient is -1, so its magnitude is taken.
    return 0.999 * std::abs (coefficient (wave, 1)) / peak (wave, fullBandHarmonics, length);
}

double tanhSineFundamental (double drive)
{
    // b1 = (1 / pi) * integral over one cycle of tanh(drive sin x) sin x
    const int steps = 100000;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i)
    {
        // The half step samples the middle of each interval, as the midpoint rule requires.
        const double x = 2.0 * M_PI * (i + 0.5) / steps;
        sum += std::tanh (drive * std::sin (x)) * std::sin (x);
    }
    return sum * (2.0 * M_PI / steps) / M_PI;
}
} // namespace WaveSeries
