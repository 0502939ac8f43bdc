/*
 * Queues note events in arrival order, with both indices wrapping at the capacity. When the ring
 * is full, push gives up waiting note-ons before it touches a release.
 */
#include "engine/midi/NoteRing.h"

#include <cstddef>

void NoteRing::clear() noexcept
{
    entries.fill (Entry{});
    readIndex = 0;
    writeIndex = 0;
}

bool NoteRing::push (int note, int gate, int channel, int velocity) noexcept
{
    const bool noteOn = gate != 0;
    // Only note-ons are range-checked, so a release-all with note -1 gets through.
    if (noteOn && (note < 0 || note > 127))
        return false;

    if (size() >= maxWaiting)
    {
        if (noteOn)
            return false;
        if (!makeRoomForRelease())
        {
            // Only releases wait: the newest turns into a release-all, which
            // covers it and this one.
            auto& newest = entries[static_cast<std::size_t> (indexAt (size() - 1))];
            newest = Entry{-1, 0, 0, -1};
            return false;
        }
    }

    entries[static_cast<std::size_t> (writeIndex)] = Entry{note, noteOn ? 1 : 0, velocity, channel};
    writeIndex = (writeIndex + 1) % capacity;
    return true;
}

NoteRing::Entry NoteRing::pop() noexcept
{
    // Call only when not empty: popping an empty ring would move readIndex past writeIndex, and
    // size() would then report 255.
    const auto e = entries[static_cast<std::size_t> (readIndex)];
    readIndex = (readIndex + 1) % capacity;
    return e;
}

bool NoteRing::makeRoomForRelease() noexcept
{
    const int n = size();
    for (int k = n - 1; k >= 0; --k)
    {
        if (entries[static_cast<std::size_t> (indexAt (k))].gate == 0)
            continue;
        // Closes the gap and keeps the order: on 60, off 60, on 62, off 64 becomes on 60, off 60,
        // off 64.
        for (int j = k; j < n - 1; ++j)
            entries[static_cast<std::size_t> (indexAt (j))] = entries[static_cast<std::size_t> (indexAt (j + 1))];
        writeIndex = (writeIndex - 1 + capacity) % capacity;
        return true;
    }
    return false;
}
