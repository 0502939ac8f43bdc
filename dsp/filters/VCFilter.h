#pragma once

#include "dsp/core/DSPHost.h"
#include "dsp/stk/DSPClient.h"

#include <algorithm>
#include <cmath>

// Common face of the filter models of a filter block. A model reads the rate
// of its section's host whenever it computes coefficients, so it needs no
// rate-change notice and is not registered with the host.
//
// Robustness rule shared by every model: a setting whose coefficients come out
// non-finite (NaN cutoff, overflowing resonance, a singular loop) is ignored
// and the previous coefficients stay; a state that becomes non-finite (NaN
// input, a loop that exploded) is cleared at once, so no bad value lives on
// past the sample that brought it.
class VCFilter : public stk::DSPClient
{
public:
    explicit VCFilter (DSPHost* dspHost) noexcept : stk::DSPClient (dspHost) {}
    ~VCFilter() override = default;

    virtual void reset() = 0;
    virtual void setParameters (double cutoffHz, double resonance) = 0;

    // One sample in, the low-pass output out.
    virtual float process (float input) = 0;

    // Outputs of the state left by the last process(); models without them give 0.
    virtual float highpassOutput() const { return 0.0f; }
    virtual float bandpassOutput() const { return 0.0f; }
    virtual float notchOutput() const { return 0.0f; }

protected:
    double sampleRate() const noexcept { return host->getSampleRate(); }

    // Infinities clamp; NaN passes through, so that the coefficient check of
    // the caller rejects the whole setting.
    static double limit (double v, double lo, double hi) noexcept { return std::min (std::max (v, lo), hi); }

    // Rational approximation of tanh(v) / v (Pade 7/6, from its continued
    // fraction); it stays positive and falls towards 1/15 for large |v|.
    static double tanhRatio (double v) noexcept
    {
        // Squared argument held below 1e12 so v^4 cannot overflow; the ratio is 1/15 there.
        const double square = v * v;
        const double v2 = square < 1.0e12 ? square : 1.0e12;
        return (945.0 + v2 * (105.0 + v2)) / (945.0 + v2 * (420.0 + 15.0 * v2));
    }

    static bool allFinite (double a) noexcept { return std::isfinite (a); }
    template <typename... Rest> static bool allFinite (double a, Rest... rest) noexcept
    {
        return std::isfinite (a) && allFinite (rest...);
    }
};
