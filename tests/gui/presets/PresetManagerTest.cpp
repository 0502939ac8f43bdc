#include "ManagerTestSupport.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/FakeInputState.h"

#include <BinaryData.h>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace
{
using PresetManager = ManagerFixture;

// Allows for small rounding of the parameter; the values the tests tell apart differ by far more.
constexpr float nearly = 0.005f;

// The text character stays 0, which KeyPress takes as matching whatever character the other press
// carries, so only code and modifiers count.
juce::KeyPress key (int code, int modifiers = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0);
}

//==============================================================================
TEST_F (PresetManager, LaysOutItsRowsTreeListAndPanelsAt1000By300)
{
    // Buttons are placed by truncating each position on its own. A sixth of 1000 is 166.67, so the
    // third starts at 333 while the second ends at 166 + 166 = 332, leaving a pixel between them.
    // In the name row the neighbours overlap instead: "<" ends at 220 and the name starts at 217.
    // Tree and list get what the two 22 pixel rows leave, 300 - 44 = 256.
    auto& m = makeManager (1000, 300);
    // The name row is 25/327 of 300 = 22 pixels; design x a lies at
    // a * 500 / 516.5, truncated.
    const struct
    {
        const char* name;
        juce::Component& c;
        juce::Rectangle<int> expected;
    } cases[] = {
        {"name", m.presetNameButton, {217, 0, 571, 22}},
        {"<", m.previousButton, {160, 0, 60, 22}},
        {">", m.nextButton, {786, 0, 60, 22}},
        {"tree", m.folderTree, {0, 22, 500, 256}},
        {"list", m.presetList, {500, 22, 500, 256}},
        {"New Folder", m.newFolderButton, {0, 278, 166, 22}},
        {"Save", m.saveButton, {166, 278, 166, 22}},
        {"Save as", m.saveAsButton, {333, 278, 166, 22}},
        {"Rename", m.renameButton, {500, 278, 166, 22}},
        {"Delete", m.deleteButton, {666, 278, 166, 22}},
        {"Close", m.closeButton, {833, 278, 166, 22}},
        {"save-as panel", m.saveAsPanel, {100, 90, 800, 120}},
        {"delete panel", m.deletePanel, {100, 90, 800, 120}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c.getBounds(), c.expected) << c.name;

    EXPECT_EQ (m.folderTree.getIndentSize(), 30);
    EXPECT_EQ (m.presetList.getRowHeight(), 24);
    ASSERT_NE (m.presetsRootItem, nullptr);
    EXPECT_EQ (m.presetsRootItem->getItemHeight(), 24);
    EXPECT_EQ (m.presetsRootItem->getItemWidth(), 300 + 30); // one level below the super root

    // The bottom row at an odd width: six equal buttons, the last pixels empty.
    m.setSize (1003, 300);
    // 1003 / 6 is 167.17, so each button is 167 wide and the sixth starts at 5 x 167.17 = 835.8,
    // cut to 835. It ends at 1002.
    EXPECT_EQ (m.closeButton.getBounds(), juce::Rectangle<int> (835, 278, 167, 22));
    EXPECT_EQ (m.newFolderButton.getWidth(), m.closeButton.getWidth());
}

TEST_F (PresetManager, OpensOnTheNameAndClosesAgainRevealingTheCurrentPreset)
{
    makePreset ("Leads/Saw", 0.3f);
    const auto pad = makePreset ("Pads/Warm", 0.5f);
    auto& m = makeManager();
    m.loadPresetFile (pad);

    // True needs all eight parts of the browser to be visible; false says that at least one is
    // hidden.
    const auto browserShows = [&m]
    {
        return m.folderTree.isVisible() && m.presetList.isVisible() && m.saveButton.isVisible() &&
               m.newFolderButton.isVisible() && m.saveAsButton.isVisible() && m.renameButton.isVisible() &&
               m.deleteButton.isVisible() && m.closeButton.isVisible();
    };
    EXPECT_FALSE (browserShows());
    EXPECT_TRUE (m.presetNameButton.isVisible() && m.previousButton.isVisible() && m.nextButton.isVisible());
    EXPECT_EQ (m.dimAlpha, 0.0f);

    // The name button toggles: it opens a closed browser and closes an open one. Both ways it
    // reveals the current preset, as the steps below show.
    click (m.presetNameButton);
    EXPECT_TRUE (browserShows());
    EXPECT_FLOAT_EQ (m.dimAlpha, 0.7f);
    EXPECT_FALSE (m.isAnyPanelShowing());
    // The current preset's folder and row are selected.
    EXPECT_EQ (m.folderShown(), pad.getParentDirectory());
    EXPECT_EQ (m.selectedFile(), pad);

    // Another folder shown; the name closes the browser and selects the
    // current preset again on the way.
    showFolder (inRoot ("Leads"));
    EXPECT_EQ (m.folderShown(), inRoot ("Leads"));
    click (m.presetNameButton);
    EXPECT_FALSE (browserShows());
    EXPECT_EQ (m.folderShown(), pad.getParentDirectory());
    EXPECT_EQ (m.selectedFile(), pad);

    // Opened once more, so that the Close button has something to close.
    click (m.presetNameButton);
    click (m.closeButton);
    EXPECT_FALSE (browserShows());
}

TEST_F (PresetManager, TheRedDotIgnoresTheLoadAndFollowsLaterChanges)
{
    const auto saw = makePreset ("Saw", 0.3f);
    auto& m = makeManager();
    // The processor's timer starts a second after the manager is built; the
    // load must stop it again.
    const auto timerRuns = [this] { return processor->isTimerRunning (PluginProcessor::presetModifiedTimerId); };
    // Not running yet right after the build. The wait that follows allows 2.5 seconds for a start
    // due after one, which leaves room for a slow machine.
    EXPECT_FALSE (timerRuns());
    ASSERT_TRUE (MessagePump::runUntil (timerRuns, 2500));

    // The load is made with the timer running, which is the case that matters: it has to stop the
    // timer and leave the flag down.
    ASSERT_TRUE (m.loadPresetFile (saw));
    EXPECT_FALSE (timerRuns());
    EXPECT_FALSE (processor->presetModified.load());
    // Changes during the second after the load never count, also when the
    // processor's timer would have ticked in between.
    setCutoff (0.8f);
    // The two changes come at about 0 and 0.7 seconds after the load, both inside the ignored
    // second. The 1.5 seconds after them reach past its end, so a change that was only reported
    // late would still be caught.
    MessagePump::runFor (700);
    setCutoff (0.7f);
    MessagePump::runFor (1500);
    EXPECT_FALSE (processor->presetModified.load());
    // The modified mark lives in two places, the processor's atomic flag and a number in the
    // stored state, and they have to agree.
    EXPECT_EQ (storedMarker(), 0);

    // A change two seconds after the load sets the marker within a tick.
    setCutoff (0.6f);
    EXPECT_TRUE (MessagePump::runUntil ([this] { return processor->presetModified.load(); }, 2500));
    EXPECT_EQ (storedMarker(), 1);

    // And the dot shows in the name row's corner.
    const auto picture = ComponentImage::render (m, 1000, 300);
    // The dot's centre: a name row of 22 pixels gives 22 / 2.5 / 2 = 4.4, cut to 4, from the
    // button's corner.
    const auto corner = m.presetNameButton.getPosition() + juce::Point<int> (4, 4);
    EXPECT_TRUE (ComponentImage::pixelIs (picture, corner, juce::Colour (0xffff0000), 40));

    // Loading clears it at once.
    ASSERT_TRUE (m.loadPresetFile (saw));
    EXPECT_FALSE (processor->presetModified.load());
}

TEST_F (PresetManager, AStateMarkedModifiedShowsTheDotAtOnce)
{
    for (const int marker : {1, 0})
    {
        processor->setExtraProperty (marker, Consts::redDotStateKey, Consts::extraTreeType);
        // The live flag starts as the opposite of the stored marker, so it can only come out right
        // if building the manager copies the stored value over it.
        processor->presetModified.store (!marker);
        auto& m = makeManager();
        EXPECT_EQ (processor->presetModified.load(), marker == 1);
        const auto picture = ComponentImage::render (m, 1000, 300);
        const auto corner = m.presetNameButton.getPosition() + juce::Point<int> (4, 4);
        // Both sides are truth values: the corner has to be red for marker 1 and must not be for
        // marker 0.
        EXPECT_EQ (picture.getPixelAt (corner.x, corner.y).getRed() > 200 &&
                       picture.getPixelAt (corner.x, corner.y).getGreen() < 60,
                   marker == 1)
            << marker;
    }
}

//==============================================================================
TEST_F (PresetManager, ArrowsStepThroughTheCurrentPresetsFolderWithoutWrapping)
{
    const auto a = makePreset ("Leads/A", 0.2f);
    const auto b = makePreset ("Leads/B", 0.4f);
    const auto c = makePreset ("Leads/C", 0.6f);
    makePreset ("Pads/P", 0.9f);
    auto& m = makeManager();
    // Starting on the middle one of three presets leaves a step in both directions.
    ASSERT_TRUE (m.loadPresetFile (b));

    click (m.nextButton);
    EXPECT_EQ (m.presetNameButton.getButtonText(), "C");
    EXPECT_NEAR (cutoff(), 0.6f, nearly);

    // The last row: nothing happens.
    setCutoff (0.1f);
    click (m.nextButton);
    // The cutoff was moved to 0.1 before the click, so its staying there shows that the last
    // preset is not even loaded again. The keys of the list behave otherwise and reload the row at
    // the end.
    EXPECT_EQ (m.presetNameButton.getButtonText(), "C");
    EXPECT_NEAR (cutoff(), 0.1f, nearly);

    // Two steps from C, over B to A; the third click, on the first row, changes nothing.
    click (m.previousButton);
    click (m.previousButton);
    EXPECT_EQ (m.presetNameButton.getButtonText(), "A");
    EXPECT_EQ (m.currentPresetPath, a.getFullPathName());
    click (m.previousButton);
    EXPECT_EQ (m.presetNameButton.getButtonText(), "A");

    // Another folder shown: the arrows still step through the current one.
    click (m.presetNameButton);
    showFolder (inRoot ("Pads"));
    // From A in "Leads" the next one is B, not P from the folder on show, and the browser goes
    // back to "Leads" with it.
    click (m.nextButton);
    EXPECT_EQ (m.currentPresetPath, b.getFullPathName());
    EXPECT_EQ (m.folderShown(), inRoot ("Leads"));
    EXPECT_TRUE (shown.empty()) << alertMessages().joinIntoString ("\n");
    (void)c;
}

TEST_F (PresetManager, ArrowsAfterTheCurrentPresetWasDeletedOutsideTheProgram)
{
    const auto a = makePreset ("Leads/A", 0.2f);
    const auto b = makePreset ("Leads/B", 0.4f);
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPresetFile (b));
    // Removed behind the manager's back: its current path still names B, but no row matches it any
    // more.
    ASSERT_TRUE (b.deleteFile());

    setCutoff (0.9f);
    // Stepping then works as from a place before the first row: back does nothing and keeps the
    // old name, forward takes row 0, which is A.
    click (m.previousButton);
    EXPECT_NEAR (cutoff(), 0.9f, nearly);
    EXPECT_EQ (m.presetNameButton.getButtonText(), "B");

    click (m.nextButton);
    EXPECT_EQ (m.currentPresetPath, a.getFullPathName());
    EXPECT_NEAR (cutoff(), 0.2f, nearly);
}

