/*
 * Builds the editor's popup menu afresh for each showing, shows it without blocking and carries
 * out the chosen item. show() hands the framework a callback, which later reaches
 * handleMenuResult() if this object and the editor still exist. From there an item opens a guide,
 * page or folder, writes an oversampling setting, saves the editor's size or calls the about hook.
 * The item ids tie these steps together: they mark the menu entries, select the case to run and
 * give the index into the guide paths, which the constructor fills.
 */
#include "gui/editor/MainMenu.h"

#include "platform/FileOpener.h"
#include "platform/SpecialFolders.h"
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"

namespace
{
// Ends in a slash because folder, prefix and suffix are joined as plain text into one path
// relative to the common documents folder.
const juce::String guideFolder = "Orvane Labs/TAVRO/User Guides/";
const juce::String guidePrefix = "TAVRO User Guide-";
// In the order of the path table: the dark editions, then the print ones.
const std::array<const char*, MainMenu::numGuides> guideSuffixes{"EN_D.pdf", "DE_D.pdf", "JA_D.pdf",
                                                                 "EN.pdf",   "DE.pdf",   "JA.pdf"};

// Size of the warning's text area, in pixels.
constexpr int warningWidth = 300;
constexpr int warningHeight = 200;
const juce::Colour warningBackground{0xff555555};
const juce::Colour warningText{0xfff5f5f5};

// Closing only hides it; its owner deletes it.
class WarningWindow final : public juce::DialogWindow
{
public:
    using juce::DialogWindow::DialogWindow;
    void closeButtonPressed() override { setVisible (false); }
};
} // namespace

juce::PopupMenu createDarkPrintMenu (int darkId, int printId)
{
    juce::PopupMenu menu;
    menu.addItem (darkId, "Dark");
    menu.addItem (printId, "Print");
    return menu;
}

MainMenu::MainMenu (PluginProcessor& p, juce::Component& e, PopupMenuLookAndFeel& laf)
    : processor (p), editor (&e), lookAndFeel (laf)
{
    buildUserGuidePaths();
}

MainMenu::~MainMenu()
{
    // Cleared before the dismissal below, so that a menu callback arriving during or after
    // destruction finds a null reference and leaves this object alone.
    masterReference.clear();
    // The framework keeps a menu open after its target has gone; only one
    // menu can be open at a time, so an open one is ours.
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
}

void MainMenu::buildUserGuidePaths()
{
    const auto documents = platform::commonDocumentsFolder();
    for (size_t i = 0; i < guideSuffixes.size(); ++i)
        userGuidePaths[i] = documents.getChildFile (guideFolder + guidePrefix + guideSuffixes[i]).getFullPathName();
}

juce::String MainMenu::guidePathFor (int itemId) const
{
    // The three dark ids are consecutive and in table order: guideDeDarkId is 7, and 7 - 6 gives
    // index 1, the DE_D file. Renumbering the ids or reordering the suffixes would open the wrong
    // guide.
    if (itemId >= guideEnDarkId && itemId <= guideJaDarkId)
        return userGuidePaths[(size_t)(itemId - guideEnDarkId)];
    // The print guides follow the three dark ones, hence the added 3: guideDePrintId is 4, and 4 -
    // 3 + 3 gives index 4, the DE file.
    if (itemId >= guideEnPrintId && itemId <= guideJaPrintId)
        return userGuidePaths[(size_t)(itemId - guideEnPrintId + 3)];
    return {};
}

juce::PopupMenu MainMenu::build()
{
    // Set at each build, so the font follows a resized editor: a height of 600 pixels gives 30. If
    // the editor has gone, the last height stays.
    if (editor != nullptr)
        lookAndFeel.menuFontHeight = fontHeightPerEditorHeight * (float)editor->getHeight();

    juce::PopupMenu manuals;
    manuals.setLookAndFeel (&lookAndFeel);
    manuals.addItem (quickGuideId, "Quick Guides");
    manuals.addSubMenu ("EN", createDarkPrintMenu (guideEnDarkId, guideEnPrintId));
    manuals.addSubMenu ("DE", createDarkPrintMenu (guideDeDarkId, guideDePrintId));
    manuals.addSubMenu ("JA", createDarkPrintMenu (guideJaDarkId, guideJaPrintId));

    // Rounded to a whole number so that the ticks can be compared exactly. A factor other than 2
    // or 4 leaves both items unticked.
    const int factor = juce::roundToInt (GlobalSettings::globalOsFactor().load());
    juce::PopupMenu quality;
    quality.setLookAndFeel (&lookAndFeel);
    quality.addItem (osX2Id, "x2", true, factor == 2);
    quality.addItem (osX4Id, "x4", true, factor == 4);

    const int force = GlobalSettings::globalForceOsMode().load();
    juce::PopupMenu forceOs;
    forceOs.setLookAndFeel (&lookAndFeel);
    forceOs.addItem (forcePresetId, "Preset", true, force == 0);
    forceOs.addItem (forceOnId, "OS always ON", true, force == 1);
    forceOs.addItem (forceOffId, "OS always OFF", true, force == 2);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (aboutId, "About");
    menu.addSubMenu ("Manuals", manuals);
    menu.addItem (setDefaultSizeId, "Set Default Size");
    menu.addItem (openPresetFolderId, "Open Preset Folder");
    menu.addSubMenu ("OS Quality", quality);
    menu.addSubMenu ("Force OS", forceOs);
    return menu;
}

