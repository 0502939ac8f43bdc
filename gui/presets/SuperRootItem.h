#pragma once

#include "gui/presets/MTreeViewItem.h"

// The tree's invisible root, above the favourites entry and the presets
// root: no folder, no callback, no row of its own.
class SuperRootItem : public MTreeViewItem
{
public:
    static constexpr const char* uniqueName = "superRoot";

    SuperRootItem();

    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return uniqueName; }
    void itemOpennessChanged (bool) override {}
    void paintItem (juce::Graphics&, int, int) override {}
};
