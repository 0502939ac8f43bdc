#pragma once

#include "dsp/modules/OutputPort.h"

#include <array>
#include <cmath>

// Stand-in sources for the voice units: a port over one chunk that a test
// fills as it likes, per sample or block-constant.
struct TestSource
{
    static constexpr int chunk = 44;

    explicit TestSource (int32_t rate = OutputPort::blockConstant, float value = 0.0f)
    {
        port.publish (samples.data(), rate, OutputPort::bipolar);
        fill (value);
    }

    void fill (float value) { samples.fill (value); }

    // The next chunk of a sine of this amplitude and frequency at `rate` Hz.
    void nextSine (double amplitude, double hz, double rate)
    {
        for (int i = 0; i < chunk; ++i)
        {
            samples[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (phase));
            phase += 2.0 * M_PI * hz / rate;
        }
        phase = std::fmod (phase, 2.0 * M_PI);
    }

    std::array<float, chunk + 1> samples{};
    OutputPort port;
    double phase = 0.0;
};

inline double rmsOf (const float* x, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return n > 0 ? std::sqrt (sum / static_cast<double> (n)) : 0.0;
}
