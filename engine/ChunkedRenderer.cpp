/*
 * Cuts a caller's block into pieces of at most one chunk and serves each from a carry-over buffer,
 * asking the source for a new chunk only when too few samples wait. Each piece then passes the DC
 * blocker and the smoothed gain, whose states run on from block to block. Exact silence takes
 * shortcuts through both stages that leave the same result as the full pass. prepare has to come
 * first; until then, and after freeBuffers, render writes zeros.
 */
#include "engine/ChunkedRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ChunkedRenderer::prepare (double sampleRate, int newChunkSize)
{
    // At least 1, so that the buffers are not empty (isPrepared tests that) and each piece in
    // render moves the position forward.
    chunkSize = std::max (1, newChunkSize);
    fifoLeft.assign (static_cast<size_t> (fifoChunks * chunkSize), 0.0);
    fifoRight.assign (static_cast<size_t> (fifoChunks * chunkSize), 0.0);
    setSampleRate (sampleRate);
    reset();
}

void ChunkedRenderer::setSampleRate (double sampleRate) noexcept
{
    // The negated comparison also catches NaN; a refused rate leaves the former coefficients in
    // place.
    if (!(sampleRate > 0.0) || !std::isfinite (sampleRate))
        return;
    dcPole = std::pow (10.0, dcBlockerExponent / sampleRate);
    dcOneMinusPole = 1.0 - dcPole;
    // One-pole smoothing: at 44100 Hz, 70 ms is 3087 samples, so each step covers about 0.000324
    // of the distance left to the target.
    gainCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (gainTimeMs * 0.001 * sampleRate)));
}

void ChunkedRenderer::reset() noexcept
{
    std::fill (fifoLeft.begin(), fifoLeft.end(), 0.0);
    std::fill (fifoRight.begin(), fifoRight.end(), 0.0);
    available = 0;
    readOffset = 0;
    dcStateLeft = 0.0;
    dcStateRight = 0.0;
    gain = 1.0f;
}

void ChunkedRenderer::freeBuffers()
{
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<double>().swap (fifoLeft);
    std::vector<double>().swap (fifoRight);
    available = 0;
    readOffset = 0;
}

void ChunkedRenderer::render (Source& source, double* left, double* right, int numSamples, float targetGain) noexcept
{
    if (!isPrepared())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = 0.0;
            if (right != nullptr)
                right[i] = 0.0;
        }
        return;
    }

    // Pieces of at most one chunk, so the carry-over never holds more than three.
    for (int position = 0; position < numSamples;)
    {
        const int n = std::min (chunkSize, numSamples - position);
        position += renderPiece (source, left + position, right != nullptr ? right + position : nullptr, n, position,
                                 targetGain);
    }
}

int ChunkedRenderer::renderPiece (Source& source, double* left, double* right, int count, int position,
                                  float targetGain) noexcept
{
    const int n = std::min (count, chunkSize);
    const bool silent = takeFromFifo (source, left, right, n, position);

    float g = gain;
    const float k = gainCoefficient;
    // A settled gain (one more step leaves it where it is) turns +0.0 into
    // +0.0: a silent piece needs no pass. (A piece the DC blocker made all
    // +0.0 takes the pass, which leaves it and the gain as they are.)
    if (silent && !std::signbit (g) && g - (g - targetGain) * k == g)
        return n;
    for (int i = 0; i < n; ++i)
    {
        g = g - (g - targetGain) * k;
        left[i] *= g;
        if (right != nullptr)
            right[i] *= g;
    }
    gain = g;
    return n;
}

bool ChunkedRenderer::takeFromFifo (Source& source, double* left, double* right, int n, int position) noexcept
{
    // With chunks of 44 and blocks of 30, the first block renders 44 and leaves 14 at offset 30.
    // The second moves those 14 to the front, renders 44 behind them with chunkStart 14, and
    // leaves 28. One new chunk is enough, as n is never above chunkSize.
    if (available < n)
    {
        if (available > 0 && readOffset > 0)
        {
            // memmove, because the two ranges overlap when more samples wait than have been read.
            std::memmove (fifoLeft.data(), fifoLeft.data() + readOffset,
                          sizeof (double) * static_cast<size_t> (available));
            std::memmove (fifoRight.data(), fifoRight.data() + readOffset,
                          sizeof (double) * static_cast<size_t> (available));
        }
        // The new chunk's first sample is heard after the waiting ones.
        source.renderEngineChunk (position + available, fifoLeft.data() + available, fifoRight.data() + available);
        available += chunkSize;
        readOffset = 0;
    }

    const double* fromLeft = fifoLeft.data() + readOffset;
    const double* fromRight = fifoRight.data() + readOffset;
    if (right != nullptr)
    {
        std::memcpy (left, fromLeft, sizeof (double) * static_cast<size_t> (n));
        std::memcpy (right, fromRight, sizeof (double) * static_cast<size_t> (n));
    }
    else
    {
        // A mono bus hears both sides of the stereo mix.
        for (int i = 0; i < n; ++i)
            left[i] = 0.5 * (fromLeft[i] + fromRight[i]);
    }
    readOffset += n;
    available -= n;

    // Two separate statements, so that a left side with sound in it doesn't keep the right filter
    // from running. A mono piece is filtered after the mix and uses the left state alone.
    const bool leftSilent = blockDc (left, n, dcStateLeft, dcPole, dcOneMinusPole);
    const bool rightSilent = right == nullptr || blockDc (right, n, dcStateRight, dcPole, dcOneMinusPole);
    return leftSilent && rightSilent;
}

bool ChunkedRenderer::holdsOnlyZeros (const double* x, int n) noexcept
{
    uint64_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        uint64_t b = 0;
        std::memcpy (&b, x + i, sizeof b);
        bits |= b;
    }
    return bits == 0;
}

bool ChunkedRenderer::blockDc (double* x, int n, double& state, double pole, double oneMinusPole) noexcept
{
    // At rest, +0.0 in leaves the state at 0 and +0.0 out.
    if (state == 0.0 && holdsOnlyZeros (x, n))
        return true;
    // Flushing a tiny state to exactly 0 ends the filter's endless decay, so the test above can
    // succeed again once the input is silent.
    double s = std::abs (state) < flushLimit ? 0.0 : state;
    for (int i = 0; i < n; ++i)
    {
        // s follows the slow part of the input and is taken away from it: a constant input fades
        // towards 0.
        s = pole * s + oneMinusPole * x[i];
        x[i] -= s;
    }
    state = std::abs (s) < flushLimit ? 0.0 : s;
    return false;
}