void MainMenu::show()
{
    if (editor == nullptr)
        return;
    // The call below returns while the menu is still open, so this flag is what tells the
    // destructor that there is a menu to dismiss.
    menuShowing = true;
    // With the deletion check a choice made after the editor went reads as 0.
    build().showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (*editor), makeResultCallback());
}

std::function<void (int)> MainMenu::makeResultCallback()
{
    // A host may close the editor while the menu is open: hold nothing that
    // could then dangle.
    return [self = juce::WeakReference<MainMenu> (this), window = editor] (int itemId)
    {
        if (self == nullptr)
            return;
        // Cleared for a dismissal as well as a choice, and even when the editor has gone;
        // otherwise the destructor could later close a menu that is not ours.
        self->menuShowing = false;
        if (window != nullptr)
            self->handleMenuResult (itemId);
    };
}

void MainMenu::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case aboutId:
            // Calling an empty std::function throws, so a hook that was not set has to be tested
            // first.
            if (showAbout)
                showAbout();
            break;
        case guideEnPrintId:
        case guideDePrintId:
        case guideJaPrintId:
        case guideEnDarkId:
        case guideDeDarkId:
        case guideJaDarkId:
            openGuideFile (guidePathFor (itemId));
            break;
        case quickGuideId:
            platform::openWebPage (quickGuideAddress);
            break;
        case setDefaultSizeId:
            setDefaultSize();
            break;
        case openPresetFolderId:
            openPresetFolder();
            break;
        case osX2Id:
            chooseOsFactor (2.0f);
            break;
        case osX4Id:
            chooseOsFactor (4.0f);
            break;
        case forcePresetId:
            chooseForceOsMode (0);
            break;
        case forceOnId:
            chooseForceOsMode (1);
            break;
        case forceOffId:
            chooseForceOsMode (2);
            break;
        default:
            break;
    }
}

void MainMenu::openGuideFile (const juce::String& path)
{
    // A path that is not absolute becomes an empty File, which does not exist, and so ends in the
    // warning.
    const juce::File guide = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (guide.existsAsFile())
        platform::openInDefaultProgram (guide);
    else
        showFileMissingWarning();
}

void MainMenu::showFileMissingWarning()
{
    auto label = std::make_unique<juce::Label> (juce::String(), "File does not exist!");
    label->setSize (warningWidth, warningHeight);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, warningText);

    // Escape and the close button hide it; it is deleted with this object or
    // by the next warning.
    warning = std::make_unique<WarningWindow> ("WARNING", warningBackground, true, true);
    warning->setUsingNativeTitleBar (true);
    // The window takes ownership of the label and fits itself to the label's size, which is why
    // that size is set beforehand.
    warning->setContentOwned (label.release(), true);
    warning->setResizable (true, false);
    // Centres the window at the size it has just taken from its content.
    warning->centreWithSize (warning->getWidth(), warning->getHeight());
    warning->setVisible (true);
}

void MainMenu::chooseOsFactor (float factor)
{
    GlobalSettings::writeOsFactorSetting (factor);
}

void MainMenu::chooseForceOsMode (int mode)
{
    // Written before the hook runs, so that a refresh reading the setting finds the new mode.
    GlobalSettings::writeForceOsModeSetting (mode);
    if (updateOversamplingButton)
        updateOversamplingButton();
}

void MainMenu::setDefaultSize()
{
    if (editor == nullptr)
        return;
    // Takes the size the editor has at this moment, in pixels.
    processor.saveDefaultEditorSize ((float)editor->getWidth(), (float)editor->getHeight());
    if (saveSizeToState)
        saveSizeToState();
}

void MainMenu::openPresetFolder()
{
    // Never created here: a missing folder opens nothing.
    const auto root = processor.getPresetFolder().getRoot();
    // A plain file at that path opens nothing either.
    if (root.isDirectory())
        platform::openInDefaultProgram (root);
}
