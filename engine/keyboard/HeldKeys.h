#pragma once

#include <array>
#include <cstddef>

// One key of the keyboard: its note, the press stamp that orders it among the
// held keys (-1 while up), and the velocity and channel it went down with.
struct HeldKey
{
    int note = 0;
    int stamp = -1;
    int velocity = 0;
    int channel = -1;
};

// Which keys are down, in what order they were pressed, and the held keys in
// ascending note order (the list the arpeggiator and the voice hand-over
// read). Audio thread only; fixed storage.
class HeldKeys
{
public:
    static constexpr int numNotes = 128;

    // Every key up, the press order restarted.
    void reset() noexcept;
    // All keys up and the list rebuilt (flagged as changed).
    void releaseAll() noexcept;

    // A key that was up goes down: it takes the next press stamp.
    void press (int note, int velocity, int channel) noexcept;
    // The key is up; the held count and the list are the caller's to update.
    void clear (int note) noexcept;
    void decreaseCount() noexcept;
    // Press stamps start again from 0 for the keys pressed next.
    void restartStamps() noexcept { pressCounter = 0; }

    bool isHeld (int note) const noexcept;
    int getStamp (int note) const noexcept;
    int getCount() const noexcept { return heldCount; }
    int getPressCounter() const noexcept { return pressCounter; }
    // The held key pressed earliest (ties to the lower note), or -1.
    int findEarliest() const noexcept;

    // The held keys in ascending note order, as of the last rebuild.
    void rebuildList() noexcept;
    int getListCount() const noexcept { return listCount; }
    const HeldKey& getListEntry (int index) const noexcept { return list[static_cast<size_t> (index)]; }
    // Returns and clears the flag raised whenever the list is rebuilt.
    bool takeChanged() noexcept;

private:
    void renumberStamps() noexcept;

    std::array<HeldKey, numNotes> keys{};
    int pressCounter = 0;
    int heldCount = 0;
    std::array<HeldKey, numNotes> list{};
    int listCount = 0;
    bool changed = false;
};
