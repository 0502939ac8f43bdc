/*
 * Runs the preset browser: a name row with arrows, and under it a folder tree, a preset list, a
 * row of buttons and inline question panels. A folder picked in the tree fills the list model; a
 * row picked in the list goes through loadIntoProcessor, and on success setCurrentPreset records
 * it in the state and clears the modified marker. Saving runs the other way through
 * writeCurrentStateTo. Rename and delete act on the selected row, or on the folder shown when no
 * row is selected, so clearing the selection changes their target. After a change on disk the list
 * is refilled and, for folders, the tree rebuilt.
 */
#include "gui/presets/MPresetManager.h"

#include "gui/presets/FavoritesTreeItem.h"
#include "gui/presets/MTreeViewItem.h"
#include "gui/presets/PresetAlerts.h"
#include "gui/presets/PresetReveal.h"
#include "gui/presets/SuperRootItem.h"
#include "processor/Consts.h"
#include "processor/PluginProcessor.h"

namespace
{
// An EXTRA child is a key and value pair: findExtraChild matches on id, and its callers read value
// from the child it returns.
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};

// The inline panels' rectangle, in fractions of the manager.
constexpr float panelX = 0.1f, panelWidth = 0.8f, panelHeight = 0.4f;
constexpr double panelY = 0.3;
// Tree and list geometry, in fractions of the manager's width or height.
constexpr float treeIndentFactor = 0.03f;
// A fraction of the height, unlike its two neighbours, which are fractions of the width: 500
// pixels of height give rows of 40.
constexpr float rowHeightFactor = 0.08f;
constexpr float itemWidthFactor = 0.3f;
// The list's sideways scroll step, in pixels.
constexpr int listHorizontalStep = 20;
// The overlay starts a tenth down, under the name row.
constexpr float overlayTopFactor = 0.1f;

// The framework's whole-tree jumps for Home and End.
constexpr int treeFarJump = 0x3fffffff;

// Gives the name button, the questions and the Default guard one and the same text for a preset.
juce::String baseNameOf (const juce::File& file)
{
    return PresetStore::baseName (file.getFullPathName());
}

// Ignores case, so "default" is guarded too. It sees a bare name and no folder, which makes a
// Default preset in a subfolder as protected as the one in the root.
bool isDefaultName (const juce::String& name)
{
    return name.equalsIgnoreCase ("Default");
}

// The state's EXTRA child with this id, invalid when there is none.
juce::ValueTree findExtraChild (const juce::ValueTree& state, const juce::String& key)
{
    // The children are handles to shared nodes, so the one returned is the live child:
    // restoreExtraSnapshot depends on that to remove it. With duplicate ids the first one wins.
    for (const auto& child : state)
        if (child.hasType (Consts::extraTreeType) && child[idProperty].toString() == key)
            return child;
    return {};
}

void report (const juce::String& title, const juce::String& message)
{
    PresetAlerts::show (title, message);
}

// Only a component on screen can take the keys; the manager may be laid out
// and driven before its window exists.
void giveFocus (juce::Component& c)
{
    if (c.isShowing())
        c.grabKeyboardFocus();
}
} // namespace

