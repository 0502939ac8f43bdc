#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// What became of an item sent to the trash. Converts to true only when it
// went there; the caller decides what to do otherwise (delete it outright,
// say).
struct TrashResult
{
    enum class Outcome
    {
        moved,
        missing,         // nothing at that path, not even a dangling link
        noTrash,         // the trash folders or the item's record could not be made
        otherFileSystem, // the item lies on another file system than the trash
        notMoved         // the move itself failed (permissions, a folder holding the trash)
    };

    Outcome outcome = Outcome::notMoved;
    int error = 0; // errno of the failing call, 0 when there was none

    explicit operator bool() const noexcept { return outcome == Outcome::moved; }
    juce::String getErrorMessage() const;
};

// Moves a file or folder to the user's trash, where a file manager can restore
// it. On Linux that is the freedesktop trash (~/.local/share/Trash, or under
// $XDG_DATA_HOME): the item goes to files/ under a name no other trashed item
// has, with a .trashinfo record in info/ of where it came from and when; the
// folders are made when missing. JUCE's own move writes no record and fails
// without the folders. A link is trashed as a link. Nothing is copied: an item
// on another file system is refused (otherFileSystem), and no record stays
// behind after any failure. Works on the disk synchronously.
TrashResult moveToTrash (const juce::File& item);
} // namespace platform
