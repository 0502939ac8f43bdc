#pragma once

#include "dsp/modules/PortConnection.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The connection list of one module input: 16 fixed slots of which at most 15
// are counted. Counted connections keep the order in which they were added.
// Audio thread only; nothing here allocates.
class InputBus
{
public:
    static constexpr int numSlots = 16;
    static constexpr int maxConnections = 15;

    static constexpr int32_t added = 0;
    static constexpr int32_t full = 1;

    // Every slot becomes the empty record over nullPort; the count becomes 0.
    void clear (const OutputPort* nullPort) noexcept;

    // Appends {id, source, 0, 0, kind, flag}; returns `full` (and keeps the
    // list as it was) when 15 connections are already counted.
    int32_t add (int32_t connectionId, const OutputPort* source, int32_t kind, int32_t flag) noexcept;

    // Removes every counted connection with this id, keeping the order of
    // the rest. Returns the number removed.
    int remove (int32_t connectionId) noexcept;

    // Sets `amount` of every slot with this id, counted or not.
    void setAmount (int32_t connectionId, float amount) noexcept;

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    PortConnection& operator[] (int index) noexcept { return slots[static_cast<std::size_t> (index)]; }
    const PortConnection& operator[] (int index) const noexcept { return slots[static_cast<std::size_t> (index)]; }

    PortConnection* begin() noexcept { return slots.data(); }
    PortConnection* end() noexcept { return slots.data() + count; }
    const PortConnection* begin() const noexcept { return slots.data(); }
    const PortConnection* end() const noexcept { return slots.data() + count; }

    // Sum of element 0 of every counted source, whatever its rate (trigger
    // and gate inputs); 0 for an empty list.
    // Inline: every envelope reads three of these a chunk.
    float sumFirstValues() const noexcept
    {
        // Most lists hold one source: no loop for it (the sum still starts at 0.0f).
        if (count == 1)
            return 0.0f + slots[0].source->firstValue();
        float sum = 0.0f;
        for (const auto& connection : *this)
            sum += connection.source->firstValue();
        return sum;
    }

    // Sum of amount x element 0 over the counted connections.
    float sumFirstValuesTimesAmount() const noexcept
    {
        float sum = 0.0f;
        for (const auto& connection : *this)
            sum += connection.source->firstValue() * connection.amount;
        return sum;
    }

private:
    int32_t count = 0;
    std::array<PortConnection, numSlots> slots{};
};
