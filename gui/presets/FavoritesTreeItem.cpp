/*
 * Paints the Favorites row and passes the favourites path and the selection callback to the base
 * item.
 */
#include "gui/presets/FavoritesTreeItem.h"

#include "gui/presets/PresetStore.h"

namespace
{
// Of the row height and width.
constexpr float fontHeightFactor = 0.9f;
constexpr float textInsetFactor = 0.12f;
} // namespace

FavoritesTreeItem::FavoritesTreeItem (std::function<void (const juce::File&)> onFolderSelectedToUse)
    : MTreeViewItem (PresetStore::favouritesPath(), std::move (onFolderSelectedToUse))
{
}

void FavoritesTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setFont (juce::Font (fontHeightFactor * (float)height));
    g.setColour (juce::Colour (textColour));
    // The inset grows with the row: a width of 210 starts the text at 25. A negative width is
    // drawn as 0.
    g.drawText ("Favorites",
                juce::Rectangle<int> ((int)(textInsetFactor * (float)width), 0, juce::jmax (width, 0), height),
                juce::Justification::centredLeft, true);
}
