#pragma once

#include <cstdint>
#include <memory>

// One band-limited single cycle: valid for phase increments below its top
// frequency, because its highest harmonic times such an increment stays under
// half a cycle per sample (the Nyquist frequency).
struct SubTable
{
    double topFrequency = 0.0; // cycles per sample
    uint32_t harmonicCount = 0;
    std::unique_ptr<float[]> samples;
    int32_t length = 0;
};
