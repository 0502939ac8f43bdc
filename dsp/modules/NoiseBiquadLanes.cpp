/*
 * Runs the noise voices' biquads over a block by a scalar loop, a single lane held in locals, or
 * vector groups of four lanes. runShelf and runOutput choose the route; the caller first takes
 * lanes and fills in coefficients, states and buffer pointers, then reads the states back by lane
 * number. Both runs use the same first stage and lane count, so the lanes must be refilled between
 * them. The routes keep the same order of arithmetic, which lets them stand in for each other.
 */
#include "dsp/modules/NoiseBiquadLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/modules/NoiseBiquadLanesKernel.h"

#include <initializer_list>

namespace
{
double biquad (NoiseBiquadLanes::Stage& s, int lane, double in) noexcept
{
    // Summed left to right as in LocalBiquad::step and the kernel; regrouping the terms would
    // change the rounding.
    const double out = s.b0[lane] * in + s.b1[lane] * s.x1[lane] + s.b2[lane] * s.x2[lane] - s.a1[lane] * s.y1[lane] -
                       s.a2[lane] * s.y2[lane];
    // Oldest first: x1 must reach x2 before the new input overwrites it.
    s.x2[lane] = s.x1[lane];
    s.x1[lane] = in;
    s.y2[lane] = s.y1[lane];
    s.y1[lane] = out;
    return out;
}

// One lane's biquad held in locals, for a lane that runs alone: the same
// operations as biquad() in the same order.
struct LocalBiquad
{
    double b0, b1, b2, a1, a2, x1, x2, y1, y2;

    LocalBiquad (const NoiseBiquadLanes::Stage& s, int lane) noexcept
        : b0 (s.b0[lane]), b1 (s.b1[lane]), b2 (s.b2[lane]), a1 (s.a1[lane]), a2 (s.a2[lane]), x1 (s.x1[lane]),
          x2 (s.x2[lane]), y1 (s.y1[lane]), y2 (s.y2[lane])
    {
    }

    void storeState (NoiseBiquadLanes::Stage& s, int lane) const noexcept
    {
        s.x1[lane] = x1;
        s.x2[lane] = x2;
        s.y1[lane] = y1;
        s.y2[lane] = y2;
    }

    double step (double in) noexcept
    {
        const double out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
        return out;
    }
};
} // namespace

void NoiseBiquadLanes::shelfScalar (int n, double dcA, double dcOneMinusA) noexcept
{
    for (int lane = 0; lane < used; ++lane)
    {
        double* p = samples[lane];
        for (int i = 0; i < n; ++i)
        {
            const double y = biquad (first, lane, p[i]);
            // A one-pole average of the shelf output, updated before it is subtracted, so the
            // present sample already counts in it.
            dc[lane] = dcA * dc[lane] + dcOneMinusA * y;
            p[i] = y - dc[lane];
        }
    }
}

void NoiseBiquadLanes::outputScalar (int n) noexcept
{
    for (int lane = 0; lane < used; ++lane)
        for (int i = 0; i < n; ++i)
        {
            const double low = biquad (first, lane, source[lane][i]);
            const double high = biquad (second, lane, low);
            // Narrowed to float first, then gain, then level; another order could round
            // differently.
            out[lane][i] = static_cast<float> (high) * gain[lane] * level[lane];
        }
}

void NoiseBiquadLanes::shelfOne (int n, double dcA, double dcOneMinusA) noexcept
{
    // Stores to p[i] could alias the stage's double arrays, so without local copies they would
    // need reloading for each sample.
    LocalBiquad shelf (first, 0);
    double d = dc[0];
    double* p = samples[0];
    for (int i = 0; i < n; ++i)
    {
        const double y = shelf.step (p[i]);
        d = dcA * d + dcOneMinusA * y;
        p[i] = y - d;
    }
    shelf.storeState (first, 0);
    dc[0] = d;
}

void NoiseBiquadLanes::outputOne (int n) noexcept
{
    LocalBiquad low (first, 0);
    LocalBiquad high (second, 0);
    const float g = gain[0];
    const float l = level[0];
    const double* in = source[0];
    float* o = out[0];
    for (int i = 0; i < n; ++i)
        o[i] = static_cast<float> (high.step (low.step (in[i]))) * g * l;
    low.storeState (first, 0);
    high.storeState (second, 0);
}

int NoiseBiquadLanes::padLanes() noexcept
{
    // Rounds up to whole vectors: 5 lanes give (5 + 3) / 4 * 4 = 8, and 16 stay 16, within
    // maxLanes.
    const int numLanes = (used + width - 1) / width * width;
    // Spare lanes may hold values from an earlier, fuller run. Zeroed, they compute zero from
    // finite input.
    for (Stage* stage : {&first, &second})
        for (int lane = used; lane < numLanes; ++lane)
            stage->b0[lane] = stage->b1[lane] = stage->b2[lane] = stage->a1[lane] = stage->a2[lane] = stage->x1[lane] =
                stage->x2[lane] = stage->y1[lane] = stage->y2[lane] = 0.0;
    for (int lane = used; lane < numLanes; ++lane)
    {
        dc[lane] = 0.0;
        gain[lane] = level[lane] = 0.0f;
    }
    return numLanes;
}

void NoiseBiquadLanes::runShelf (int n, double dcA, double dcOneMinusA, Path path) noexcept
{
    if (used == 0 || n <= 0)
        return;
    if (path == Path::scalar)
        return shelfScalar (n, dcA, dcOneMinusA);
    // Only automatic takes this shortcut; a caller naming baseline or avx2 gets vector code even
    // for one lane, padded to four.
    if (used == 1 && path == Path::automatic)
        return shelfOne (n, dcA, dcOneMinusA);
    const int numLanes = padLanes();
    const bool avx2 = path == Path::avx2 || (path == Path::automatic && CpuFeatures::hasAvx2());
    // Tested again for a caller that names avx2 on a processor without it, which then gets the
    // baseline build.
    if (avx2 && CpuFeatures::hasAvx2())
        NoiseBiquadLanesKernel::shelfAvx2 (*this, numLanes, n, dcA, dcOneMinusA);
    else
        NoiseBiquadLanesKernel::shelfBaseline (*this, numLanes, n, dcA, dcOneMinusA);
}

void NoiseBiquadLanes::runOutput (int n, Path path) noexcept
{
    if (used == 0 || n <= 0)
        return;
    if (path == Path::scalar)
        return outputScalar (n);
    if (used == 1 && path == Path::automatic)
        return outputOne (n);
    const int numLanes = padLanes();
    const bool avx2 = path == Path::avx2 || (path == Path::automatic && CpuFeatures::hasAvx2());
    if (avx2 && CpuFeatures::hasAvx2())
        NoiseBiquadLanesKernel::outputAvx2 (*this, numLanes, n);
    else
        NoiseBiquadLanesKernel::outputBaseline (*this, numLanes, n);
}

// The kernel has internal linkage, so this copy keeps this file's compile flags and the linker
// cannot replace it with the AVX2 one.
void NoiseBiquadLanesKernel::shelfBaseline (NoiseBiquadLanes& lanes, int numLanes, int n, double dcA,
                                            double dcOneMinusA) noexcept
{
    shelfLanes (lanes, numLanes, n, dcA, dcOneMinusA);
}

void NoiseBiquadLanesKernel::outputBaseline (NoiseBiquadLanes& lanes, int numLanes, int n) noexcept
{
    outputLanes (lanes, numLanes, n);
}
