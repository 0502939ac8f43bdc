#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Moves a file or folder to the user's trash, where a file manager can restore
// it. On Linux that is the freedesktop trash (~/.local/share/Trash, or under
// $XDG_DATA_HOME): the item goes to files/ under a name no other trashed item
// has, with a .trashinfo record in info/ of where it came from and when; the
// folders are made when missing. JUCE's own move writes no record and fails
// without the folders. False when the item is missing or cannot be moved
// there (it lies on another file system, for one).
bool moveToTrash (const juce::File& item);
} // namespace platform
