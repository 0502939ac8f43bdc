/*
 * Keeps the routes of one input packed at the front of a fixed array, so that iterating from
 * begin() to end() visits just the slots in use. clear() must come first, since it supplies the
 * silent port that stands in for a missing source.
 */
#include "engine/routing/RouteList.h"

#include <cmath>

void RouteList::clear (const OutputPort* silentPort) noexcept
{
    silent = silentPort;
    for (auto& slot : slots)
        slot = RouteSlot{RouteSlot::emptyKey, silent, 0.0f, 0.0f, 0};
    count = 0;
}

int RouteList::connect (int32_t key, const OutputPort* source, int32_t kind) noexcept
{
    // A full list keeps its count at 16 and replaces slot 15.
    const int index = count < numSlots ? count : numSlots - 1;
    slots[static_cast<std::size_t> (index)] = RouteSlot{key, source != nullptr ? source : silent, 0.0f, 0.0f, kind};
    if (count < numSlots)
        ++count;
    return index;
}

int RouteList::disconnect (int32_t key) noexcept
{
    int kept = 0;
    // Compacts in place and keeps the order: removing key 5 from 5, 7, 5, 9 leaves 7, 9 and
    // returns 2.
    for (int i = 0; i < count; ++i)
        if (slots[static_cast<std::size_t> (i)].key != key)
            slots[static_cast<std::size_t> (kept++)] = slots[static_cast<std::size_t> (i)];

    const int removed = count - kept;
    for (int i = kept; i < count; ++i)
        slots[static_cast<std::size_t> (i)] = RouteSlot{RouteSlot::emptyKey, silent, 0.0f, 0.0f, 0};
    count = kept;
    return removed;
}

void RouteList::setAmount (int32_t key, float amount) noexcept
{
    if (!std::isfinite (amount))
        return;
    for (auto& slot : *this)
        if (slot.key == key)
            slot.amount = amount;
}

void RouteList::snapAmounts() noexcept
{
    for (auto& slot : *this)
        slot.smoothedAmount = slot.amount;
}