//==============================================================================
MPresetManager::MPresetManager (PluginProcessor& processorToUse)
    : presetsSettingsFile (std::make_unique<PresetSettings>()), presetsRoot (PresetStore::presetsRoot()),
      favouritesPath (PresetStore::favouritesPath()), processor (processorToUse)
{
    // Comes before the tree and the first scan, which both work from this folder.
    store.createRoot();

    folderTree.setRootItemVisible (true);
    folderTree.setDefaultOpenness (true);
    folderTree.setLookAndFeel (&treeLookAndFeel);
    rebuildTree ({});

    listModel.scanFolder (presetsRoot);
    presetList.updateContent();
    listModel.onRowClicked = [this] (const juce::File& f) { handleRowClicked (f); };
    listModel.onRowDoubleClicked = [this] (const juce::File& f) { handleRowDoubleClicked (f); };
    listModel.onFavouriteToggled = [this] (const juce::File& f) { handleFavouriteToggled (f); };
    listModel.listBox = &presetList;

    // The model borrows the settings while the manager owns them; loadFavourites reads through
    // this pointer, so it has to be set first.
    listModel.settings = presetsSettingsFile.get();
    listModel.loadFavourites();

    addAndMakeVisible (folderTree);
    // The list gets the model once its rows, callbacks, list box and settings are in place, so it
    // does not draw from a half-wired one.
    presetList.setModel (&listModel);
    addAndMakeVisible (presetList);

    folderTree.setColour (juce::TreeView::backgroundColourId, juce::Colour (listBackground));
    presetList.setColour (juce::ListBox::backgroundColourId, juce::Colour (listBackground));
    for (auto* viewport : {folderTree.getViewport(), presetList.getViewport()})
    {
        viewport->setColour (juce::ScrollBar::thumbColourId, juce::Colour (thumbColour));
        viewport->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (thumbColour));
        viewport->getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (thumbColour));
    }

    presetList.onKeyPress = [this] (const juce::KeyPress& k) { return listKeyPressed (k); };
    folderTree.onKeyPress = [this] (const juce::KeyPress& k) { return treeKeyPressed (k); };

    // The bottom row and the panels, in the z-order the browser draws them.
    saveButton.setButtonText ("Save");
    newFolderButton.setButtonText ("New Folder");
    deleteButton.setButtonText ("Delete");
    renameButton.setButtonText ("Rename");
    closeButton.setButtonText ("Close");
    saveAsButton.setButtonText ("Save as");
    saveButton.onClick = [this] { beginSave(); };
    newFolderButton.onClick = [this] { createFolder(); };
    deleteButton.onClick = [this] { deleteSelected(); };
    renameButton.onClick = [this] { beginRename(); };
    closeButton.onClick = [this] { setBrowserOpen (false); };
    saveAsButton.onClick = [this] { showSaveAsPanel(); };

    // The confirm callbacks carry no file. overwritePreset and performDelete look at the selection
    // again when they run, and repeat the checks made before the question.
    overwritePanel.onConfirm = [this] { overwritePreset(); };
    overwritePanel.onCancel = [this]
    {
        overwritePanel.setVisible (false);
        resized();
    };
    // performDelete has several early returns; hiding the panel here closes it whichever one is
    // taken.
    deletePanel.onConfirm = [this]
    {
        performDelete();
        deletePanel.setVisible (false);
    };
    deletePanel.onCancel = [this]
    {
        deletePanel.setVisible (false);
        resized();
    };
    // A notice has nothing to carry out, so both answers do the same, and they also put away a
    // rename panel that is still open.
    const auto closeNotice = [this]
    {
        renamePanel.setVisible (false);
        renameNoticePanel.setVisible (false);
    };
    renameNoticePanel.onConfirm = closeNotice;
    renameNoticePanel.onCancel = closeNotice;
    // savePreset hides this panel itself, and just on success, so a refused name can be corrected.
    // The rename panel below closes whatever the result.
    saveAsPanel.onSave = [this] (const juce::String& text) { savePreset (text); };
    saveAsPanel.onCancel = [this]
    {
        saveAsPanel.setVisible (false);
        repaint();
    };
    renamePanel.onSave = [this] (const juce::String& text)
    {
        renameSelected (text);
        renamePanel.setVisible (false);
    };
    renamePanel.onCancel = [this]
    {
        renamePanel.setVisible (false);
        resized();
    };

    // Later children lie above earlier ones, so the order of these calls is the stacking. The tree
    // and the list were added before, which lets the panels cover them.
    addButton (saveButton, saveLAF);
    addChildComponent (overwritePanel);
    addButton (newFolderButton, newFolderLAF);
    addButton (deleteButton, deleteLAF);
    addChildComponent (deletePanel);
    addChildComponent (renameNoticePanel);
    addButton (renameButton, renameLAF);
    addButton (closeButton, closeLAF);
    addChildComponent (renamePanel);
    addButton (saveAsButton, saveAsLAF);
    addChildComponent (saveAsPanel);

    // With single selection, getSelectedRow (0) is the whole selection, as the rest of the class
    // takes it to be.
    presetList.setMultipleSelectionEnabled (false);
    presetList.setClickingTogglesRowSelection (false);
    presetList.setRowSelectedOnMouseDown (true);
    presetList.setMouseMoveSelectsRows (false);
    renamePanel.nameEditor.setLookAndFeel (&editorLookAndFeel);
    saveAsPanel.nameEditor.setLookAndFeel (&editorLookAndFeel);

    // JUCE asks a component's key listeners before its own keyPressed, so Ctrl+S is seen first
    // even while the list or the tree has the focus.
    addKeyListener (this);
    presetList.addKeyListener (this);
    folderTree.addKeyListener (this);

    addButton (presetNameButton, presetNameLAF);
    presetNameButton.onClick = [this] { toggleBrowser(); };
    addButton (previousButton, previousLAF);
    addButton (nextButton, nextLAF);
    previousLAF.setStateFromMouseButton();
    nextLAF.setStateFromMouseButton();

    // Takes the keys but lets clicks on its own bare area through to what lies underneath; the
    // children still get theirs. It is not opaque because paint draws at most a translucent dim.
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setInterceptsMouseClicks (false, true);
    // The dot timer repeats for the manager's whole life. The resume timer fires once, as
    // timerCallback stops it, and starts the processor's own timer.
    startTimer (dotRepaintTimer, dotRepaintMs);
    startTimer (markerResumeTimer, markerResumeMs);

    // addAndMakeVisible has just shown all the parts, so this hides the browser again and does the
    // first layout.
    setBrowserOpen (false);

    // The marker travels in the state, so a manager created later shows the dot again. A missing
    // child counts as unmodified.
    const auto marker = findExtraChild (processor.getValueTreeState().state, Consts::redDotStateKey);
    processor.presetModified.store (marker.isValid() && (int)marker[valueProperty] != 0);

    refreshPresetName();
}

// Unhooks everything before the members die: timers and key listeners first, then the model from
// the list, the root from the tree and the settings from the model. The look-and-feels go last,
// since a component holds them without owning them.
MPresetManager::~MPresetManager()
{
    stopTimer (dotRepaintTimer);
    stopTimer (markerResumeTimer);
    removeKeyListener (this);
    presetList.removeKeyListener (this);
    folderTree.removeKeyListener (this);
    presetList.setModel (nullptr);
    folderTree.setLookAndFeel (nullptr);
    // TreeView does not own its root item, so it must let go of it before superRootItem is
    // deleted. The two raw pointers refer to sub-items which the root owns and deletes with
    // itself.
    folderTree.setRootItem (nullptr);
    superRootItem.reset();
    presetsRootItem = nullptr;
    favouritesItem = nullptr;
    listModel.settings = nullptr;
    presetsSettingsFile.reset();
    renamePanel.nameEditor.setLookAndFeel (nullptr);
    saveAsPanel.nameEditor.setLookAndFeel (nullptr);
    for (auto* b : {&saveButton, &newFolderButton, &deleteButton, &renameButton, &closeButton, &saveAsButton,
                    &presetNameButton, &previousButton, &nextButton})
        b->setLookAndFeel (nullptr);
}

// Searches a copy, so the live tree is not walked. Direct children count; an EXTRA tree nested
// deeper is not found.
bool MPresetManager::stateHasExtraTree (juce::AudioProcessorValueTreeState& tree)
{
    const auto copy = tree.copyState();
    for (const auto& child : copy)
        if (child.hasType (Consts::extraTreeType))
            return true;
    return false;
}

// Registering as listener means a click reaches buttonClicked as well as the button's onClick.
// buttonClicked ignores all but the two arrows, which have no onClick. The look-and-feel is
// borrowed and must be taken off again in the destructor.
void MPresetManager::addButton (juce::Button& button, LAFs::ButtonLAF& lookAndFeel)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (button);
    button.addListener (this);
}

//==============================================================================
int MPresetManager::nameRowHeight() const
{
    return nameRowHeightFor (getHeight());
}

