#include "engine/midi/PendingEventList.h"

#include <cstddef>

void PendingEventList::clear() noexcept
{
    events.fill (Event{});
    count = 0;
    readIndex = 0;
}

bool PendingEventList::add (const Event& e) noexcept
{
    if (count < capacity)
    {
        events[static_cast<std::size_t> (count++)] = e;
        return true;
    }

    if (e.isDroppable())
        return false;

    // Make room by dropping the newest note-on or pedal-down not applied yet.
    for (int k = count - 1; k >= readIndex; --k)
    {
        if (!events[static_cast<std::size_t> (k)].isDroppable())
            continue;
        for (int j = k; j < count - 1; ++j)
            events[static_cast<std::size_t> (j)] = events[static_cast<std::size_t> (j + 1)];
        events[static_cast<std::size_t> (count - 1)] = e;
        return true;
    }

    // Only releases wait: the newest and this one become one release-all at
    // the later position, lifting the pedal when either of them did.
    auto& newest = events[static_cast<std::size_t> (count - 1)];
    const bool pedalUp = newest.sustain == 0 || e.sustain == 0;
    newest = Event{-1, 0, e.samplePosition, e.channel, pedalUp ? 0 : -1, true};
    return false;
}
