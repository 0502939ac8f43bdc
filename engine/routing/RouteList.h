#pragma once

#include "engine/routing/RouteSlot.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The routes of one voice-unit input: 16 slots, all of them usable. A route
// added to a full list takes the last slot, so VCO1's pitch input can hold
// exactly 16 routes. (The modules' InputBus counts only 15; the two lists
// follow different rules on purpose.) Audio thread only; never allocates.
class RouteList
{
public:
    static constexpr int numSlots = 16;

    // Every slot becomes empty over the silent port; the count becomes 0.
    void clear (const OutputPort* silentPort) noexcept;

    // Appends {key, source, 0, 0, kind}, or overwrites the last slot when all
    // 16 are in use. Returns the slot index written.
    int connect (int32_t key, const OutputPort* source, int32_t kind) noexcept;

    // Removes every route with this key and closes the gap. Returns the number removed.
    int disconnect (int32_t key) noexcept;

    // Sets the amount of every route with this key; a non-finite amount is ignored.
    void setAmount (int32_t key, float amount) noexcept;

    // Every route's applied amount jumps to its amount (a voice starting from rest).
    void snapAmounts() noexcept;

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    RouteSlot& operator[] (int index) noexcept { return slots[static_cast<std::size_t> (index)]; }
    const RouteSlot& operator[] (int index) const noexcept { return slots[static_cast<std::size_t> (index)]; }

    RouteSlot* begin() noexcept { return slots.data(); }
    RouteSlot* end() noexcept { return slots.data() + count; }
    const RouteSlot* begin() const noexcept { return slots.data(); }
    const RouteSlot* end() const noexcept { return slots.data() + count; }

private:
    int32_t count = 0;
    const OutputPort* silent = nullptr;
    std::array<RouteSlot, numSlots> slots{};
};
