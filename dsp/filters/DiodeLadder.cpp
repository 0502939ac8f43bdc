#include "dsp/filters/DiodeLadder.h"

#include <cmath>

void DiodeLadder::reset()
{
    clearState();
    feedback = 0.0;
    g = 0.0;
    cutoff = highestCutoffRatio * sampleRate();
}

void DiodeLadder::setParameters (double cutoffHz, double resonance)
{
    const double fs = sampleRate();
    const double fc = limit (cutoffHz, lowestCutoff, highestCutoffRatio * fs);
    const double newG = std::tan (M_PI * fc / fs);
    const double newFeedback =
        limit (resonanceScale * resonance, 0.0, resonanceScale) * feedbackScale + static_cast<double> (feedbackOffset);
    if (!allFinite (newG, newFeedback))
        return;

    cutoff = fc;
    g = newG;
    feedback = newFeedback;
}

float DiodeLadder::process (float input)
{
    const double in = 0.5 * (static_cast<double> (input) + previousInput);
    previousInput = input;

    // Conductances of the four couplings: drive - y1, y1 - y2, y2 - y3, y3 - y4.
    const double c0 = tanhRatio (previousDrive - node[0]);
    const double c1 = tanhRatio (node[0] - node[1]);
    const double c2 = tanhRatio (node[1] - node[2]);
    const double c3 = tanhRatio (node[2] - node[3]);

    // y - g f(y) = s, with f1 = c0 (in - k y4 - y1) - c1 (y1 - y2), ...,
    // f4 = c3 (y3 - y4). The k y4 term is carried as a second right-hand side:
    // y = ya + y4 yb. The tridiagonal part is diagonally dominant, so the
    // elimination below needs no pivoting.
    const double diag[4] = {1.0 + g * (c0 + c1), 1.0 + g * (c1 + c2), 1.0 + g * (c2 + c3), 1.0 + g * c3};
    const double off[3] = {-g * c1, -g * c2, -g * c3}; // symmetric: above and below the diagonal
    double ra[4] = {state[0] + g * c0 * in, state[1], state[2], state[3]};
    double rb[4] = {-g * c0 * feedback, 0.0, 0.0, 0.0};

    double upper[3];
    double pivot = diag[0];
    upper[0] = off[0] / pivot;
    ra[0] /= pivot;
    rb[0] /= pivot;
    for (int i = 1; i < 4; ++i)
    {
        pivot = diag[i] - off[i - 1] * upper[i - 1];
        if (i < 3)
            upper[i] = off[i] / pivot;
        ra[i] = (ra[i] - off[i - 1] * ra[i - 1]) / pivot;
        rb[i] = (rb[i] - off[i - 1] * rb[i - 1]) / pivot;
    }
    for (int i = 2; i >= 0; --i)
    {
        ra[i] -= upper[i] * ra[i + 1];
        rb[i] -= upper[i] * rb[i + 1];
    }

    // rb[3] <= 0 (the system's inverse is non-negative), so this never divides by less than 1.
    const double y4 = ra[3] / (1.0 - rb[3]);
    for (int i = 0; i < 4; ++i)
    {
        node[i] = ra[i] + y4 * rb[i];
        state[i] = 2.0 * node[i] - state[i];
        if (std::abs (state[i]) <= 1.0e-15)
            state[i] = 0.0;
    }
    previousDrive = in - feedback * y4;

    if (!allFinite (state[0] + state[1] + state[2] + state[3], previousDrive))
    {
        clearState();
        return 0.0f;
    }
    return static_cast<float> (node[3]);
}

void DiodeLadder::clearState() noexcept
{
    previousInput = 0.0;
    previousDrive = 0.0;
    for (int i = 0; i < 4; ++i)
        state[i] = node[i] = 0.0;
}
