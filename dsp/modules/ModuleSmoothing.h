#pragma once

#include "dsp/core/Smoothing.h"

// The coefficients the level stages and amplifiers glide with: 2 ms and
// 10 ms per sample, 10 ms per block.
struct ModuleSmoothing
{
    struct Coefficients
    {
        float perSample2ms = 1.0f, perSample10ms = 1.0f, perBlock10ms = 1.0f;

        void update (double sampleRate, int blockLength) noexcept
        {
            const double samplesPerMs = sampleRate / 1000.0;
            perSample2ms = Smoothing::onePole (2.0, samplesPerMs);
            perSample10ms = Smoothing::onePole (10.0, samplesPerMs);
            perBlock10ms = Smoothing::onePole (10.0, samplesPerMs, blockLength < 1 ? 1 : blockLength);
        }
    };
};