// Also called after panels or folders change, not just on a new size, so it must give the same
// result when repeated with the same size.
void MPresetManager::resized()
{
    const int w = getWidth(), h = getHeight();
    const float fw = (float)w, fh = (float)h;
    const int bh = nameRowHeight();

    const auto placeInRow = [&] (juce::Button& button, LAFs::ButtonLAF& look, RowSlot slot)
    {
        button.setBounds (rowSlotBounds (slot, w, bh));
        look.setImageBounds ((float)button.getWidth(), (float)button.getHeight());
    };
    placeInRow (presetNameButton, presetNameLAF, nameSlot);
    placeInRow (previousButton, previousLAF, previousSlot);
    placeInRow (nextButton, nextLAF, nextSlot);

    // The five panels share one rectangle. A manager of 400 by 500 gives x 40, y 150, width 320
    // and height 200.
    const juce::Rectangle<int> panelArea ((int)(panelX * fw), (int)(panelY * (double)h), (int)(panelWidth * fw),
                                          (int)(panelHeight * fh));
    for (auto* panel : inlinePanels())
        panel->setBounds (panelArea);

    // The tree and the list fill the space between the name row and an equally tall strip at the
    // bottom. The half is cut to a whole pixel: a width of 401 gives two halves of 200 and one
    // uncovered column.
    const int half = (int)(0.5f * fw);
    folderTree.setBounds (0, bh, half, h - 2 * bh);
    presetList.setBounds (half, bh, half, h - 2 * bh);

    folderTree.setIndentSize ((int)(treeIndentFactor * fw));
    const int rowHeight = (int)(rowHeightFactor * fh);
    folderTree.setRowGeometry (rowHeight, (int)(itemWidthFactor * fw));

    // The product is 0 before the manager has a size and up to a height of 12 (0.08 * 12 = 0.96,
    // cut to 0), so the list is given at least 1.
    presetList.setRowHeight (juce::jmax (1, rowHeight));
    // One vertical scroll step is one row, read back from the list so that it matches the height
    // actually in use.
    presetList.getViewport()->setSingleStepSizes (listHorizontalStep, presetList.getRowHeight());
    presetList.updateContent();

    // In the row's order: "Save as" at saveAsButtonIndex.
    juce::Button* bottomRow[bottomButtonCount] = {&newFolderButton, &saveButton,   &saveAsButton,
                                                  &renameButton,    &deleteButton, &closeButton};
    // Parallel to bottomRow: the same index must be the same button. A new button goes into both
    // arrays at its place, and bottomButtonCount grows with them.
    LAFs::ButtonLAF* bottomLooks[bottomButtonCount] = {&newFolderLAF, &saveLAF,   &saveAsLAF,
                                                       &renameLAF,    &deleteLAF, &closeLAF};
    for (int i = 0; i < bottomButtonCount; ++i)
    {
        bottomRow[i]->setBounds (bottomButtonBounds (i, w, h));
        bottomLooks[i]->setImageBounds ((float)bottomRow[i]->getWidth(), (float)bottomRow[i]->getHeight());
    }
}

// Runs before the children are drawn, so the dim falls on what lies behind the manager and not on
// the tree, the list or the buttons.
void MPresetManager::paint (juce::Graphics& g)
{
    if (dimAlpha <= 0.0f)
        return;
    const int h = getHeight();
    g.setColour (juce::Colours::black.withAlpha (dimAlpha));
    // Starts a tenth down yet has the full height, so it runs past the bottom edge, where the
    // component's clip cuts it off.
    g.fillRect (juce::Rectangle<int> (0, (int)(overlayTopFactor * (float)h), getWidth(), h));
}

// Drawn after the children, or the buttons would hide the outline and the dot.
void MPresetManager::paintOverChildren (juce::Graphics& g)
{
    const int bh = nameRowHeight();
    if (isBrowserOpen())
    {
        g.setColour (juce::Colour (outlineColour));
        g.drawRect (juce::Rectangle<int> (0, bh, getWidth(), getHeight()), 1);
    }
    if (processor.presetModified.load())
    {
        // The dot sits in the top left corner of the name button and scales with the name row.
        // timerCallback works out the same square for its repaint, so the two have to change
        // together.
        const float d = (float)bh / redDotDivisor;
        g.setColour (juce::Colour (redDotColour));
        g.fillEllipse ((float)presetNameButton.getX(), (float)presetNameButton.getY(), d, d);
    }
}

void MPresetManager::timerCallback (int timerId)
{
    if (timerId == dotRepaintTimer)
    {
        // paintOverChildren reads the flag when it draws, so a steady repaint of the dot's square
        // alone makes the dot follow the processor without redrawing the browser.
        const int d = (int)((float)nameRowHeight() / redDotDivisor);
        repaint (presetNameButton.getX(), presetNameButton.getY(), d, d);
    }
    else if (timerId == markerResumeTimer)
    {
        // Makes the timer a one-shot; left running, it would call startPresetModifiedTimer again
        // at each interval.
        stopTimer (markerResumeTimer);
        processor.startPresetModifiedTimer();
    }
}

//==============================================================================
std::array<juce::Component*, 5> MPresetManager::inlinePanels()
{
    return {&overwritePanel, &deletePanel, &renameNoticePanel, &saveAsPanel, &renamePanel};
}

// Names the panels again because inlinePanels is not const. A new panel has to be added in both
// places.
bool MPresetManager::isAnyPanelShowing() const
{
    return overwritePanel.isVisible() || deletePanel.isVisible() || renameNoticePanel.isVisible() ||
           saveAsPanel.isVisible() || renamePanel.isVisible();
}

void MPresetManager::hideAllPanels()
{
    for (auto* panel : inlinePanels())
        panel->setVisible (false);
}

// Shows or hides the browser parts together and sets the dim that paint reads. The name row is not
// among the parts, so the name and the arrows stay usable while the browser is closed.
void MPresetManager::setBrowserOpen (bool open)
{
    const std::initializer_list<juce::Component*> browserParts{&folderTree,   &presetList,  &newFolderButton,
                                                               &renameButton, &closeButton, &saveAsButton,
                                                               &saveButton,   &deleteButton};
    for (auto* c : browserParts)
        c->setVisible (open);
    // A question shows only between the button that asks and the answer.
    hideAllPanels();
    dimAlpha = open ? openDimAlpha : 0.0f;
    repaint();
    resized();
}

