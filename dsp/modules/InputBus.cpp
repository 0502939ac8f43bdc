/*
 * Keeps counted connections packed at the front of the slots, so a walk from begin to end meets no
 * gaps.
 */
#include "dsp/modules/InputBus.h"

void InputBus::clear (const OutputPort* nullPort) noexcept
{
    for (auto& slot : slots)
    {
        slot = PortConnection{};
        slot.source = nullPort;
    }
    count = 0;
}

int32_t InputBus::add (int32_t connectionId, const OutputPort* source, int32_t kind, int32_t flag) noexcept
{
    // The sixteenth slot stays spare: a list counts 15 connections at most.
    if (count >= maxConnections)
        return full;

    // The amount starts at 0, so the source stays silent in weighted sums until setAmount is
    // called. Duplicate ids are accepted.
    slots[static_cast<size_t> (count)] = PortConnection{connectionId, source, 0.0f, 0.0f, kind, flag};
    ++count;
    return added;
}

int InputBus::remove (int32_t connectionId) noexcept
{
    // Compacts in place: removing 5 from ids 5, 7, 5, 9 leaves 7, 9 and returns 2. Slots past the
    // new count keep their old records.
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        if (slots[static_cast<size_t> (i)].connectionId == connectionId)
            continue;
        if (kept != i)
            slots[static_cast<size_t> (kept)] = slots[static_cast<size_t> (i)];
        ++kept;
    }
    const int removed = count - kept;
    count = kept;
    return removed;
}

void InputBus::setAmount (int32_t connectionId, float amount) noexcept
{
    for (auto& slot : slots)
        if (slot.connectionId == connectionId)
            slot.amount = amount;
}
