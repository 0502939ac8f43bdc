#pragma once

#include "engine/keyboard/NoteEvent.h"

#include <array>
#include <cstddef>

// Note-offs waiting for their moment (the pedal's lift, the end of a chunk),
// at most one per note. Fixed storage; audio thread only.
template <int Capacity> class NoteOffList
{
public:
    bool contains (int note) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (entries[static_cast<size_t> (i)].note == note)
                return true;
        return false;
    }

    // Kept unless a note-off of the same note waits already or the list is full.
    void add (NoteEvent ev) noexcept
    {
        if (!contains (ev.note) && count < Capacity)
            entries[static_cast<size_t> (count++)] = ev;
    }

    // Drops the note's entry, keeping the order of the others.
    void remove (int note) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            if (entries[static_cast<size_t> (i)].note != note)
                continue;
            for (int j = i + 1; j < count; ++j)
                entries[static_cast<size_t> (j - 1)] = entries[static_cast<size_t> (j)];
            --count;
            return;
        }
    }

    void clear() noexcept { count = 0; }
    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    const NoteEvent& operator[] (int index) const noexcept { return entries[static_cast<size_t> (index)]; }

private:
    std::array<NoteEvent, Capacity> entries{};
    int count = 0;
};