void MPresetManager::toggleBrowser()
{
    // The state may have changed since the name was last shown, so the name and path are read from
    // it again before the current preset is looked up in the tree and list.
    refreshPresetName();
    if (currentPresetPath.isNotEmpty())
        revealFile (juce::File (currentPresetPath));
    setBrowserOpen (!isBrowserOpen());
    hideAllPanels();
    resized();
    // Taken after the flip, so the focus moves to the list on opening and stays where it is on
    // closing.
    if (presetList.isVisible())
        giveFocus (presetList);
}

//==============================================================================
// The current preset and the marker.

juce::String MPresetManager::storedPresetName() const
{
    // A missing entry and an empty one both come out as an empty string, which refreshPresetName
    // takes as no current preset.
    const auto entry = findExtraChild (processor.getValueTreeState().state, Consts::presetNameKey);
    return entry.isValid() ? entry[valueProperty].toString() : juce::String();
}

// Callers come here after a load or a write has succeeded, so a failed one leaves the former name
// and marker alone. The stored name, currentPresetPath and the button text have to change
// together.
void MPresetManager::setCurrentPreset (const juce::File& file)
{
    processor.setExtraProperty (store.presetNameOf (file), Consts::presetNameKey, Consts::extraTreeType);
    presetJustSet = true;
    panelRefreshPending = true;
    clearModifiedMarker();
    currentPresetPath = file.getFullPathName();
    presetNameButton.setButtonText (baseNameOf (file));
}

void MPresetManager::refreshPresetName()
{
    // A state without a stored name (or one naming a place outside the
    // presets folder) has no current preset: an empty button, and the arrows
    // step through the root.
    const auto name = storedPresetName();
    const auto file = name.isNotEmpty() ? store.fileForPresetName (name) : juce::File();
    if (file == juce::File())
    {
        presetNameButton.setButtonText ({});
        currentPresetPath = {};
        return;
    }
    const auto base = baseNameOf (file);
    // A name that leaves no base name would blank the button, so the former text and path stay.
    if (base.isEmpty())
        return;
    presetNameButton.setButtonText (base);
    currentPresetPath = file.getFullPathName();
}

// Clears the marker in the state and in the live flag, and pauses the processor's timer until
// markerResumeMs has passed. Starting a running timer restarts its countdown, so stepping quickly
// through presets keeps extending the pause. A touch recorded before the last line is forgotten.
void MPresetManager::clearModifiedMarker()
{
    processor.setExtraProperty (0, Consts::redDotStateKey, Consts::extraTreeType);
    processor.presetModified.store (false);
    processor.stopPresetModifiedTimer();
    startTimer (markerResumeTimer, markerResumeMs);
    processor.parameterTouched.store (false);
}

// Unlike setCurrentPreset it leaves the marker alone: a rename saves nothing, so unsaved changes
// must stay marked.
void MPresetManager::followRenamedCurrentPreset (const juce::File& target)
{
    processor.setExtraProperty (store.presetNameOf (target), Consts::presetNameKey, Consts::extraTreeType);
    currentPresetPath = target.getFullPathName();
    presetNameButton.setButtonText (baseNameOf (target));
}

MPresetManager::ExtraSnapshot MPresetManager::takeExtraSnapshot() const
{
    const auto& state = processor.getValueTreeState().state;
    ExtraSnapshot s;
    const auto name = findExtraChild (state, Consts::presetNameKey);
    const auto marker = findExtraChild (state, Consts::redDotStateKey);
    // Presence is kept apart from the value, because a child that was missing has to be removed
    // again and not written back with an empty value.
    s.hadName = name.isValid();
    s.hadMarker = marker.isValid();
    // Reading a property of an invalid tree gives a void var, so this needs no check for a missing
    // child.
    s.name = name[valueProperty];
    s.marker = marker[valueProperty];
    return s;
}

void MPresetManager::restoreExtraSnapshot (const ExtraSnapshot& s)
{
    // A ValueTree is a handle, so removing a child through this local variable changes the
    // processor's live state. The null undo manager keeps the removal out of any undo history.
    auto state = processor.getValueTreeState().state;
    const auto put = [&] (bool had, const juce::var& value, const juce::String& key)
    {
        if (had)
            processor.setExtraProperty (value, key, Consts::extraTreeType);
        else if (auto child = findExtraChild (state, key); child.isValid())
            state.removeChild (child, nullptr);
    };
    put (s.hadName, s.name, Consts::presetNameKey);
    put (s.hadMarker, s.marker, Consts::redDotStateKey);
}

bool MPresetManager::writeCurrentStateTo (const juce::File& file, juce::String& error)
{
    // The written file names itself and carries no marker; the state takes
    // both only once the file is on disk.
    const auto before = takeExtraSnapshot();
    processor.setExtraProperty (0, Consts::redDotStateKey, Consts::extraTreeType);
    processor.setExtraProperty (store.presetNameOf (file), Consts::presetNameKey, Consts::extraTreeType);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // Restored before the disk is touched, so the failure path has nothing to undo. Saving a sound
    // named A as B: the block says B, the state goes back to A, and it takes B in setCurrentPreset
    // after the write.
    restoreExtraSnapshot (before);

    const auto result = store.writePresetFile (file, block);
    if (result.failed())
    {
        error = result.getErrorMessage();
        return false;
    }
    setCurrentPreset (file);
    return true;
}

