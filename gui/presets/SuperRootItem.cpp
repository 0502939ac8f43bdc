/*
 * Gives the base item an empty file, as it stands for no folder.
 */
#include "gui/presets/SuperRootItem.h"

SuperRootItem::SuperRootItem() : MTreeViewItem (juce::File(), nullptr) {}
