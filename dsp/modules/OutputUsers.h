#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// User counting of a module's outputs: a count per output and the module
// total. A module computes only while the total is above 0 (`inUse`); every
// take also raises `clearPending`, which the module's idle path consumes to
// clean up once after the last user left.
template <int NumOutputs> class OutputUsers
{
public:
    void clear() noexcept
    {
        counts.fill (0);
        total = 0;
        inUse = 0;
        clearPending = 0;
    }

    void take (int output) noexcept
    {
        ++counts[static_cast<std::size_t> (output)];
        ++total;
        inUse = 1;
        clearPending = 1;
    }

    // A release without a matching take of that output changes nothing, so a
    // stray release can never switch off an output somebody else still reads.
    void release (int output) noexcept
    {
        auto& count = counts[static_cast<std::size_t> (output)];
        if (count <= 0)
            return;
        --count;
        if (total > 0)
            --total;
        if (total == 0)
            inUse = 0;
    }

    int32_t users (int output) const noexcept { return counts[static_cast<std::size_t> (output)]; }
    int32_t totalUsers() const noexcept { return total; }
    bool isInUse() const noexcept { return inUse != 0; }

    // Returns whether the idle clean-up is due, and clears the request.
    bool takeClearPending() noexcept
    {
        const bool pending = clearPending != 0;
        clearPending = 0;
        return pending;
    }

    void cancelClearPending() noexcept { clearPending = 0; }

private:
    std::array<int32_t, static_cast<std::size_t> (NumOutputs)> counts{};
    int32_t total = 0;
    int32_t inUse = 0;
    int32_t clearPending = 0;
};