// Hands a preset's bytes to the processor and reports a failure itself, so callers just decide
// what follows from the result. It does not make the file the current preset.
bool MPresetManager::loadIntoProcessor (const juce::File& file)
{
    juce::MemoryBlock block;
    const auto read = store.readPresetFile (file, block);
    bool taken = false;
    if (read.wasOk() && !block.isEmpty())
    {
        // The stored version reads 0 when loadStateBlock begins, not the value left by the sound
        // before. A file that is unreadable or empty does not get this far and leaves the state
        // untouched.
        processor.setExtraProperty (0, Consts::versionKey, Consts::extraTreeType);
        taken = processor.loadStateBlock (block.getData(), (int)block.getSize());
    }
    if (!taken)
    {
        // The read error is tested first, as a failed read can leave the block empty too and would
        // then be reported as an empty file. What remains is a block the processor refused.
        const auto why = read.failed()     ? read.getErrorMessage()
                         : block.isEmpty() ? juce::String ("The preset file is empty.")
                                           : juce::String ("The file holds no sound this synthesiser can read.");
        report ("Load Preset", "Couldn't load the preset '" + baseNameOf (file) + "'.\n" + why);
    }
    return taken;
}

bool MPresetManager::loadPresetFile (const juce::File& file)
{
    const bool loaded = loadIntoProcessor (file);
    if (loaded)
        setCurrentPreset (file);
    repaint();
    return loaded;
}

// Loads the row delta away from the selected one, without wrapping at the ends. No selection
// counts as -1: a step of 1 loads row 0, while 0 or -1 does nothing. A step of 0 with a row
// selected loads that row again. Of five rows, 4 + 1 = 5 is past the last and returns.
void MPresetManager::stepPreset (int delta)
{
    const int row = presetList.getSelectedRow (0) + delta;
    if (row < 0 || row > listModel.getNumRows() - 1)
        return;
    const auto file = listModel.getFile (row);
    const bool loaded = loadIntoProcessor (file);

    // The rescan picks up files that came or went on disk, so the row number may no longer fit;
    // the preset is found again by its path. The selection moves to it even when the load failed,
    // while the current preset does not.
    listModel.scanFolder (listModel.currentFolder);
    presetList.updateContent();
    const int index = listModel.indexOfFile (file);
    if (index >= 0)
        presetList.selectRow (index, false, true);
    else
        presetList.deselectAllRows();
    if (loaded)
        setCurrentPreset (file);
    repaint();
}

void MPresetManager::buttonClicked (juce::Button* button)
{
    const int delta = button == &previousButton ? -1 : button == &nextButton ? 1 : 0;
    if (delta == 0)
        return;

    // Always the current preset's folder, whatever the browser shows; the
    // root when there is no current preset or its folder is not ours.
    auto folder = currentPresetPath.isNotEmpty() ? juce::File (currentPresetPath).getParentDirectory() : presetsRoot;
    // A current preset whose folder has vanished or lies outside the presets folder is treated
    // like none.
    if (!folder.isDirectory() || !store.contains (folder))
        folder = presetsRoot;

    rebuildTree (folder);
    listModel.scanFolder (folder);
    presetList.updateContent();
    // Selected after the tree is rebuilt, since handleFolderSelected clears the list's selection.
    // If the current preset is not in the folder nothing is selected, so the next arrow loads the
    // first row and the previous arrow does nothing.
    const int row = currentPresetPath.isNotEmpty() ? listModel.indexOfFile (juce::File (currentPresetPath)) : -1;
    if (row >= 0)
        presetList.selectRow (row, false, true);
    else
        presetList.deselectAllRows();
    stepPreset (delta);
    resized();
}

// Accepts the key code in either case. Other modifiers are not excluded, so Ctrl+Shift+S counts
// too.
bool MPresetManager::isSaveKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return key.getModifiers().isCtrlDown() && (code == 's' || code == 'S');
}

bool MPresetManager::keyPressed (const juce::KeyPress& key)
{
    if (!isSaveKey (key))
        return false;
    // Saves without the question that the Save button asks. The key is taken even when
    // overwritePreset finds nothing to write.
    overwritePreset();
    return true;
}

bool MPresetManager::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // The manager's own keys arrive through its keyPressed above.
    return origin != this && keyPressed (key);
}

//==============================================================================
// Tree and list.

bool MPresetManager::isFavouritesPath (const juce::File& folder) const
{
    return folder.getFullPathName().equalsIgnoreCase (favouritesPath.getFullPathName());
}

// Replaces the whole tree, so item pointers fetched before the call are dead afterwards. The tree
// lets go of the old root before it is deleted.
void MPresetManager::rebuildTree (const juce::File& folder)
{
    if (folderTree.getRootItem() != nullptr)
    {
        folderTree.setRootItem (nullptr);
        presetsRootItem = nullptr;
        favouritesItem = nullptr;
        superRootItem.reset();
    }

    // Set before the items are made, because they receive it in their constructors.
    onFolderSelected = [this] (const juce::File& f) { handleFolderSelected (f); };

    superRootItem = std::make_unique<SuperRootItem>();
    favouritesItem = new FavoritesTreeItem (onFolderSelected);
    presetsRootItem = new MTreeViewItem (presetsRoot, onFolderSelected);
    superRootItem->addSubItem (favouritesItem, 0);
    superRootItem->addSubItem (presetsRootItem, 1);
    folderTree.setRootItem (superRootItem.get());
    // The root just joins the two branches; hidden, it leaves the favourites and the presets
    // folder as top-level entries.
    folderTree.setRootItemVisible (false);

    superRootItem->setSelected (true, true);
    // Runs the openness callback directly, without waiting for the item to be opened, and before a
    // folder below it is looked up.
    presetsRootItem->itemOpennessChanged (true);

    // An empty File means no folder is to be selected; the constructor and handleFavouriteToggled
    // pass one.
    if (folder.getFullPathName().isNotEmpty())
        selectFolderInTree (folder);
}

void MPresetManager::selectFolderInTree (const juce::File& folder)
{
    PresetReveal::selectFolderInTree (folderTree, folder);
}

void MPresetManager::revealFile (const juce::File& file)
{
    PresetReveal::revealFile (file, store, folderTree, presetList, listModel);
}

void MPresetManager::handleFolderSelected (const juce::File& folder)
{
    bool editable = true;
    if (isFavouritesPath (folder))
    {
        listModel.setShowFavourites (true);
        editable = false;
    }
    else
    {
        // A folder outside the presets folder is ignored before anything has changed.
        if (!store.contains (folder))
            return;
        // Leaving the favourites brings back the rows of the old currentFolder, which the scan
        // then replaces with those of the new one.
        listModel.setShowFavourites (false);
        listModel.scanFolder (folder);
    }
    presetList.updateContent();
    // A row number from the former folder means nothing here. With no row selected, rename and
    // delete now apply to the folder.
    presetList.deselectAllRows();
    newFolderButton.setEnabled (editable);
    deleteButton.setEnabled (editable);
    resized();
    repaint();
}

