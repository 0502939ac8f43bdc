#pragma once

#include "gui/presets/LookAndFeel_MTree.h"
#include "gui/presets/MListBox.h"
#include "gui/presets/MListBoxModel.h"
#include "gui/presets/MTreeView.h"
#include "gui/presets/PresetSettings.h"
#include "gui/presets/PresetStore.h"
#include "gui/presets/SaveAsInlinePanel.h"
#include "gui/presets/TreeEditorLAF.h"
#include "gui/presets/WarningInlinePanel.h"
#include "gui/widgets/ButtonLAF.h"

#include <array>
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class PluginProcessor;
class MTreeViewItem;
class FavoritesTreeItem;
class SuperRootItem;

// The preset browser. Closed it is one row: the current preset's name
// between "<" and ">", with a red dot while the sound differs from the
// preset last loaded or saved. A click on the name opens the folder tree
// (left), the preset list (right) and the row of file buttons over a dark
// overlay; questions are asked in inline panels in its middle.
//
// It keeps the current preset's name ("ol_tvr_presetname") and the modified
// marker ("ol_tvr_reddotstate") in the processor's state, and runs the
// processor's timer 0, which turns parameter changes into the marker: the
// timer stays stopped for a second after every load and save, so that the
// load's own parameter changes never count.
//
// What the host panel (the main panel) must do:
// - build it with the processor and place it (setBounds) at its canvas
//   rectangle (516, 28, 1033, 654) of the 2066 x 1308 canvas; it lays itself
//   out at any size, the name row 25/327 of its height;
// - after any state change it did not make itself (a host load, an A/B
//   switch), call refreshPresetName so the name button follows the state;
// - poll panelRefreshPending (its 50 ms timer): when set, clear it and
//   refresh what shows the loaded state (the matrix panel, routesDirty);
// - in the editor's paint, when presetJustSet is set: clear it, call
//   clearModifiedMarker and refresh the rate texts;
// - on a mouse-down outside the manager while isBrowserOpen and no inline
//   panel isAnyPanelShowing, call setBrowserOpen (false).
// Clicks on the manager's empty parts go through to the component behind it.
// Ctrl+S overwrites the selected preset while the manager, its list or its
// tree has the keys.
//
// Everything runs on the message thread.
class MPresetManager : public juce::Component,
                       public juce::DragAndDropContainer,
                       public juce::Button::Listener,
                       public juce::Slider::Listener,
                       public juce::KeyListener,
                       public juce::MultiTimer
{
public:
    using SaveAsInlinePanel = ::SaveAsInlinePanel;
    using WarningInlinePanel = ::WarningInlinePanel;

    enum TimerId
    {
        dotRepaintTimer = 0,  // every 500 ms: the red dot's square repainted
        markerResumeTimer = 1 // once, 1000 ms after a load or save: the processor's timer 0 started
    };
    static constexpr int dotRepaintMs = 500;
    static constexpr int markerResumeMs = 1000;

    // The name row lives in a 1033 x 654 design frame, half of it across the
    // manager: a design x becomes x * 0.5 * W / 516.5 and the row is 25 of
    // 327 units high.
    static constexpr float designHalfWidth = 516.5f;
    static constexpr float nameRowUnits = 25.0f;
    static constexpr float designHalfHeight = 327.0f;
    struct RowSlot
    {
        float x, width;
    };
    static constexpr RowSlot nameSlot{225.0f, 590.0f};
    static constexpr RowSlot previousSlot{166.0f, 62.0f};
    static constexpr RowSlot nextSlot{812.0f, 62.0f};
    // A slot of the name row in a manager `width` pixels wide, for a row
    // `rowHeight` pixels high.
    static juce::Rectangle<int> rowSlotBounds (RowSlot slot, int width, int rowHeight)
    {
        const auto fw = (float)width;
        return {(int)(slot.x * 0.5f * fw / designHalfWidth), 0, (int)(slot.width * 0.5f * fw / designHalfWidth),
                rowHeight};
    }
    // The name row's height in a manager `height` pixels high.
    static int nameRowHeightFor (int height) { return (int)(nameRowUnits * (float)height / designHalfHeight); }

    // The open browser's bottom row: New Folder, Save, Save as, Rename,
    // Delete, Close, side by side in equal widths, as high as the name row.
    static constexpr int bottomButtonCount = 6;
    static constexpr int saveAsButtonIndex = 2;
    // Button `index` of that row in a manager of width x height pixels.
    static juce::Rectangle<int> bottomButtonBounds (int index, int width, int height)
    {
        const int rowHeight = nameRowHeightFor (height);
        return {(int)(((double)width / (double)bottomButtonCount) * index), height - rowHeight,
                width / bottomButtonCount, rowHeight};
    }

    static constexpr float openDimAlpha = 0.7f;
    static constexpr juce::uint32 listBackground = 0xe6000000; // black, alpha 0.9
    static constexpr juce::uint32 thumbColour = 0xa6f5f5f5;    // whitesmoke, alpha 0.65
    static constexpr juce::uint32 outlineColour = 0xb2d3d3d3;  // light grey, alpha 0.7
    static constexpr juce::uint32 redDotColour = 0xffff0000;
    // The red dot's diameter is the name row's height over this.
    static constexpr float redDotDivisor = 2.5f;

    explicit MPresetManager (PluginProcessor& processor);
    ~MPresetManager() override;

    //==========================================================================
    // For the editor and the main panel.

    // Raised whenever a preset becomes current; the editor's paint clears it
    // and then calls clearModifiedMarker.
    bool presetJustSet = false;
    // Raised likewise (and true from construction); the main panel's timer
    // clears it and refreshes the panels that show the loaded state.
    bool panelRefreshPending = true;

    // The name button and currentPresetPath from the state's stored name; a
    // state without one shows an empty name.
    void refreshPresetName();
    void setBrowserOpen (bool open);
    bool isBrowserOpen() const { return closeButton.isVisible(); }
    bool isAnyPanelShowing() const;
    void clearModifiedMarker();
    // Whether the processor's state already has an "EXTRA" child.
    static bool stateHasExtraTree (juce::AudioProcessorValueTreeState& tree);

    //==========================================================================
    // Inside the browser; public for the tests, which drive it as a user does.

    void setCurrentPreset (const juce::File& file);
    // False, with a report, when the file could not be read or the processor
    // did not take it; the current preset and the marker then stay.
    bool loadPresetFile (const juce::File& file);
    void stepPreset (int delta);
    void toggleBrowser();
    void addButton (juce::Button& button, LAFs::ButtonLAF& lookAndFeel);

    void rebuildTree (const juce::File& folder);
    void selectFolderInTree (const juce::File& folder);
    void revealFile (const juce::File& file);
    void handleFolderSelected (const juce::File& folder);
    void handleRowClicked (const juce::File& file);
    void handleRowDoubleClicked (const juce::File& file);
    void handleFavouriteToggled (const juce::File& file);
    bool listKeyPressed (const juce::KeyPress& key);
    bool treeKeyPressed (const juce::KeyPress& key);

    void beginSave();
    void overwritePreset();
    void showSaveAsPanel();
    void savePreset (const juce::String& text);
    void createFolder();
    void beginRename();
    void showRenamePanel();
    void toggleRenamePanel (const juce::String& text);
    void renameSelected (const juce::String& text);
    void deleteSelected();
    void performDelete();

    // The folder the list was last filled from (the one shown before the
    // favourites, while they show).
    juce::File folderShown() const { return listModel.currentFolder; }
    juce::File selectedFile() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    // Listens to the list and the tree too, which take every key they are
    // given: Ctrl+S reaches the manager from them, nothing else is taken.
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void timerCallback (int timerId) override;

    // The name row's height for the manager's current height.
    int nameRowHeight() const;

    //==========================================================================
    // Members in their fixed order: each look-and-feel before its button.
    juce::String currentPresetPath;
    std::unique_ptr<PresetSettings> presetsSettingsFile;
    std::function<void (const juce::File&)> onFolderSelected;
    LookAndFeel_MTree treeLookAndFeel;
    const PresetStore store;
    juce::File presetsRoot, favouritesPath;
    MTreeView folderTree;
    MTreeViewItem* presetsRootItem = nullptr;
    FavoritesTreeItem* favouritesItem = nullptr;
    std::unique_ptr<SuperRootItem> superRootItem;
    MListBoxModel listModel;
    MListBox presetList;
    LAFs::ButtonLAF newFolderLAF{22, false};
    juce::ToggleButton newFolderButton;
    LAFs::ButtonLAF deleteLAF{22, false};
    juce::ToggleButton deleteButton;
    LAFs::ButtonLAF renameLAF{22, false};
    juce::ToggleButton renameButton;
    LAFs::ButtonLAF closeLAF{22, false};
    juce::ToggleButton closeButton;
    LAFs::ButtonLAF previousLAF{15, false};
    juce::ToggleButton previousButton;
    LAFs::ButtonLAF nextLAF{16, false};
    juce::ToggleButton nextButton;
    PluginProcessor& processor;
    LAFs::ButtonLAF presetNameLAF{22, false};
    juce::ToggleButton presetNameButton;
    float dimAlpha = 0.0f;
    LAFs::ButtonLAF saveLAF{22, false};
    juce::ToggleButton saveButton;
    WarningInlinePanel overwritePanel, deletePanel, renameNoticePanel;
    LAFs::ButtonLAF saveAsLAF{22, false};
    juce::ToggleButton saveAsButton;
    TreeEditorLAF editorLookAndFeel;
    SaveAsInlinePanel saveAsPanel, renamePanel;

private:
    // The stored entries a write puts into the state before it takes the
    // block, so that a failed write can put them back as they were.
    struct ExtraSnapshot
    {
        bool hadName = false, hadMarker = false;
        juce::var name, marker;
    };
    ExtraSnapshot takeExtraSnapshot() const;
    void restoreExtraSnapshot (const ExtraSnapshot&);

    // Writes the state to file as the file's own preset, with the marker
    // cleared; the file becomes current only when the write succeeded.
    bool writeCurrentStateTo (const juce::File& file, juce::String& error);
    // The current preset renamed on disk: name and path follow, the marker
    // stays as it was (the edits are still unsaved).
    void followRenamedCurrentPreset (const juce::File& target);
    // The state's "ol_tvr_presetname", empty when the state has none.
    juce::String storedPresetName() const;
    // Reads and hands a file to the processor; false (nothing changed) when
    // it could not be read or was refused.
    bool loadIntoProcessor (const juce::File& file);

    void refill();
    void selectRowOf (const juce::File& file, bool scroll);
    void hideAllPanels();
    std::array<juce::Component*, 5> inlinePanels();
    bool isFavouritesPath (const juce::File& folder) const;
    bool isFavouritesView() const { return listModel.showFavourites; }
    // A folder below the root (not the root itself) that exists.
    bool isRenameableFolder (const juce::File& folder) const;
    void moveTreeByPages (int pages);
    static bool isSaveKey (const juce::KeyPress& key);
    void loadFirstSelectedRow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPresetManager)
};
