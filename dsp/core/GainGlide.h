#pragma once

#include <cmath>

// A gain that follows its target through two one-pole stages of the same time
// constant. Its slope never jumps, so a step of the target leaves no click and
// a staircase of automation steps comes out as one smooth curve. Once close
// enough it lands exactly on the target, which is then applied as a constant.
// Audio thread (prepare too: it only computes a coefficient).
class GainGlide
{
public:
    void prepare (double sampleRate, double timeConstantSeconds) noexcept
    {
        coefficient = 1.0 - std::exp (-1.0 / (timeConstantSeconds * sampleRate));
    }

    void setTarget (double gain) noexcept { target = gain; }
    double getTarget() const noexcept { return target; }
    void snapToTarget() noexcept { outer = inner = target; }
    bool isGliding() const noexcept { return outer != target || inner != target; }

    double next() noexcept
    {
        inner += (target - inner) * coefficient;
        outer += (inner - outer) * coefficient;
        if (std::abs (outer - target) < landing && std::abs (inner - target) < landing)
            snapToTarget();
        return outer;
    }

    // Multiplies n samples of each channel by the gliding gain.
    void applyTo (double* const* channels, int numChannels, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const double g = next();
            for (int c = 0; c < numChannels; ++c)
                channels[c][i] *= g;
        }
    }

    // A jump this small is 140 dB below the gain.
    static constexpr double landing = 1.0e-7;

private:
    double target = 1.0, inner = 1.0, outer = 1.0;
    double coefficient = 1.0;
};