//==============================================================================
TEST_F (PresetManager, CtrlSOverwritesTheSelectedPresetAtOnceAndOtherwiseNothing)
{
    const auto saw = makePreset ("Saw", 0.3f);
    auto& m = makeManager();
    click (m.presetNameButton);
    // The whole file as text, compared again after the presses that must not write it.
    const auto before = saw.loadFileAsString();

    // No row selected: nothing written, nothing asked.
    m.presetList.deselectAllRows();
    setCutoff (0.75f);
    // The press is consumed even though nothing is saved. The cutoff was changed just before, so a
    // write would have altered the file.
    EXPECT_TRUE (m.keyPressed (key ('s', juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (saw.loadFileAsString(), before);
    EXPECT_FALSE (m.isAnyPanelShowing());

    // Plain S is not ours.
    m.presetList.selectRow (rowOf (saw));
    EXPECT_FALSE (m.keyPressed (key ('s')));
    EXPECT_EQ (saw.loadFileAsString(), before);

    // Either letter case is accepted. With a row picked the save runs without the question that
    // the Save button asks, closes the browser and makes the saved preset the current one.
    EXPECT_TRUE (m.keyPressed (key ('S', juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (m.isAnyPanelShowing());
    EXPECT_FALSE (m.isBrowserOpen());
    EXPECT_EQ (m.presetNameButton.getButtonText(), "Saw");
    // Moved away before the load, so the 0.75 expected next can only come from the file. The other
    // save tests use the same step.
    setCutoff (0.1f);
    ASSERT_TRUE (m.loadPresetFile (saw));
    EXPECT_NEAR (cutoff(), 0.75f, nearly);

    // The list, which has the keys while a row is picked, hands Ctrl+S on
    // and nothing else.
    click (m.presetNameButton);
    m.presetList.selectRow (rowOf (saw));
    setCutoff (0.35f);
    // This overload takes the component the key came from. Ctrl+S counts when that is the list but
    // not when it is the manager itself, and Down from the list is left alone.
    EXPECT_FALSE (m.keyPressed (key (juce::KeyPress::downKey), &m.presetList));
    EXPECT_FALSE (m.keyPressed (key ('s', juce::ModifierKeys::ctrlModifier), &m));
    EXPECT_TRUE (m.keyPressed (key ('s', juce::ModifierKeys::ctrlModifier), &m.presetList));
    setCutoff (0.1f);
    ASSERT_TRUE (m.loadPresetFile (saw));
    EXPECT_NEAR (cutoff(), 0.35f, nearly);
    EXPECT_TRUE (shown.empty());
}

TEST_F (PresetManager, TheFavouritesViewDisablesFolderButtonsUntilAFavouriteIsClicked)
{
    const auto saw = makePreset ("Leads/Saw", 0.3f);
    makePreset ("Leads/Square", 0.5f);
    auto& m = makeManager();
    click (m.presetNameButton);
    m.listModel.addFavourite (saw);

    // New Folder and Delete have no folder to work on in this view, and without a picked row
    // Delete has no preset either.
    showFavourites();
    EXPECT_FALSE (m.newFolderButton.isEnabled());
    EXPECT_FALSE (m.deleteButton.isEnabled());
    ASSERT_EQ (m.listModel.getNumRows(), 1);

    // A picked favourite is a real file, so Delete comes back; New Folder still has nowhere to put
    // a folder.
    clickRow (0);
    EXPECT_EQ (m.currentPresetPath, saw.getFullPathName());
    EXPECT_TRUE (m.deleteButton.isEnabled());
    EXPECT_FALSE (m.newFolderButton.isEnabled());

    // Left drops the row selection, and Delete goes off again with it.
    m.listKeyPressed (key (juce::KeyPress::leftKey));
    EXPECT_FALSE (m.deleteButton.isEnabled());
    EXPECT_EQ (m.presetList.getNumSelectedRows(), 0);

    // Un-starring the selected favourite drops its row at once, with the
    // tree rebuilt on "Favorites".
    clickRow (0);
    // One call takes the entry out of the stored favourites and its row out of the view.
    m.listModel.toggleFavourite (0);
    EXPECT_EQ (m.listModel.getNumRows(), 0);
    ASSERT_NE (m.favouritesItem, nullptr);
    EXPECT_TRUE (m.favouritesItem->isSelected());

    // A folder again: both buttons back.
    showFolder (inRoot ("Leads"));
    EXPECT_TRUE (m.newFolderButton.isEnabled());
    EXPECT_TRUE (m.deleteButton.isEnabled());
}

// The cutoff is moved to 0.9 before the moves at the ends. Selection and path would look the same
// with or without a reload, and only the return to 0.2 or 0.4 shows that the preset was loaded
// again.
TEST_F (PresetManager, ListKeysLoadAsTheyMoveAndStopAtTheEnds)
{
    const auto a = makePreset ("Leads/A", 0.2f);
    const auto b = makePreset ("Leads/B", 0.4f);
    makeFolder ("Empty");
    auto& m = makeManager();
    click (m.presetNameButton);
    showFolder (inRoot ("Leads"));

    // Down with nothing selected: the first row.
    m.listKeyPressed (key (juce::KeyPress::downKey));
    // With no row selected Down takes the first row, so a list just shown can be entered with one
    // key.
    EXPECT_EQ (m.currentPresetPath, a.getFullPathName());
    // Up on the first row reloads it.
    setCutoff (0.9f);
    m.listKeyPressed (key (juce::KeyPress::upKey));
    EXPECT_EQ (m.selectedFile(), a);
    EXPECT_NEAR (cutoff(), 0.2f, nearly);
    // Down on the last row reloads the last.
    m.listKeyPressed (key (juce::KeyPress::downKey));
    setCutoff (0.9f);
    m.listKeyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (m.selectedFile(), b);
    EXPECT_NEAR (cutoff(), 0.4f, nearly);

    // Return closes the browser.
    EXPECT_TRUE (m.listKeyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_FALSE (m.isBrowserOpen());

    // An empty folder: Down selects and loads nothing.
    click (m.presetNameButton);
    showFolder (inRoot ("Empty"));
    setCutoff (0.9f);
    // With no rows to move to, the key leaves the selection, the parameter and the current preset
    // untouched; B stays current although its folder is no longer on show.
    m.listKeyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (m.presetList.getNumSelectedRows(), 0);
    EXPECT_NEAR (cutoff(), 0.9f, nearly);
    EXPECT_EQ (m.currentPresetPath, b.getFullPathName());
}

// The return value tells whether the tree took the key: false leaves it for someone else, as with
// a modifier held, Return on a folder without sub-folders, or Left. The order of the four rows is
// what the expected folders rest on.
TEST_F (PresetManager, TreeKeysMoveTheFolderAndRightLoadsItsFirstPreset)
{
    const auto a = makePreset ("Leads/A", 0.2f);
    makePreset ("Leads/B", 0.4f);
    makeFolder ("Pads");
    auto& m = makeManager();
    click (m.presetNameButton);
    showFolder (inRoot ("Leads"));

    // Rows: Favorites, Presets, Leads, Pads.
    EXPECT_TRUE (m.treeKeyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (m.folderShown(), inRoot ("Pads"));
    // With a modifier the keys are not the tree's.
    for (const int modifier :
         {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier})
    {
        EXPECT_FALSE (m.treeKeyPressed (key (juce::KeyPress::upKey, modifier)));
        EXPECT_EQ (m.folderShown(), inRoot ("Pads"));
    }
    // Return on a folder without sub-folders changes nothing.
    EXPECT_FALSE (m.treeKeyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_TRUE (m.treeKeyPressed (key (juce::KeyPress::upKey)));
    EXPECT_EQ (m.folderShown(), inRoot ("Leads"));
    // Home goes to the first row, which is the favourites entry and not the root folder; End goes
    // to the last folder.
    EXPECT_TRUE (m.treeKeyPressed (key (juce::KeyPress::homeKey)));
    EXPECT_TRUE (m.favouritesItem->isSelected());
    EXPECT_TRUE (m.treeKeyPressed (key (juce::KeyPress::endKey)));
    EXPECT_EQ (m.folderShown(), inRoot ("Pads"));
    // A page up from the last of the four rows ends on the first.
    EXPECT_TRUE (m.treeKeyPressed (key (juce::KeyPress::pageUpKey)));
    EXPECT_TRUE (m.favouritesItem->isSelected());

    // Right with no row selected loads the folder's first preset.
    showFolder (inRoot ("Leads"));
    // The precondition of this step: showing a folder leaves no row picked, and Right then takes
    // the first row and loads it.
    ASSERT_EQ (m.presetList.getNumSelectedRows(), 0);
    EXPECT_TRUE (m.treeKeyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (m.selectedFile(), a);
    EXPECT_EQ (m.currentPresetPath, a.getFullPathName());
    EXPECT_NEAR (cutoff(), 0.2f, nearly);
    EXPECT_FALSE (m.treeKeyPressed (key (juce::KeyPress::leftKey)));
}

//==============================================================================
// The file operations, each with its exact question or report.

TEST_F (PresetManager, SaveAsksFirstAndOverwritesOnConfirm)
{
    const auto saw = makePreset ("Saw", 0.3f);
    auto& m = makeManager();
    click (m.presetNameButton);
    // Save without a row shows the same panel as a bare notice, with infoOnly set; confirming that
    // closes it and writes nothing.
    m.presetList.deselectAllRows();

    click (m.saveButton);
    EXPECT_TRUE (m.overwritePanel.isVisible());
    EXPECT_TRUE (m.overwritePanel.infoOnly);
    EXPECT_EQ (m.overwritePanel.message, "Pick a preset to save!");
    m.overwritePanel.confirm();
    EXPECT_FALSE (m.overwritePanel.isVisible());

    m.presetList.selectRow (rowOf (saw));
    click (m.saveButton);
    EXPECT_FALSE (m.overwritePanel.infoOnly);
    EXPECT_EQ (m.overwritePanel.message, "Overwrite the preset 'Saw'?");
    // The cutoff changes while the question is on show, and 0.65 is what ends up in the file: the
    // state is taken when the user confirms, not when the panel opens.
    setCutoff (0.65f);
    m.overwritePanel.confirm();
    EXPECT_FALSE (m.isBrowserOpen());
    EXPECT_FALSE (m.overwritePanel.isVisible());
    setCutoff (0.1f);
    // Loading returns the value from disk, which proves that the confirmed save reached the file.
    ASSERT_TRUE (m.loadPresetFile (saw));
    EXPECT_NEAR (cutoff(), 0.65f, nearly);

    // "Default" may be overwritten.
    click (m.presetNameButton);
    showFolder (root);
    m.presetList.selectRow (rowOf (inRoot ("Default.TVRPreset")));
    click (m.saveButton);
    EXPECT_EQ (m.overwritePanel.message, "Overwrite the preset 'Default'?");
    m.overwritePanel.confirm();
    // Overwriting makes the preset current, so the name button changes from "Saw" to "Default".
    EXPECT_EQ (m.presetNameButton.getButtonText(), "Default");
    EXPECT_TRUE (shown.empty()) << alertMessages().joinIntoString ("\n");
}

TEST_F (PresetManager, SaveAsNamesNumbersAndRefuses)
{
    makeFolder ("Leads");
    auto& m = makeManager();
    click (m.presetNameButton);
    showFolder (inRoot ("Leads"));

    click (m.saveAsButton);
    EXPECT_TRUE (m.saveAsPanel.isVisible());
    EXPECT_EQ (m.saveAsPanel.nameEditor.getText(), "New Preset");
    // The button toggles its panel: a second click puts it away and saves nothing.
    click (m.saveAsButton);
    EXPECT_FALSE (m.saveAsPanel.isVisible());

    click (m.saveAsButton);
    // Spaces and dots alone leave no usable name. The alert comes, but the panel stays open for
    // another try and no file is made.
    m.saveAsPanel.nameEditor.setText ("  .. ");
    m.saveAsPanel.save();
    EXPECT_EQ (alertMessages(), juce::StringArray ("Save Preset / Please enter a name."));
    EXPECT_TRUE (m.saveAsPanel.isVisible());
    EXPECT_EQ (namesIn (inRoot ("Leads")), juce::StringArray());

    // The colon and the question mark are dropped and the rest is kept, so the file and the button
    // both read "Pad Warm".
    m.saveAsPanel.nameEditor.setText ("Pad: Warm?");
    m.saveAsPanel.save();
    EXPECT_TRUE (inRoot ("Leads/Pad Warm.TVRPreset").existsAsFile());
    EXPECT_FALSE (m.saveAsPanel.isVisible());
    EXPECT_FALSE (m.isBrowserOpen());
    EXPECT_EQ (m.presetNameButton.getButtonText(), "Pad Warm");
    // The stored name is the path below the presets folder, without the extension.
    EXPECT_EQ (storedName(), "Leads/Pad Warm");

    // The same name again is numbered, and the file names itself.
    m.savePreset ("Pad Warm");
    const auto second = inRoot ("Leads/Pad Warm(2).TVRPreset");
    ASSERT_TRUE (second.existsAsFile());
    juce::MemoryBlock block;
    ASSERT_TRUE (second.loadFileAsData (block));
    // A second processor is fed the file's bytes, so the name and the marker come from what was
    // written and not from the live state. The name is the numbered one, "Pad Warm(2)", so it has
    // to be settled before the state is written.
    PluginProcessor other;
    other.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (other.getExtraProperty (Consts::presetNameKey, Consts::extraTreeType).toString(), "Leads/Pad Warm(2)");
    EXPECT_EQ ((int)other.getExtraProperty (Consts::redDotStateKey, Consts::extraTreeType), 0);

    // From the favourites view, into the folder shown before them.
    click (m.presetNameButton);
    showFavourites();
    // The favourites view has no folder of its own, so the save goes to "Leads", which was on show
    // before it.
    m.savePreset ("Fav");
    EXPECT_TRUE (inRoot ("Leads/Fav.TVRPreset").existsAsFile());
}

TEST_F (PresetManager, RenameMovesPresetsAndFoldersAndRefusesWhatItMust)
{
    const auto saw = makePreset ("Leads/Saw", 0.3f);
    const auto square = makePreset ("Leads/Square", 0.5f);
    makeFolder ("Pads");
    auto& m = makeManager();
    click (m.presetNameButton);
    showFolder (inRoot ("Leads"));
    // Starred before the rename, so that the test can see the entry follow the file.
    m.listModel.addFavourite (saw);

    // The name of another preset.
    m.presetList.selectRow (rowOf (saw));
    click (m.renameButton);
    ASSERT_TRUE (m.renamePanel.isVisible());
    EXPECT_EQ (m.renamePanel.nameEditor.getText(), "Saw");
    // Refused because "Square" exists. Here the panel closes after the alert, other than with the
    // empty name of Save As, so the next try has to select the row and open it again.
    m.renamePanel.nameEditor.setText ("Square");
    m.renamePanel.save();
    EXPECT_EQ (alertMessages(), juce::StringArray ("Rename Preset / A file with that name already exists."));
    EXPECT_FALSE (m.renamePanel.isVisible());
    EXPECT_TRUE (saw.existsAsFile() && square.existsAsFile());

    // A good name: moved, still a favourite, its row selected.
    m.presetList.selectRow (rowOf (saw));
    click (m.renameButton);
    m.renamePanel.nameEditor.setText ("Saw Lead");
    m.renamePanel.save();
    const auto renamed = inRoot ("Leads/Saw Lead.TVRPreset");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (saw.exists());
    // The stored favourite is a path, so a rename has to swap the old one for the new one or the
    // star would be lost.
    EXPECT_TRUE (m.listModel.isFavourite (renamed));
    EXPECT_FALSE (m.listModel.isFavourite (saw));
    EXPECT_EQ (m.selectedFile(), renamed);

    // A folder (no row selected); a taken name is refused.
    showFolder (inRoot ("Leads"));
    // With no row selected the same button renames the folder on show, and the panel is filled
    // with that folder's name.
    click (m.renameButton);
    EXPECT_EQ (m.renamePanel.nameEditor.getText(), "Leads");
    m.renamePanel.nameEditor.setText ("Pads");
    m.renamePanel.save();
    // Index 1, because shown still holds the alert about "Square"; the count of two at the end of
    // the test includes both.
    EXPECT_EQ (alertMessages()[1], "Rename Folder / A folder with that name already exists.");
    click (m.renameButton);
    m.renamePanel.nameEditor.setText ("Solo");
    m.renamePanel.save();
    // The folder moves with its content, and the list follows it to the new path.
    EXPECT_TRUE (inRoot ("Solo/Square.TVRPreset").existsAsFile());
    EXPECT_EQ (m.folderShown(), inRoot ("Solo"));

    // The root shown with no row: Rename and Delete do nothing.
    showFolder (root);
    click (m.renameButton);
    click (m.deleteButton);
    EXPECT_FALSE (m.isAnyPanelShowing());
    EXPECT_EQ (shown.size(), 2u);
}

TEST_F (PresetManager, DefaultCannotBeRenamedOrDeleted)
{
    auto& m = makeManager();
    click (m.presetNameButton);
    showFolder (root);
    const auto defaultPreset = inRoot ("Default.TVRPreset");
    // This test makes no such file itself; the later checks that it still exists mean something
    // only if it is there now.
    ASSERT_TRUE (defaultPreset.existsAsFile());

    m.presetList.selectRow (rowOf (defaultPreset));
    click (m.renameButton);
    // The refusal has a panel of its own, apart from the rename panel, which stays hidden.
    EXPECT_TRUE (m.renameNoticePanel.isVisible());
    EXPECT_TRUE (m.renameNoticePanel.infoOnly);
    EXPECT_EQ (m.renameNoticePanel.message, "Cannot rename the Default Preset!");
    EXPECT_FALSE (m.renamePanel.isVisible());
    m.renameNoticePanel.confirm();
    EXPECT_FALSE (m.renameNoticePanel.isVisible());
    // Even typed into the panel directly, the rename refuses.
    m.renameSelected ("Other");
    EXPECT_TRUE (defaultPreset.existsAsFile());

    m.presetList.selectRow (rowOf (defaultPreset));
    click (m.deleteButton);
    // Delete uses its usual panel for the refusal. With infoOnly set, confirming only closes it,
    // and the file has to be there afterwards.
    EXPECT_TRUE (m.deletePanel.infoOnly);
    EXPECT_EQ (m.deletePanel.message, "Cannot delete the Default Preset!");
    m.deletePanel.confirm();
    EXPECT_FALSE (m.deletePanel.isVisible());
    EXPECT_TRUE (defaultPreset.existsAsFile());
}

TEST_F (PresetManager, DeleteAsksThenSendsToTheTrashWithARecord)
{
    const auto saw = makePreset ("Leads/Saw", 0.3f);
    makeFolder ("Empty");
    makeFolder ("Nested/Inner");
    auto& m = makeManager();
    click (m.presetNameButton);

    // The question gains its second part when the folder holds something. "Nested" holds only a
    // folder and "Leads" only a preset, so either kind counts.
    const struct
    {
        const char* folder;
        const char* question;
    } folders[] = {
        {"Empty", "Delete folder 'Empty'?"},
        {"Nested", "Delete folder 'Nested'? \r It is not empty"}, // sub-folders count
        {"Leads", "Delete folder 'Leads'? \r It is not empty"},
    };
    // All three questions are cancelled, so the folders are still there for the steps that follow.
    for (const auto& f : folders)
    {
        showFolder (inRoot (f.folder));
        click (m.deleteButton);
        EXPECT_FALSE (m.deletePanel.infoOnly) << f.folder;
        EXPECT_EQ (m.deletePanel.message, f.question) << f.folder;
        m.deletePanel.cancel();
        EXPECT_FALSE (m.deletePanel.isVisible());
    }

    showFolder (inRoot ("Leads"));
    m.listModel.addFavourite (saw);
    // With a row selected Delete means the preset, not the folder, and the wording changes with
    // it.
    m.presetList.selectRow (rowOf (saw));
    click (m.deleteButton);
    EXPECT_EQ (m.deletePanel.message, "Delete preset 'Saw'?");
    m.deletePanel.confirm();
    EXPECT_FALSE (m.deletePanel.isVisible());
    EXPECT_FALSE (saw.exists());
    // The star goes together with the file; otherwise the settings would keep a path that leads
    // nowhere.
    EXPECT_FALSE (m.listModel.isFavourite (saw));
    EXPECT_EQ (m.listModel.getNumRows(), 0);

    // In the freedesktop trash, with the record a file manager restores from.
    const auto trash = home().getChildFile (".local/share/Trash");
    EXPECT_TRUE (trash.getChildFile ("files/Saw.TVRPreset").existsAsFile());
    const auto record = trash.getChildFile ("info/Saw.TVRPreset.trashinfo").loadFileAsString();
    EXPECT_TRUE (record.startsWith ("[Trash Info]"));
    const auto pathLine =
        record.fromFirstOccurrenceOf ("Path=", false, false).upToFirstOccurrenceOf ("\n", false, false);
    // The trash standard stores the path percent-encoded, so it is decoded before it is compared
    // with the real one. The text between "Path=" and the end of its line is what a restore would
    // use.
    EXPECT_EQ (juce::URL::removeEscapeChars (pathLine), saw.getFullPathName()) << record;

    // A folder goes the same way, and the list shows its parent.
    showFolder (inRoot ("Nested"));
    click (m.deleteButton);
    // Not empty, but confirmed, so the folder goes with all it holds and gets one record under its
    // own name.
    m.deletePanel.confirm();
    EXPECT_FALSE (inRoot ("Nested").exists());
    EXPECT_TRUE (trash.getChildFile ("info/Nested.trashinfo").existsAsFile());
    EXPECT_EQ (m.folderShown(), root);
    EXPECT_TRUE (shown.empty());
}

TEST_F (PresetManager, DeletingAFavouriteFromTheFavouritesViewShowsTheFolderBefore)
{
    const auto saw = makePreset ("Leads/Saw", 0.3f);
    auto& m = makeManager();
    click (m.presetNameButton);
    showFolder (inRoot ("Leads"));
    m.listModel.addFavourite (saw);
    showFavourites();
    // Picking the row loads the preset too, and enables Delete, which is off in this view until
    // then.
    clickRow (0);
    click (m.deleteButton);
    m.deletePanel.confirm();
    EXPECT_FALSE (saw.exists());
    // The view is left after the delete, and the list returns to "Leads", the folder shown before
    // the favourites.
    EXPECT_FALSE (m.listModel.showFavourites);
    EXPECT_EQ (m.folderShown(), inRoot ("Leads"));
    EXPECT_TRUE (m.listModel.favourites.isEmpty());
}

TEST_F (PresetManager, NewFolderIsNumberedOfferedForRenamingAndToggles)
{
    auto& m = makeManager();
    click (m.presetNameButton);
    showFolder (root);

    click (m.newFolderButton);
    EXPECT_TRUE (inRoot ("New Folder").isDirectory());
    // The new folder is shown at once with no row selected, so the rename panel that opens with it
    // applies to the folder and not to a preset.
    EXPECT_EQ (m.folderShown(), inRoot ("New Folder"));
    EXPECT_EQ (m.presetList.getNumSelectedRows(), 0);
    ASSERT_TRUE (m.renamePanel.isVisible());
    EXPECT_EQ (m.renamePanel.nameEditor.getText(), "New Folder");

    // Again while the rename panel shows: made inside the new folder, and the
    // panel closes.
    click (m.newFolderButton);
    EXPECT_TRUE (inRoot ("New Folder/New Folder").isDirectory());
    EXPECT_FALSE (m.renamePanel.isVisible());

    showFolder (root);
    // "New Folder" is taken in the root by now, so the number 2 is added, here with a space before
    // the bracket, while a numbered preset has none.
    click (m.newFolderButton);
    EXPECT_TRUE (inRoot ("New Folder (2)").isDirectory());
    EXPECT_EQ (m.renamePanel.nameEditor.getText(), "New Folder (2)");
    m.renamePanel.nameEditor.setText ("Basses");
    // Saving the panel renames the folder just made, so the numbered name is gone from disk.
    m.renamePanel.save();
    EXPECT_TRUE (inRoot ("Basses").isDirectory());
    EXPECT_FALSE (inRoot ("New Folder (2)").exists());
}

TEST_F (PresetManager, RowsDroppedOnAFolderMoveThereAndTheListFollows)
{
    const FakeInputState input; // Shift up: the drop moves
    const auto saw = makePreset ("Leads/Saw", 0.3f);
    makeFolder ("Pads");
    auto& m = makeManager();
    click (m.presetNameButton);
    showFolder (inRoot ("Leads"));
    m.presetList.selectRow (rowOf (saw));

    // The details a drag container would pass on, built by hand: the model's own description of
    // the selected rows and the list as their source. The tree item reads the files back out of
    // it.
    const juce::DragAndDropTarget::SourceDetails details (
        m.listModel.getDragSourceDescription (m.presetList.getSelectedRows()), &m.presetList, {});
    auto* pads = MTreeViewItem::findByPath (*m.folderTree.getRootItem(), inRoot ("Pads").getFullPathName());
    ASSERT_NE (pads, nullptr);
    // Asked first, as the framework does before it offers a drop to an item.
    ASSERT_TRUE (pads->isInterestedInDragSource (details));
    pads->itemDropped (details, 0);
    // Lets messages posted by the drop run before the results are read.
    MessagePump::runFor (50);

    const auto moved = inRoot ("Pads/Saw.TVRPreset");
    EXPECT_TRUE (moved.existsAsFile());
    EXPECT_FALSE (saw.exists());
    EXPECT_EQ (m.folderShown(), inRoot ("Pads"));
    // A row index of 0 or more means that the list now holds the moved file.
    EXPECT_GE (rowOf (moved), 0);
    EXPECT_TRUE (shown.empty()) << alertMessages().joinIntoString ("\n");
}

TEST_F (PresetManager, NothingActsOnAFolderShownOutsideThePresetsFolder)
{
    const auto outside = home().getChildFile ("Elsewhere");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    // The link lies inside the presets folder but leads out of it, so looking at its path alone
    // would not tell it from a real sub-folder.
    const auto link = makeLink ("Linked", outside);
    auto& m = makeManager();
    click (m.presetNameButton);

    for (const auto& folder : {outside, link})
    {
        // A folder handed over from outside the tree is not shown ...
        showFolder (root);
        m.onFolderSelected (folder);
        EXPECT_EQ (m.folderShown(), root) << folder.getFullPathName();

        // ... and the operations refuse it even when the list holds it.
        m.listModel.scanFolder (folder);
        // Goes around the manager's own check by filling the list model directly, so the
        // operations below have to refuse by themselves.
        shown.clear();
        m.savePreset ("Escaped");
        EXPECT_EQ (alertMessages(), juce::StringArray ("Save Preset / Destination folder is invalid."));
        m.createFolder();
        click (m.renameButton);
        click (m.deleteButton);
        EXPECT_FALSE (m.isAnyPanelShowing()) << folder.getFullPathName();
        // Rename and Delete are also called without their panels, because the checks behind the
        // buttons would otherwise hide whether the operations have their own.
        m.renameSelected ("Moved");
        m.performDelete();
        // Both rounds lead to the same folder on disk, so something written or made through the
        // link would show up here too.
        EXPECT_EQ (namesIn (outside), juce::StringArray()) << folder.getFullPathName();
        EXPECT_TRUE (outside.isDirectory());
        // Neither the folder nor the link itself has been moved or deleted.
        EXPECT_TRUE (link.isSymbolicLink());
    }
    outside.deleteRecursively();
}

//==============================================================================
// Where the plain rules would leave the browser lying.

TEST_F (PresetManager, RenamingTheCurrentPresetKeepsTheRedDot)
{
    const auto saw = makePreset ("Leads/Saw", 0.3f);
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPresetFile (saw));
    // Marks the preset as modified by hand in both places, instead of waiting for the timer. This
    // has to come after the load, which clears the mark.
    processor->setExtraProperty (1, Consts::redDotStateKey, Consts::extraTreeType);
    processor->presetModified.store (true);
    m.presetJustSet = false;

    click (m.presetNameButton);
    m.presetList.selectRow (rowOf (saw));
    click (m.renameButton);
    m.renamePanel.nameEditor.setText ("Saw 2");
    m.renamePanel.save();

    // The name is updated in three places, the button, the stored state and the current path,
    // while the sound still differs from the file, so the mark has to stay.
    EXPECT_EQ (m.presetNameButton.getButtonText(), "Saw 2");
    EXPECT_EQ (storedName(), "Leads/Saw 2");
    EXPECT_EQ (m.currentPresetPath, inRoot ("Leads/Saw 2.TVRPreset").getFullPathName());
    EXPECT_TRUE (processor->presetModified.load());
    EXPECT_EQ (storedMarker(), 1);
    // Nor does the editor's next paint clear it.
    EXPECT_FALSE (m.presetJustSet);
}

TEST_F (PresetManager, AFailedSaveKeepsTheNameAndTheDot)
{
    const auto saw = makePreset ("Leads/Saw", 0.3f);
    auto& m = makeManager();

    // A file size limit stands for a full disk: every write stops short.
    const auto withFullDisk = [] (const std::function<void()>& work)
    {
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. The signal
        // is therefore ignored before the limit drops and restored after the limit is back; then
        // the write merely fails. Only the soft limit is lowered, so an ordinary user can raise it
        // again. Both settings hold for the whole process, so nothing else should write files
        // while work() runs.
        rlimit old{};
        getrlimit (RLIMIT_FSIZE, &old);
        auto limited = old;
        limited.rlim_cur = 16;
        const auto oldHandler = signal (SIGXFSZ, SIG_IGN);
        setrlimit (RLIMIT_FSIZE, &limited);
        work();
        setrlimit (RLIMIT_FSIZE, &old);
        signal (SIGXFSZ, oldHandler);
    };

    const struct
    {
        const char* name;
        std::function<void()> save;
        const char* report;
    } cases[] = {
        {"save as onto a folder of that name",
         [&]
         {
             // A folder already has the target's exact name. The save is not moved on to a
             // numbered name, and writing to that path fails.
             makeFolder ("Leads/Pad.TVRPreset");
             m.savePreset ("Pad");
         },
         "Save Preset / Couldn't write the preset file."},
        {"save as on a full disk", [&] { withFullDisk ([&] { m.savePreset ("Bass"); }); },
         "Save Preset / Couldn't write the preset file."},
        {"overwrite on a full disk",
         [&]
         {
             // Overwriting works on the selected row, so it has to be picked before the limit is
             // in force.
             m.presetList.selectRow (rowOf (saw));
             withFullDisk ([&] { m.overwritePreset(); });
         },
         "Error whilst saving / Couldn't overwrite the selected preset!"},
    };
    for (const auto& c : cases)
    {
        // Loading comes first because it sets the name and clears the modified mark. The mark and
        // the two flags are then put in a known state, so a change seen after the save comes from
        // the save.
        ASSERT_TRUE (m.loadPresetFile (saw));
        processor->setExtraProperty (1, Consts::redDotStateKey, Consts::extraTreeType);
        processor->presetModified.store (true);
        m.presetJustSet = false;
        m.panelRefreshPending = false;
        shown.clear();
        click (m.presetNameButton);
        showFolder (inRoot ("Leads"));
        const auto sawBefore = saw.loadFileAsString();

        c.save();

        // One report and nothing else: name, path, mark and open browser stay as they were, so the
        // user can try again.
        EXPECT_EQ (alertMessages(), juce::StringArray (c.report)) << c.name;
        EXPECT_EQ (m.presetNameButton.getButtonText(), "Saw") << c.name;
        EXPECT_EQ (m.currentPresetPath, saw.getFullPathName()) << c.name;
        EXPECT_EQ (storedName(), "Leads/Saw") << c.name;
        EXPECT_TRUE (processor->presetModified.load()) << c.name;
        EXPECT_EQ (storedMarker(), 1) << c.name;
        EXPECT_FALSE (m.presetJustSet) << c.name;
        EXPECT_TRUE (m.isBrowserOpen()) << c.name;
        // An overwrite that stops short must not cost the old preset, so its text has to be the
        // same as before.
        EXPECT_EQ (saw.loadFileAsString(), sawBefore) << c.name;
        // No cut-off file may be left behind under the new name.
        EXPECT_FALSE (inRoot ("Leads/Bass.TVRPreset").existsAsFile()) << c.name;
        m.setBrowserOpen (false);
    }
}

TEST_F (PresetManager, AnUnreadablePresetIsReportedAndNotMadeCurrent)
{
    const auto saw = makePreset ("Leads/Saw", 0.3f);
    const auto corrupt = makeFile ("Leads/Corrupt.TVRPreset", "not a saved state at all");
    const auto empty = makeFile ("Leads/Empty.TVRPreset", "");
    const auto huge = inRoot ("Leads/Huge.TVRPreset");
    {
        // One byte over the limit, filled with zeros; the block's own scope frees the memory as
        // soon as the file is written.
        juce::MemoryBlock big ((size_t)PresetStore::maximumPresetSize + 1, true);
        ASSERT_TRUE (huge.replaceWithData (big.getData(), big.getSize()));
    }
    auto& m = makeManager();

    for (const auto& bad : {corrupt, empty, huge})
    {
        // Each round starts from a good preset with the mark set and the cutoff at 0.9, so a bad
        // file that was applied in part would show in one of them.
        ASSERT_TRUE (m.loadPresetFile (saw));
        processor->setExtraProperty (1, Consts::redDotStateKey, Consts::extraTreeType);
        processor->presetModified.store (true);
        m.presetJustSet = false;
        setCutoff (0.9f);
        shown.clear();

        click (m.presetNameButton);
        showFolder (inRoot ("Leads"));
        clickRow (rowOf (bad));

        const auto name = bad.getFileNameWithoutExtension();
        ASSERT_EQ (shown.size(), 1u) << name;
        EXPECT_EQ (shown[0].title, "Load Preset");
        // Only the start of the message is fixed; what follows it may vary with the kind of file.
        EXPECT_TRUE (shown[0].message.startsWith ("Couldn't load the preset '" + name + "'.")) << shown[0].message;
        EXPECT_EQ (m.presetNameButton.getButtonText(), "Saw") << name;
        EXPECT_EQ (storedName(), "Leads/Saw") << name;
        EXPECT_TRUE (processor->presetModified.load()) << name;
        EXPECT_FALSE (m.presetJustSet) << name;
        // The cutoff is still 0.9, so neither the bad file nor a reload of "Saw" touched the
        // parameters.
        EXPECT_NEAR (cutoff(), 0.9f, nearly) << name;
        m.setBrowserOpen (false);
    }
}

TEST_F (PresetManager, AStateWithoutANameShowsAnEmptyButtonAndStepsInTheRoot)
{
    makePreset ("A", 0.2f);
    // A ValueTree is a handle to shared data, so removing children from this copy changes the
    // processor's own state.
    auto state = processor->getValueTreeState().state;
    // Counts down because removeChild() shifts the later children; going upwards would skip the
    // one after each removal.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (Consts::extraTreeType) &&
            state.getChild (i)["id"].toString() == Consts::presetNameKey)
            state.removeChild (i, nullptr);
    ASSERT_EQ (storedName(), "INVALID");

    auto& m = makeManager();
    // The "INVALID" that stands for a missing name must not reach the button.
    EXPECT_EQ (m.presetNameButton.getButtonText(), "");
    EXPECT_EQ (m.currentPresetPath, "");

    // The first row of the root: "Default".
    click (m.previousButton);
    EXPECT_EQ (m.presetNameButton.getButtonText(), "");
    // With no current preset, stepping starts before the first row of the root. Back finds
    // nothing, and forward loads "Default", which is listed ahead of "A" although A sorts first.
    click (m.nextButton);
    EXPECT_EQ (m.presetNameButton.getButtonText(), "Default");
    EXPECT_EQ (storedName(), "Default");
}

// The main panel as far as the manager sees it: the background, with the
// manager at its canvas rectangle (516, 28, 1033, 654) of 2066 x 1308.
struct MainPanelStandIn : juce::Component
{
    // Holds the manager by reference and only adds it as a child, so the fixture's manager has to
    // outlive the panel, and the panel's end leaves it intact.
    explicit MainPanelStandIn (MPresetManager& m) : manager (m)
    {
        background =
            juce::ImageCache::getFromMemory (BinaryData::_TVR_background_png, BinaryData::_TVR_background_pngSize);
        addAndMakeVisible (manager);
    }

    void paint (juce::Graphics& g) override
    {
        // Black goes first, so the panel has an opaque ground even when the image could not be
        // read.
        g.fillAll (juce::Colours::black);
        if (background.isValid())
            g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    void resized() override
    {
        // The scale is relative to the full canvas. At 1033 x 654 it is 0.5, which puts the
        // manager at (258, 14) with a size of 516 x 327; at 2066 x 1308 it is 1 and the canvas
        // numbers apply as they are.
        const float sx = 0.5f * (float)getWidth() / 1033.0f, sy = 0.5f * (float)getHeight() / 654.0f;
        manager.setBounds ((int)(516 * sx), (int)(28 * sy), (int)(1033 * sx), (int)(654 * sy));
    }

    MPresetManager& manager;
    juce::Image background;
};

TEST_F (PresetManager, RendersClosedAndOpenOverTheMainPanel)
{
    makePreset ("Leads/Saw", 0.3f);
    makePreset ("Leads/Square", 0.3f);
    makeFolder ("Pads/Warm");
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPresetFile (inRoot ("Leads/Saw.TVRPreset")));
    m.listModel.addFavourite (inRoot ("Leads/Square.TVRPreset"));
    // Raises only the live flag, and only after the load, which would have cleared it; the dot is
    // expected in all the pictures below.
    processor->presetModified.store (true);
    MainPanelStandIn panel (m);

    const auto dotCentre = [&m]
    {
        // The dot's radius is half of the row height over 2.5, cut to whole pixels: a row of 22
        // gives 4. It sits in the button's top left corner, so the radius is also the distance to
        // its centre.
        const int r = (int)((float)m.nameRowHeight() / 2.5f / 2.0f);
        return m.presetNameButton.getPosition() + juce::Point<int> (r, r);
    };

    // The manager alone at 1000 x 300, then in editors of the design size
    // and of twice it.
    const struct
    {
        int width, height;
        bool inPanel;
    } sizes[] = {{1000, 300, false}, {1033, 654, true}, {2066, 1308, true}};
    for (const auto& size : sizes)
    {
        const auto label = juce::String (size.width) + "x" + juce::String (size.height);
        juce::Component& subject = size.inPanel ? static_cast<juce::Component&> (panel) : m;
        // The picture of the manager alone starts at its own corner, and inside the panel the
        // manager's position is added. It is a lambda because that position changes with the size
        // of the panel.
        const auto offset = [&] { return size.inPanel ? m.getPosition() : juce::Point<int>(); };

        // The round before leaves the browser open, and a picture of the closed state has to come
        // first.
        if (m.isBrowserOpen())
            m.setBrowserOpen (false);
        const auto closed = ComponentImage::render (subject, size.width, size.height);
        // Pictures are written before the checks on them, so a failed check leaves something to
        // look at.
        ComponentImage::writePng (closed, TestOutput::fileForCurrentTest ("closed-" + label, ".png"));
        if (!size.inPanel)
        {
            // Closed, nothing is drawn below the name row: the main panel shows.
            EXPECT_EQ (closed.getPixelAt (size.width / 2, size.height / 2).getAlpha(), 0) << label;
        }
        EXPECT_TRUE (ComponentImage::pixelIs (closed, dotCentre() + offset(), juce::Colour (0xffff0000), 40)) << label;

        click (m.presetNameButton);
        const auto open = ComponentImage::render (subject, size.width, size.height);
        ComponentImage::writePng (open, TestOutput::fileForCurrentTest ("open-" + label, ".png"));
        // The list's dark background, and the dot still on top.
        const auto listPixel =
            open.getPixelAt (m.getX() + m.getWidth() * 3 / 4, m.getY() + m.getHeight() - m.nameRowHeight() - 4);
        // The point is three quarters across, in the list's half, and 4 pixels above the bottom
        // buttons, whose row is as high as the name row: (750, 274) at 1000 x 300. It has to be
        // almost opaque and dark, or the main panel would shine through.
        EXPECT_GT (listPixel.getAlpha(), 0xe0) << label;
        EXPECT_LT (listPixel.getBrightness(), 0.4f) << label;
        EXPECT_TRUE (ComponentImage::pixelIs (open, dotCentre() + offset(), juce::Colour (0xffff0000), 40)) << label;

        // A question in the middle, over tree and list.
        m.presetList.selectRow (rowOf (inRoot ("Leads/Saw.TVRPreset")));
        click (m.deleteButton);
        ASSERT_TRUE (m.deletePanel.isVisible()) << label;
        const auto asking = ComponentImage::render (subject, size.width, size.height);
        ComponentImage::writePng (asking, TestOutput::fileForCurrentTest ("asking-" + label, ".png"));
        const auto middle = m.deletePanel.getBounds().getCentre() + offset();
        // A third of the panel's height below its middle is still inside it: 40 of the 60 pixels
        // to its edge when the panel is 120 high.
        EXPECT_LT (asking.getPixelAt (middle.x, middle.y + m.deletePanel.getHeight() / 3).getBrightness(), 0.4f)
            << label;
        m.deletePanel.cancel();
        click (m.saveAsButton);
        ComponentImage::writePng (ComponentImage::render (subject, size.width, size.height),
                                  TestOutput::fileForCurrentTest ("saveas-" + label, ".png"));
        // The second click closes the panel again, so it is not in the pictures of the next size.
        click (m.saveAsButton);
    }
}
} // namespace
