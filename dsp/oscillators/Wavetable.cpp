#include "dsp/oscillators/Wavetable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// In-place radix-2 complex FFT in single precision (forward, unscaled). The
// twiddle factor is rotated per butterfly group rather than looked up, which is
// accurate enough for tables that end up in single precision anyway.
void transform (float* re, float* im, int n)
{
    // Bit-reversal reordering: j counts with its bits mirrored, so for n = 8 it runs 4, 2, 6, 1,
    // 5, 3, 7. Testing i < j swaps each pair once.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    for (int half = 1; half < n; half <<= 1)
    {
        const float stepRe = static_cast<float> (std::cos (M_PI / half));
        const float stepIm = static_cast<float> (-std::sin (M_PI / half));
        float wRe = 1.0f;
        float wIm = 0.0f;
        for (int j = 0; j < half; ++j)
        {
            for (int i = j; i < n; i += 2 * half)
            {
                const int k = i + half;
                const float tRe = wRe * re[k] - wIm * im[k];
                const float tIm = wRe * im[k] + wIm * re[k];
                re[k] = re[i] - tRe;
                im[k] = im[i] - tIm;
                re[i] += tRe;
                im[i] += tIm;
            }
            const float nextRe = wRe * stepRe - wIm * stepIm;
            wIm = wRe * stepIm + wIm * stepRe;
            wRe = nextRe;
        }
    }
}
} // namespace

void Wavetable::buildFromSpectrum (float* re, float* im, int n, float factor)
{
    const int nyquistBin = n / 2;
    re[0] = im[0] = 0.0f;
    re[nyquistBin] = im[nyquistBin] = 0.0f;

    // Harmonics at or below 1e-6 count as absent (the triangle's 1/k^2 tail).
    int harmonics = nyquistBin;
    while (harmonics > 0 && std::abs (re[harmonics]) + std::abs (im[harmonics]) <= 1.0e-6f)
        --harmonics;

    // At this increment the highest harmonic sits exactly at half a cycle per sample: 1023
    // harmonics give 1/2046. An empty spectrum skips the loop, so no sub-table is added.
    double top = 1.0 / (2.0 * harmonics);
    float scale = 0.0f;
    std::vector<float> wr (static_cast<size_t> (n));
    std::vector<float> wi (static_cast<size_t> (n));

    while (harmonics > 0)
    {
        // The transform overwrites its input, so each round refills the work arrays from the kept
        // spectrum.
        std::fill (wr.begin(), wr.end(), 0.0f);
        std::fill (wi.begin(), wi.end(), 0.0f);
        for (int k = 1; k <= harmonics; ++k)
        {
            wr[static_cast<size_t> (k)] = re[k];
            wi[static_cast<size_t> (k)] = im[k];
            wr[static_cast<size_t> (n - k)] = re[n - k];
            wi[static_cast<size_t> (n - k)] = im[n - k];
        }

        scale = makeSubTable (wr.data(), wi.data(), n, scale, top, static_cast<uint32_t> (harmonics));

        // Truncates: 1023 at 0.9 gives 920, and 1 gives 0, which ends the build.
        const int fewer = static_cast<int> (static_cast<float> (harmonics) * factor);
        if (fewer <= 0)
            break;
        // Using the truncated ratio instead of factor keeps harmonics times top at one half: 920
        // harmonics get about 1/1840.
        top *= static_cast<float> (static_cast<float> (harmonics) / static_cast<float> (fewer));
        harmonics = fewer;
    }
}

float Wavetable::makeSubTable (float* wr, float* wi, int n, float scale, double top, uint32_t harmonics)
{
    if (numSubTables >= maxSubTables)
        return 0.0f;

    transform (wr, wi, n);

    // The full-band table peaks at 0.999; the thinner ones share its scale so
    // that every sub-table has the same fundamental level.
    if (scale == 0.0f)
    {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (wi[i]));
        scale = 0.999f / peak;
    }

    SubTable& table = subTables[static_cast<size_t> (numSubTables++)];
    table.samples = std::make_unique<float[]> (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        table.samples[static_cast<size_t> (i)] = wi[i] * scale;
    table.length = n;
    table.topFrequency = top;
    table.harmonicCount = harmonics;
    return scale;
}

int Wavetable::findSubTable (double increment, int near) const noexcept
{
    if (numSubTables == 0)
        return -1;
    // The first top above the increment is `near`'s when the increment lies
    // between the one before and its own (the last one takes everything
    // above): what the search would find, without the search.
    if (near >= 0 && near < numSubTables && (near == 0 || increment >= subTables[(size_t)near - 1].topFrequency) &&
        (near == numSubTables - 1 || increment < subTables[(size_t)near].topFrequency))
        return near;
    const auto* first = subTables.data();
    const auto* last = first + numSubTables;
    const auto* found =
        std::upper_bound (first, last, increment, [] (double inc, const SubTable& t) { return inc < t.topFrequency; });
    return found == last ? numSubTables - 1 : static_cast<int> (found - first);
}
