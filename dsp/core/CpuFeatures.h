#pragma once

// What the processor running us offers beyond the x86-64 baseline, asked once:
// the lane kernels' AVX2 builds are only called where this says so.
class CpuFeatures
{
public:
    static bool hasAvx2() noexcept;
};
