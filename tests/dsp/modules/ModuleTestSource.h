#pragma once

#include "dsp/modules/OutputPort.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A module output stand-in for tests: owns one block and publishes it.
struct ModuleTestSource
{
    explicit ModuleTestSource (int blockLength, int rate = OutputPort::perSample, int polarity = OutputPort::unipolar)
        : buffer (static_cast<size_t> (blockLength), 0.0f)
    {
        port.publish (buffer.data(), rate, polarity);
    }

    void set (float v) { std::fill (buffer.begin(), buffer.end(), v); }

    // A sine of the given period in samples, phase continued across blocks.
    void sine (double periodSamples, double amplitude = 1.0)
    {
        for (auto& s : buffer)
            s = static_cast<float> (amplitude * std::sin (2.0 * 3.14159265358979323846 * (phase++) / periodSamples));
    }

    std::vector<float> buffer;
    OutputPort port;
    double phase = 0.0;
};

inline double rmsOf (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / n);
}
