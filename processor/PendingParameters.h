#pragma once

#include "processor/DispatchGroup.h"

#include <array>
#include <atomic>

// The hand-over of parameter changes to the audio thread: one mark per
// dispatch group and one per amount parameter. Raised by the parameter
// callback on any thread, taken by exchange on the audio thread at block
// start, so every change reaches the engine at the start of the next block.
class PendingParameters
{
public:
    static constexpr int numAmounts = 174;

    void markGroup (DispatchGroup g) noexcept
    {
        if (g != DispatchGroup::none)
            groups[(size_t)g].store (true, std::memory_order_release);
    }

    void markAmount (int amountIndex) noexcept
    {
        if (amountIndex >= 0 && amountIndex < numAmounts)
            amounts[(size_t)amountIndex].store (true, std::memory_order_release);
    }

    // Every group the audio thread applies and every amount: a host
    // preparation sends everything again.
    void markAll() noexcept
    {
        for (int g = 0; g < numDispatchGroups; ++g)
            if (!isMirrorOnlyGroup (static_cast<DispatchGroup> (g)))
                groups[(size_t)g].store (true, std::memory_order_release);
        for (auto& amount : amounts)
            amount.store (true, std::memory_order_release);
    }

    bool takeGroup (DispatchGroup g) noexcept { return groups[(size_t)g].exchange (false, std::memory_order_acq_rel); }

    bool takeAmount (int amountIndex) noexcept
    {
        return amounts[(size_t)amountIndex].exchange (false, std::memory_order_acq_rel);
    }

    bool isGroupPending (DispatchGroup g) const noexcept { return groups[(size_t)g].load(); }
    bool isAmountPending (int amountIndex) const noexcept { return amounts[(size_t)amountIndex].load(); }

private:
    std::array<std::atomic<bool>, numDispatchGroups> groups{};
    std::array<std::atomic<bool>, numAmounts> amounts{};
};
