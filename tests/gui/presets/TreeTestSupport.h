#pragma once

#include "PresetTestSupport.h"
#include "gui/presets/FavoritesTreeItem.h"
#include "gui/presets/MTreeView.h"
#include "gui/presets/MTreeViewItem.h"
#include "gui/presets/SuperRootItem.h"
#include "support/gui/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The browser's folder tree as the preset manager builds it: an invisible
// super root holding the favourites entry and the presets root, items open by
// default, row geometry set on every layout.
struct TreeHost : juce::Component
{
    struct Geometry
    {
        int indent, rowHeight, baseItemWidth;
    };

    explicit TreeHost (Geometry geometryToUse = {16, 24, 180}) : geometry (geometryToUse)
    {
        addAndMakeVisible (tree);
        tree.setDefaultOpenness (true);
        tree.setRootItemVisible (false);
        tree.setRootItem (&superRoot);
        const auto remember = [this] (const juce::File& folder) { selections.add (folder); };
        favourites = new FavoritesTreeItem (remember);
        presets = new MTreeViewItem (PresetStore::presetsRoot(), remember);
        superRoot.addSubItem (favourites);
        superRoot.addSubItem (presets);
    }

    ~TreeHost() override { tree.setRootItem (nullptr); }

    void resized() override
    {
        ++layouts;
        tree.setBounds (getLocalBounds());
        tree.setIndentSize (geometry.indent);
        tree.setRowGeometry (geometry.rowHeight, geometry.baseItemWidth);
    }

    // Lays out at this size and lets the tree's asynchronous updates run.
    void layOut (int width, int height)
    {
        setSize (width, height);
        resized();
        MessagePump::runFor (30);
    }

    // The rows as shown, each indented by two spaces per level below the top.
    juce::StringArray rows() const
    {
        juce::StringArray shown;
        for (int i = 0; i < tree.getNumRowsInTree(); ++i)
            if (auto* item = dynamic_cast<MTreeViewItem*> (tree.getItemOnRow (i)))
                shown.add (juce::String::repeatedString ("  ", item->getDepth() - 1) +
                           (item == favourites ? juce::String ("Favorites") : item->getDisplayName()));
        return shown;
    }

    MTreeViewItem* itemFor (const juce::File& folder)
    {
        return MTreeViewItem::findByPath (superRoot, folder.getFullPathName());
    }

    Geometry geometry;
    MTreeView tree;
    SuperRootItem superRoot;
    FavoritesTreeItem* favourites = nullptr;
    MTreeViewItem* presets = nullptr;
    juce::Array<juce::File> selections;
    int layouts = 0;
};

// A left-button mouse event on component c at p (c's coordinates).
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<int> p, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            p.toFloat(),
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &c,
            &c,
            now,
            p.toFloat(),
            now,
            clicks,
            false};
}

// A click at p of the tree, through the tree's own mouse handling.
inline void clickTree (MTreeView& tree, juce::Point<int> p, int clicks = 1)
{
    auto* content = tree.getViewport()->getViewedComponent();
    const auto local = content->getLocalPoint (&tree, p);
    const auto event = mouseEventAt (*content, local, clicks);
    content->mouseDown (event);
    content->mouseUp (event);
    if (clicks == 2)
        content->mouseDoubleClick (event);
}
