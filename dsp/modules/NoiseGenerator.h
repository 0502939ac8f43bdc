#pragma once

#include <cstdint>

// The noise section's one random source: a logistic map, x -> 4 r x (1 - x),
// stepped once a sample by every voice's white noise and for the gradient
// signs. Each generator starts from the next number of a process-wide count.
// Audio thread after construction.
class NoiseGenerator
{
public:
    static constexpr double factorBase = 0.999999999999999;

    // Takes the next number of the count.
    NoiseGenerator() noexcept;

    static int32_t constructed() noexcept;
    // Sets the count back to 0, where a fresh process has it.
    static void restartCount() noexcept;

    // The next value, mapped to -1..1; inline, as it runs once a sample.
    double next() noexcept
    {
        x = 4.0 * r * x * (1.0 - x);
        return 2.0 * x - 1.0;
    }

    // Keeps the state off the map's fixed points 0 and 1; once per block.
    void limit() noexcept;

    double state() const noexcept { return x; }
    double factor() const noexcept { return r; }
    void setFactor (double newFactor) noexcept { r = newFactor; }

private:
    double x = 0.1;
    double r = factorBase;
};
