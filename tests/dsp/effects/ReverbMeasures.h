#pragma once

#include <cmath>
#include <vector>

// Measurements on rendered reverb output.
namespace reverbmeasures
{
// RT60 in seconds from the Schroeder energy decay curve of a squared impulse
// response, fitted between -5 and -35 dB. Returns 0 when the curve never
// falls that far.
inline double rt60 (const std::vector<double>& energy, double sampleRate)
{
    std::vector<double> decayCurve (energy.size());
    double tail = 0.0;
    for (size_t i = energy.size(); i-- > 0;)
    {
        tail += energy[i];
        decayCurve[i] = tail;
    }
    if (tail <= 0.0)
        return 0.0;

    const double total = decayCurve[0];
    double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    int n = 0;
    for (size_t i = 0; i < decayCurve.size(); ++i)
    {
        const double level = 10.0 * std::log10 (decayCurve[i] / total + 1e-300);
        if (level > -5.0 || level < -35.0)
            continue;
        const double t = static_cast<double> (i) / sampleRate;
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
        ++n;
    }
    if (n < 2)
        return 0.0;
    const double slope = (n * sumTL - sumT * sumL) / (n * sumTT - sumT * sumT);
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

// Normalised correlation of two equally long signals at lag 0.
inline double correlation (const std::vector<double>& a, const std::vector<double>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

inline double rms (const std::vector<double>& a)
{
    double sum = 0.0;
    for (double x : a)
        sum += x * x;
    return a.empty() ? 0.0 : std::sqrt (sum / static_cast<double> (a.size()));
}
} // namespace reverbmeasures