void MPresetManager::handleRowClicked (const juce::File& file)
{
    loadPresetFile (file);
    // In the favourites a preset can be deleted but the entry itself cannot, so Delete, switched
    // off by handleFolderSelected, comes back once a row is picked.
    if (isFavouritesView())
        deleteButton.setEnabled (true);
}

void MPresetManager::handleRowDoubleClicked (const juce::File& file)
{
    loadPresetFile (file);
    // Closes whether or not the load succeeded.
    setBrowserOpen (false);
}

// Needed in the favourites view alone, where a star click changes which rows belong in the list.
// In a folder the rows stay the same and the model has redrawn the star.
void MPresetManager::handleFavouriteToggled (const juce::File&)
{
    if (!isFavouritesView())
        return;
    const int row = presetList.getSelectedRow (0);
    if (row >= 0)
        presetList.selectRow (row);
    else
        presetList.deselectAllRows();
    presetList.repaint();
    listModel.scanFolder (listModel.currentFolder);
    rebuildTree ({});
    // rebuildTree has just replaced this item, so the pointer is the new one. The rebuild also
    // dropped the tree's selection, which is put back on the favourites.
    if (favouritesItem != nullptr)
        favouritesItem->setSelected (true, true);
}

void MPresetManager::loadFirstSelectedRow()
{
    // stepPreset rescans currentFolder, which is not what the list shows in this view, so a
    // favourite is loaded directly.
    if (isFavouritesView())
    {
        const auto file = listModel.getFile (presetList.getSelectedRow (0));
        if (file != juce::File())
            loadPresetFile (file);
    }
    else
    {
        stepPreset (0);
    }
}

bool MPresetManager::listKeyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const int last = presetList.getLastRowSelected();
    // -1 stands for no selection, which the arrow arithmetic below counts on.
    const int r = last >= 0 && presetList.isRowSelected (last) ? last : -1;
    const int n = listModel.getNumRows();

    // The way back to the tree. Dropping the row makes rename and delete mean the folder again,
    // and in the favourites leaves Delete with nothing to act on.
    if (code == juce::KeyPress::leftKey)
    {
        giveFocus (folderTree);
        presetList.deselectAllRows();
        if (isFavouritesView())
            deleteButton.setEnabled (false);
        return false;
    }
    // Just closes: a click or an arrow key has already loaded the row.
    if (code == juce::KeyPress::returnKey)
    {
        setBrowserOpen (false);
        repaint();
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // With five rows, down from no selection gives 0 and down from row 4 stays at 4; up from
        // no selection or from row 0 gives 0. A key at either end therefore loads the same row
        // again.
        const int target =
            code == juce::KeyPress::upKey ? juce::jmax (r - 1, 0) : juce::jmin (juce::jmax (r + 1, 0), n - 1);
        // In an empty list down gives -1 but up gives 0, so the row count is tested as well.
        if (n == 0 || target < 0)
            return false;
        presetList.selectRow (target, false, true);
        loadFirstSelectedRow();
        return false;
    }
    return false;
}

// Moves the selection one row at a time until it has covered the visible height less one row. With
// a tree 400 tall, rows of 40 and the selection at y 80, a page down aims at 80 + 360 = 440 and
// takes nine moves.
void MPresetManager::moveTreeByPages (int pages)
{
    auto* item = folderTree.getSelectedItem (0);
    if (item == nullptr)
        return;
    const auto position = item->getItemPosition (false);
    const int targetY = position.getY() + pages * (folderTree.getHeight() - position.getHeight());
    int row = item->getRowNumberInTree();
    for (;;)
    {
        // Each round moves by the value of pages, which is -1 or 1 from treeKeyPressed, so single
        // rows are tested against the target.
        folderTree.moveSelectedRow (pages);
        item = folderTree.getSelectedItem (0);
        if (item == nullptr)
            break;
        const int y = item->getItemPosition (false).getY();
        if ((pages < 0 && y <= targetY) || (pages > 0 && y >= targetY))
            break;
        const int newRow = item->getRowNumberInTree();
        // At the first or last row the selection no longer moves; without this test the loop would
        // not end when the target lies beyond the tree.
        if (newRow == row)
            break;
        row = newRow;
    }
}

bool MPresetManager::treeKeyPressed (const juce::KeyPress& key)
{
    if (folderTree.getRootItem() == nullptr)
        return false;
    const auto modifiers = key.getModifiers();
    // Keys with a modifier are left to other handlers.
    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    const int code = key.getKeyCode();
    // moveSelectedRow limits its result to the rows there are, so the far jumps land on the first
    // or last one. Their size still leaves room to add a row number without overflowing an int.
    const struct
    {
        int code, rows;
    } rowMoves[] = {{juce::KeyPress::upKey, -1},
                    {juce::KeyPress::downKey, 1},
                    {juce::KeyPress::homeKey, -treeFarJump},
                    {juce::KeyPress::endKey, treeFarJump}};
    for (const auto& move : rowMoves)
        if (code == move.code)
        {
            folderTree.moveSelectedRow (move.rows);
            return true;
        }
    if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        moveTreeByPages (code == juce::KeyPress::pageUpKey ? -1 : 1);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        auto* item = folderTree.getSelectedItem (0);
        // An item that cannot have sub-items leaves the key unused.
        if (item == nullptr || !item->mightContainSubItems())
            return false;
        item->setOpen (!item->isOpen());
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::rightKey)
    {
        // Enters the list at the row last selected, or at row 0 when there is none, as after the
        // left key. The row is loaded at once, and Delete is switched on to mirror what the left
        // key does in the list.
        presetList.selectRow (juce::jmax (presetList.getLastRowSelected(), 0), false, true);
        loadFirstSelectedRow();
        if (isFavouritesView())
            deleteButton.setEnabled (true);
        giveFocus (presetList);
        return true;
    }
    return false;
}

