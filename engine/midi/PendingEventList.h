#pragma once

#include <array>
#include <cstdint>

// The note and pedal events of one block, held until the engine chunk that
// starts at or after their sample position. Storage is fixed, allocated with
// the owner.
//
// When the list is full a release is still kept: note-ons and pedal-downs are
// dropped first (the new one, or the newest waiting one to make room), and
// when only releases wait the newest entry and the new one merge into a
// release-all that also lifts the pedal if either did. A missing note is
// better than a hung one. Audio thread only.
class PendingEventList
{
public:
    struct Event
    {
        int32_t note = 0;     // 0..127, or -1 for no note (pedal, release-all)
        int32_t velocity = 0; // 0 for note-offs, pedals and release-alls
        int32_t samplePosition = 0;
        int32_t channel = 0;
        int32_t sustain = -1;    // -1 no pedal change, 1 pressed, 0 released
        bool releaseAll = false; // a merged entry: after its pedal change, release every note

        bool isDroppable() const noexcept { return sustain == 1 || (sustain == -1 && note >= 0 && velocity > 0); }
    };

    static constexpr int capacity = 512;

    void clear() noexcept;

    // Returns whether the event was kept as it was given.
    bool add (const Event& e) noexcept;

    // The walk over the block: the next event not applied yet.
    bool hasNextAtOrBefore (int32_t position) const noexcept
    {
        return readIndex < count && events[static_cast<std::size_t> (readIndex)].samplePosition <= position;
    }
    bool hasNext() const noexcept { return readIndex < count; }
    const Event& takeNext() noexcept { return events[static_cast<std::size_t> (readIndex++)]; }

    // End of a block: everything has been applied.
    void finishBlock() noexcept
    {
        count = 0;
        readIndex = 0;
    }

    int size() const noexcept { return count; }
    const Event& operator[] (int i) const noexcept { return events[static_cast<std::size_t> (i)]; }

private:
    std::array<Event, capacity> events{};
    int count = 0;
    int readIndex = 0;
};
