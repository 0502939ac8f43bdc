#pragma once

#include "gui/presets/MTreeViewItem.h"

// The "Favorites" entry at the top of the tree. Its path is the favourites
// path, which no folder stands behind: selecting it hands that path to the
// callback, and the browser shows the favourite presets.
class FavoritesTreeItem : public MTreeViewItem
{
public:
    static constexpr const char* uniqueName = "virtual:FAVORITES";
    static constexpr juce::uint32 textColour = 0xffffff00;

    explicit FavoritesTreeItem (std::function<void (const juce::File&)> onFolderSelectedToUse);

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return uniqueName; }
    // Never lists a folder, not even a real "FAV" in the presets root.
    void itemOpennessChanged (bool) override {}
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::String getAccessibilityName() override { return "Favorites"; }
};