//==============================================================================
// File operations.

juce::File MPresetManager::selectedFile() const
{
    // Gives an empty File both without a selection and for a row outside the model, so callers
    // test the path as well as the row.
    const int row = presetList.getSelectedRow (0);
    return row >= 0 ? listModel.getFile (row) : juce::File();
}

// Row numbers may shift, so callers then select by path with selectRowOf or clear the selection.
void MPresetManager::refill()
{
    listModel.scanFolder (folderShown());
    presetList.updateContent();
}

void MPresetManager::selectRowOf (const juce::File& file, bool scroll)
{
    const int row = listModel.indexOfFile (file);
    if (row < 0)
        return;
    // selectRow takes a "don't scroll" flag, hence the negation. A file that is not in the list
    // leaves the selection as it was.
    presetList.selectRow (row, !scroll, true);
}

// Gates deletion as well as renaming. The presets root is refused both by its path, ignoring case,
// and by the store's own test; anything else must be an existing folder inside it.
bool MPresetManager::isRenameableFolder (const juce::File& folder) const
{
    const auto path = folder.getFullPathName();
    if (path.isEmpty() || path.equalsIgnoreCase (presetsRoot.getFullPathName()) || store.isRoot (folder))
        return false;
    return folder.isDirectory() && store.contains (folder);
}

void MPresetManager::beginSave()
{
    const auto file = selectedFile();
    if (presetList.getSelectedRow (0) < 0)
    {
        // The same panel serves as notice and as question, so both paths set the mode each time.
        overwritePanel.setInfoOnly (true);
        overwritePanel.showMessage ("Pick a preset to save!");
        return;
    }
    overwritePanel.setVisible (true);
    overwritePanel.setInfoOnly (false);
    overwritePanel.showMessage ("Overwrite the preset '" + baseNameOf (file) + "'?");
}

void MPresetManager::overwritePreset()
{
    if (presetList.getSelectedRow (0) < 0)
    {
        overwritePanel.setVisible (false);
        return;
    }
    const auto file = selectedFile();
    // The file may have vanished since the list was filled, and Ctrl+S arrives here without
    // beginSave, so it is checked at the moment of writing.
    if (file.getFullPathName().isEmpty() || !PresetStore::isRegularFile (file) || !store.contains (file))
        return;

    juce::String error;
    if (!writeCurrentStateTo (file, error))
    {
        report ("Error whilst saving", "Couldn't overwrite the selected preset!");
        return;
    }
    refill();
    selectRowOf (file, true);
    // Also puts away the overwrite question, as setBrowserOpen hides the panels. After a failed
    // write the browser stays open.
    setBrowserOpen (false);
}

void MPresetManager::showSaveAsPanel()
{
    // A second press on "Save as" closes the panel and drops the typed name.
    if (saveAsPanel.isVisible())
    {
        saveAsPanel.setVisible (false);
        resized();
        return;
    }
    saveAsPanel.nameEditor.setText ("New Preset", juce::dontSendNotification);
    saveAsPanel.nameEditor.selectAll();
    saveAsPanel.setVisible (true);
    giveFocus (saveAsPanel);
    // The last request wins, so the editor ends up with the keys; its text is selected and typing
    // replaces it.
    giveFocus (saveAsPanel.nameEditor);
}

void MPresetManager::savePreset (const juce::String& text)
{
    const auto folder = folderShown();
    if (!folder.isDirectory() || !store.contains (folder))
    {
        report ("Save Preset", "Destination folder is invalid.");
        return;
    }
    // Text that holds nothing usable comes out empty and is refused here, before a target is
    // worked out.
    const auto name = PresetStore::sanitisePresetName (text);
    if (name.isEmpty())
    {
        report ("Save Preset", "Please enter a name.");
        return;
    }
    const auto target = store.fileForNewPreset (folder, name);
    juce::String error;
    // An empty target means the store found no place for the name; the write is then not
    // attempted.
    if (target == juce::File() || !writeCurrentStateTo (target, error))
    {
        report ("Save Preset", "Couldn't write the preset file.");
        return;
    }
    refill();
    selectRowOf (target, true);
    setBrowserOpen (false);
    saveAsPanel.setVisible (false);
    resized();
}

void MPresetManager::createFolder()
{
    auto parent = folderShown();
    if (parent.getFullPathName().isEmpty())
        parent = presetsRoot;
    // The folder shown may have been removed on disk meanwhile; inside the presets folder it is
    // made again.
    if (store.contains (parent) && !parent.isDirectory())
        parent.createDirectory();

    const auto candidate = store.fileForNewFolder (parent);
    if (candidate != juce::File() && candidate.createDirectory().wasOk())
    {
        listModel.scanFolder (candidate);
        presetList.updateContent();
        rebuildTree (candidate);
        resized();
        // handleFolderSelected clears the row selection, which makes the rename panel below open
        // for the new folder and not for a preset. The folder is already on disk by then, so
        // cancelling the panel keeps it under its first name.
        if (onFolderSelected)
            onFolderSelected (candidate);
    }
    showRenamePanel();
}

// A selected preset takes precedence; without one the folder shown is renamed. Default stops at a
// notice.
void MPresetManager::beginRename()
{
    if (presetList.getSelectedRow (0) < 0)
    {
        showRenamePanel();
        return;
    }
    const auto file = selectedFile();
    if (file.getFullPathName().isEmpty() || !PresetStore::isRegularFile (file))
        return;
    if (isDefaultName (baseNameOf (file)))
    {
        renameNoticePanel.setInfoOnly (true);
        renameNoticePanel.showMessage ("Cannot rename the Default Preset!");
        return;
    }
    renameNoticePanel.setInfoOnly (false);
    showRenamePanel();
}

void MPresetManager::showRenamePanel()
{
    if (presetList.getSelectedRow (0) >= 0)
    {
        const auto file = selectedFile();
        if (file.getFullPathName().isEmpty() || file.isDirectory() || !file.exists())
            return;
        toggleRenamePanel (baseNameOf (file));
        return;
    }
    const auto folder = folderShown();
    if (!isRenameableFolder (folder))
        return;
    // A folder's name is used whole, since a dot in it starts no extension: "Pads 1.5" stays "Pads
    // 1.5".
    toggleRenamePanel (folder.getFileName());
}

