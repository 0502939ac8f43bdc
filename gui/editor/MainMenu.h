#pragma once

#include "gui/widgets/PopupMenuLookAndFeel.h"

#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class PluginProcessor;

// The gear button's menu: the about box, the user guides and the quick
// guide, "Set Default Size", "Open Preset Folder" and the two oversampling
// choices, which are process-wide and go to the global settings file at once.
//
// How the editor hosts it:
//   - a member declared after the editor's PopupMenuLookAndFeel, built with
//     the processor, the editor itself (for its size and as the component the
//     menu belongs to) and that look-and-feel; the guide paths are made here;
//   - after construction it sets showAbout (PluginEditor::showAbout), and,
//     once the main panel exists, saveSizeToState and updateOversamplingButton
//     (PluginGUI's functions of those names); an unset hook is skipped;
//   - the editor's buttonClicked calls show() for the menu button only.
// The menu's callback holds only weak references: when the editor (and with
// it this object) is gone before the user chooses, the choice does nothing.
//
// Message thread only.
class MainMenu
{
public:
    // Item ids; the guides' ids are also their places in the path table.
    enum ItemId : int
    {
        aboutId = 1,
        guideEnPrintId = 3,
        guideDePrintId = 4,
        guideJaPrintId = 5,
        guideEnDarkId = 6,
        guideDeDarkId = 7,
        guideJaDarkId = 8,
        quickGuideId = 9,
        setDefaultSizeId = 10,
        openPresetFolderId = 11,
        osX2Id = 12,
        osX4Id = 13,
        forcePresetId = 14,
        forceOnId = 15,
        forceOffId = 16,
    };

    static constexpr int numGuides = 6;
    // The menu font as a share of the editor's height.
    static constexpr float fontHeightPerEditorHeight = 0.05f;
    // The maker's quick-guide page: a constant of the program's own.
    static constexpr const char quickGuideAddress[] = "https://www.orvanelabs.com/tavro_quick_guide/";

    MainMenu (PluginProcessor& processor, juce::Component& editor, PopupMenuLookAndFeel& lookAndFeel);
    // Takes a menu that is still open down with it.
    ~MainMenu();

    // Hooks into the editor and the main panel (see above).
    std::function<void()> showAbout;
    std::function<void()> saveSizeToState;
    std::function<void()> updateOversamplingButton;

    // Guide i is <common documents>/Orvane Labs/TAVRO/User Guides/TAVRO User
    // Guide-<suffix>, in the order EN, DE, JA dark, then EN, DE, JA print.
    void buildUserGuidePaths();
    const std::array<juce::String, numGuides>& getUserGuidePaths() const { return userGuidePaths; }
    // The path an item id opens, empty for any other id.
    juce::String guidePathFor (int itemId) const;

    // Sets the menu font from the editor's height and builds the menu with
    // the ticks of this moment.
    juce::PopupMenu build();
    // build(), then shows the menu at the mouse position without waiting;
    // the choice arrives later through makeResultCallback.
    void show();
    // The callback show() hands to the framework: handleMenuResult on this
    // object, or nothing once this object or the editor has gone.
    std::function<void (int)> makeResultCallback();

    // Carries out a chosen item; 0 (dismissed) and unknown ids do nothing.
    void handleMenuResult (int itemId);

    // Opens an existing guide file in the desktop's program for it; anything
    // else (missing, a folder) shows the warning instead.
    void openGuideFile (const juce::String& path);

    // The "WARNING" dialog with "File does not exist!", not modal, so the
    // editor stays usable; returns at once. It belongs to this object and
    // goes with the editor (a window left behind by an unloaded plug-in would
    // run code that is gone); a newer warning replaces an older one.
    void showFileMissingWarning();
    juce::DialogWindow* getFileMissingWarning() const { return warning.get(); }

private:
    void chooseOsFactor (float factor);
    void chooseForceOsMode (int mode);
    void setDefaultSize();
    void openPresetFolder();

    PluginProcessor& processor;
    juce::Component::SafePointer<juce::Component> editor;
    PopupMenuLookAndFeel& lookAndFeel;
    std::array<juce::String, numGuides> userGuidePaths;
    bool menuShowing = false; // from show() until the choice arrives
    std::unique_ptr<juce::DialogWindow> warning;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainMenu)
};

// A language's sub-menu: "Dark" and "Print", enabled and unticked.
juce::PopupMenu createDarkPrintMenu (int darkId, int printId);
