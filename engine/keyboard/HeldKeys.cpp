/*
 * Tracks held keys in a table indexed by note, where stamp -1 means up and other stamps give the
 * press order. The list is a copy of the held entries, so a key dropped by clear stays in it until
 * rebuildList runs. The held count is separate too: a single release pairs clear with
 * decreaseCount.
 */
#include "engine/keyboard/HeldKeys.h"

#include <algorithm>

void HeldKeys::reset() noexcept
{
    for (auto& k : keys)
        k = HeldKey{};
    // A default key has note 0, and list entries carry their note, so each slot needs its index
    // back.
    for (int n = 0; n < numNotes; ++n)
        keys[static_cast<size_t> (n)].note = n;
    listCount = 0;
    changed = false;
    pressCounter = 0;
    heldCount = 0;
}

void HeldKeys::releaseAll() noexcept
{
    pressCounter = 0;
    for (int n = 0; n < numNotes; ++n)
        clear (n);
    heldCount = 0;
    rebuildList();
}

// The note must be 0 to 127 and its key up; a held key would be counted twice.
void HeldKeys::press (int note, int velocity, int channel) noexcept
{
    auto& key = keys[static_cast<size_t> (note)];
    ++heldCount;
    key.stamp = pressCounter;
    key.velocity = velocity;
    key.channel = channel;
    // Renumbering follows the new stamp so that it covers this key, and precedes the rebuild so
    // that the list copies the final stamps.
    if (++pressCounter > numNotes)
        renumberStamps();
    rebuildList();
}

void HeldKeys::clear (int note) noexcept
{
    auto& key = keys[static_cast<size_t> (note)];
    key.stamp = -1;
    key.velocity = 0;
    key.channel = -1;
}

void HeldKeys::decreaseCount() noexcept
{
    heldCount = std::max (0, heldCount - 1);
}

bool HeldKeys::isHeld (int note) const noexcept
{
    return note >= 0 && note < numNotes && keys[static_cast<size_t> (note)].stamp != -1;
}

int HeldKeys::getStamp (int note) const noexcept
{
    return note >= 0 && note < numNotes ? keys[static_cast<size_t> (note)].stamp : -1;
}

int HeldKeys::findEarliest() const noexcept
{
    int best = -1;
    int bestStamp = 0;
    // Ascending notes with a strict comparison: the stable order of equal stamps.
    for (int n = 0; n < numNotes; ++n)
    {
        const int stamp = keys[static_cast<size_t> (n)].stamp;
        if (stamp != -1 && (best < 0 || stamp < bestStamp))
        {
            best = n;
            bestStamp = stamp;
        }
    }
    return best;
}

void HeldKeys::rebuildList() noexcept
{
    listCount = 0;
    for (const auto& key : keys)
        if (key.stamp != -1)
            list[static_cast<size_t> (listCount++)] = key;
    changed = true;
}

bool HeldKeys::takeChanged() noexcept
{
    const bool wasChanged = changed;
    changed = false;
    return wasChanged;
}

// Keeps the stamps small while preserving the press order of held keys.
void HeldKeys::renumberStamps() noexcept
{
    int smallest = numNotes;
    for (const auto& key : keys)
        if (key.stamp != -1)
            smallest = std::min (smallest, key.stamp);

    int largest = -1;
    for (auto& key : keys)
    {
        if (key.stamp == -1)
            continue;
        // Held stamps 126 and 128 become 0 and 2, and the next press takes 3.
        key.stamp = std::max (0, key.stamp - smallest);
        largest = std::max (largest, key.stamp);
    }
    pressCounter = largest + 1;
}