void MPresetManager::toggleRenamePanel (const juce::String& text)
{
    if (!renamePanel.isVisible())
    {
        renamePanel.nameEditor.setText (text, juce::dontSendNotification);
        renamePanel.nameEditor.selectAll();
        renamePanel.setVisible (true);
        giveFocus (renamePanel);
        giveFocus (renamePanel.nameEditor);
    }
    else
    {
        renamePanel.setVisible (false);
    }
    resized();
}

// Renames the selected preset, or the folder shown when no row is selected. Unusable or unchanged
// names end silently; a clash or a failed move is reported.
void MPresetManager::renameSelected (const juce::String& text)
{
    if (presetList.getSelectedRow (0) >= 0)
    {
        const auto file = selectedFile();
        if (file.getFullPathName().isEmpty() || !PresetStore::isRegularFile (file) || !store.contains (file))
            return;
        const auto oldName = baseNameOf (file);
        // Tested again here because showRenamePanel does not test for it.
        if (isDefaultName (oldName))
            return;
        const auto newName = PresetStore::sanitisePresetName (text);
        if (newName.isEmpty())
            return;
        const auto target = store.renameTarget (file, newName);
        // An unchanged name has to leave before the next test, which would otherwise find the file
        // itself and report a clash.
        if (target == juce::File() || target.getFullPathName() == file.getFullPathName())
            return;
        // exists follows a link, so a link to nothing would look like a free name; the second test
        // catches it. moveFileTo deletes whatever file is at the target, so a clash must be
        // stopped here.
        if (target.exists() || target.isSymbolicLink())
        {
            report ("Rename Preset", "A file with that name already exists.");
            return;
        }
        if (!file.moveFileTo (target))
        {
            report ("Rename Preset", "Could not rename preset.");
            return;
        }

        // Favourites are kept as full paths, so the entry for the old path would point at nothing
        // after the move.
        if (listModel.isFavourite (file))
        {
            listModel.removeFavourite (file);
            listModel.addFavourite (target);
        }
        if (isFavouritesView())
        {
            listModel.setShowFavourites (true);
            selectRowOf (target, false);
        }
        else
        {
            refill();
        }
        repaint();

        // The state still holds the old name, so it is compared with oldName and the folder, which
        // a rename does not change. Renaming Lead to Solo in Bass: a stored Lead in Bass matches
        // and becomes Solo, while a Lead in another folder does not.
        const auto stored = store.fileForPresetName (storedPresetName());
        if (stored != juce::File() &&
            stored.getParentDirectory().getFullPathName() == target.getParentDirectory().getFullPathName() &&
            stored.getFileNameWithoutExtension() == oldName)
            followRenamedCurrentPreset (target);

        selectRowOf (target, true);
        return;
    }

    const auto folder = folderShown();
    if (!isRenameableFolder (folder))
        return;
    const auto newName = PresetStore::sanitisePresetName (text);
    if (newName.isEmpty())
        return;
    const auto target = store.renameTarget (folder, newName);
    if (target == juce::File() || target.getFullPathName() == folder.getFullPathName())
        return;
    if (target.exists() || target.isSymbolicLink())
    {
        report ("Rename Folder", "A folder with that name already exists.");
        return;
    }
    if (!folder.moveFileTo (target))
    {
        report ("Rename Folder", "Could not rename folder.");
        return;
    }
    // The old path is gone, so the model must scan the new one, and the tree is rebuilt because
    // its items were made for the old paths.
    listModel.scanFolder (target);
    presetList.updateContent();
    rebuildTree (target);
    resized();
}

// Just asks; performDelete does the work after the answer.
void MPresetManager::deleteSelected()
{
    if (presetList.getSelectedRow (0) >= 0)
    {
        const auto file = selectedFile();
        if (file.getFullPathName().isEmpty() || !PresetStore::isRegularFile (file) || !store.contains (file))
            return;
        if (isDefaultName (baseNameOf (file)))
        {
            deletePanel.setInfoOnly (true);
            deletePanel.showMessage ("Cannot delete the Default Preset!");
            return;
        }
        deletePanel.setInfoOnly (false);
        deletePanel.showMessage ("Delete preset '" + baseNameOf (file) + "'?");
        return;
    }

    const auto folder = folderShown();
    if (!isRenameableFolder (folder))
        return;
    // Counts at all depths and includes files the preset list does not show, so a folder with an
    // empty list can still be called not empty. Linked folders are not entered.
    const int count =
        folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no).size();
    const auto question = "Delete folder '" + folder.getFileName() + "'?";
    deletePanel.setInfoOnly (false);
    deletePanel.showMessage (count == 0 ? question : question + " \r It is not empty");
}

void MPresetManager::performDelete()
{
    if (presetList.getSelectedRow (0) >= 0)
    {
        const auto file = selectedFile();
        if (file.getFullPathName().isEmpty() || !PresetStore::isRegularFile (file) || !store.contains (file) ||
            isDefaultName (baseNameOf (file)))
            return;
        if (listModel.isFavourite (file))
        {
            listModel.removeFavourite (file);
            if (isFavouritesView())
            {
                listModel.loadFavourites();
                refill();
                presetList.deselectAllRows();
                repaint();
            }
        }
        if (store.deleteItem (file).failed())
            return;
        refill();
        // The rows after the deleted one move up: without row 2, the former row 3 is row 2.
        // Clearing the selection keeps a further Delete from falling on that neighbour.
        presetList.deselectAllRows();
        return;
    }

    const auto folder = folderShown();
    if (!isRenameableFolder (folder))
        return;
    if (store.deleteItem (folder).failed())
        return;
    // Worked out from the path alone, so it holds although the folder is gone. The root itself was
    // refused above, so the parent is the root or a folder inside it.
    const auto parent = folder.getParentDirectory();
    listModel.scanFolder (parent);
    presetList.updateContent();
    rebuildTree (parent);
    resized();
}
