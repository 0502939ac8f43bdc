#pragma once

#include <cstdint>

// One published module output: a block buffer plus how to read it. Readers
// keep a pointer to the record and look at `rate` every block, since a level
// stage switches its output between per-sample and block-constant.
struct OutputPort
{
    static constexpr int32_t samplePortType = 3;     // buffer holds float samples
    static constexpr int32_t cycleStartPortType = 4; // buffer holds int32 cycle-start marks

    static constexpr int32_t perSample = 1;     // one value per sample
    static constexpr int32_t blockConstant = 2; // only element 0 counts

    static constexpr int32_t noPolarity = 0; // audio
    static constexpr int32_t unipolar = 1;   // 0..1
    static constexpr int32_t bipolar = 2;    // -1..1; the noise section maps unipolar sources to this range

    int32_t portType = samplePortType;
    int32_t rate = perSample;
    int32_t polarity = noPolarity;
    float* data = nullptr; // one block, owned by the publishing module
    int64_t reserved = 0;
    float scaleA = 1.0f; // an oscillator's cycle-start output carries its phase increment here
    float scaleB = 1.0f;
    int32_t tag = -1;

    bool isBlockConstant() const noexcept { return rate == blockConstant; }

    // The value for sample n, honouring the rate.
    float valueAt (int n) const noexcept { return rate == blockConstant ? data[0] : data[n]; }
    float firstValue() const noexcept { return data[0]; }

    // Points the record at a buffer with the given rate and polarity and the
    // reserved fields at their published values.
    void publish (float* buffer, int32_t newRate, int32_t newPolarity) noexcept
    {
        portType = samplePortType;
        rate = newRate;
        polarity = newPolarity;
        data = buffer;
        reserved = 0;
        scaleA = 1.0f;
        scaleB = 1.0f;
        tag = -1;
    }
};
