#pragma once

#include <array>
#include <cstdint>

// Carries note-ons, note-offs and release-alls from the block level to the
// next engine chunk. A ring of fixed size, allocated with its owner.
//
// A release is never lost: when the ring is full, a note-on is dropped
// instead (the new one, or to make room for a release the newest waiting
// one), and only when nothing but releases waits does the newest entry become
// a release-all, which still lets go of every note. Audio thread only.
class NoteRing
{
public:
    struct Entry
    {
        int32_t note = -1; // 0..127, or -1 = release all
        int32_t gate = 0;  // 1 on, 0 off
        int32_t velocity = 0;
        int32_t channel = -1; // 0..15, or -1 any
    };

    static constexpr int capacity = 256;
    static constexpr int maxWaiting = capacity - 1;

    void clear() noexcept;

    // A note-on outside 0..127 is dropped; returns whether the entry was kept
    // as it was given.
    bool push (int note, int gate, int channel, int velocity) noexcept;

    bool empty() const noexcept { return readIndex == writeIndex; }
    int size() const noexcept { return (writeIndex - readIndex + capacity) % capacity; }
    Entry pop() noexcept;

private:
    int indexAt (int k) const noexcept { return (readIndex + k) % capacity; }
    bool makeRoomForRelease() noexcept;

    std::array<Entry, capacity> entries{};
    int readIndex = 0;
    int writeIndex = 0;
};
