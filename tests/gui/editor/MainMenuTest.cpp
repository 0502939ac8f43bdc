/*
 * Tests the main menu mostly without opening it: the built menu is flattened to lines of text, or
 * an item id goes straight to handleMenuResult. The effect is then read back from the global
 * atomics, the settings file, the preset file, the recorded opener command lines or counters
 * behind the menu's callbacks. The oversampling settings and their file outlive a single test, so
 * the fixture saves, clears and restores them around each one. A derived fixture needs an X
 * display and covers the warning dialog and an editor that closes under its open menu.
 */
#include "gui/editor/MainMenu.h"

#include "PanelTestSupport.h"
#include "platform/FileOpener.h"
#include "platform/SpecialFolders.h"
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"
#include "processor/StateCodec.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/MessagePump.h"
#include "tools/XlibSession.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// One line per menu entry: its position, text, id (0 for a sub-menu), and
// marks for a tick, a sub-menu, a disabled item, a separator or an icon.
void describe (const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& into)
{
    int position = 0;
    // The iterator stays on one level, so the recursion below does the nesting, and the prefix
    // carries the path. Positions count from 1 on each level: "2.3.1" is the first entry of the
    // third entry of the second main item.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const auto at = prefix + juce::String (++position);
        // Every mark goes into the line, so an unexpected tick, separator or icon makes the text
        // differ from the expected table.
        juce::String line = at + " " + item.text + " " + juce::String (item.itemID);
        if (item.isTicked)
            line << " ticked";
        if (item.subMenu != nullptr)
            line << " sub";
        if (!item.isEnabled)
            line << " disabled";
        if (item.isSeparator)
            line << " separator";
        if (item.image != nullptr)
            line << " icon";
        into.add (line);
        if (item.subMenu != nullptr)
            describe (*item.subMenu, at + ".", into);
    }
}

juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    describe (menu, {}, lines);
    return lines;
}

// What the global settings file holds for a key, read afresh.
juce::var storedSetting (const char* key)
{
    // A new PropertiesFile loads what is on disk, so a value that is set but not yet saved does
    // not show up here. A missing key gives a void var, which tests can tell from a stored 0.
    juce::PropertiesFile file (GlobalSettings::globalSettingsFile(), GlobalSettings::makeGlobalSettingsOptions());
    return file.containsKey (key) ? juce::var (file.getValue (key)) : juce::var();
}

// The EXTRA value stored under key in a preset file.
juce::String presetExtra (const juce::File& preset, const juce::String& key)
{
    // Each step that fails returns its own word. Read as a number each of them gives 0, so a size
    // check on it fails.
    juce::MemoryBlock block;
    if (!StateCodec::readFile (preset, block))
        return "unreadable";
    auto xml = StateCodec::decode (block.getData(), block.getSize());
    if (xml == nullptr)
        return "undecodable";
    // Only direct children of the root are searched, and the first with a matching id wins.
    for (auto* child : xml->getChildWithTagNameIterator ("EXTRA"))
        if (child->getStringAttribute ("id") == key)
            return child->getStringAttribute ("value");
    return "missing";
}

class MainMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedFactor = GlobalSettings::globalOsFactor().load();
        savedMode = GlobalSettings::globalForceOsMode().load();
        // Tests that expect no settings file, or a single key in it, rely on starting without one.
        GlobalSettings::globalSettingsFile().deleteFile();
        editor.setSize (1033, 654);
        menu = std::make_unique<MainMenu> (processor, editor, lookAndFeel);
        // The callbacks only count, so a test can tell both that one was called and that the
        // others were not.
        menu->showAbout = [this] { ++aboutCalls; };
        menu->saveSizeToState = [this] { ++sizeToStateCalls; };
        menu->updateOversamplingButton = [this] { ++oversamplingButtonCalls; };
    }

    void TearDown() override
    {
        // The menu goes before the settings are restored and the file is deleted, so whatever it
        // does on its way out cannot undo that.
        menu.reset();
        GlobalSettings::globalOsFactor().store (savedFactor);
        GlobalSettings::globalForceOsMode().store (savedMode);
        GlobalSettings::globalSettingsFile().deleteFile();
    }

    void setGlobals (float factor, int mode)
    {
        GlobalSettings::globalOsFactor().store (factor);
        GlobalSettings::globalForceOsMode().store (mode);
    }

    juce::File guideFolder() const
    {
        return platform::commonDocumentsFolder().getChildFile ("Orvane Labs/TAVRO/User Guides");
    }

    // GoogleTest runs TearDown even when SetUp skips. If the window fixture skips before the base
    // SetUp has run, these starting values are what TearDown stores.
    float savedFactor = 2.0f;
    int savedMode = 0;
    PluginProcessor processor;
    juce::Component editor;
    PopupMenuLookAndFeel lookAndFeel;
    // Declared after the processor, editor and look-and-feel it is built from, so it is also
    // destroyed before them.
    std::unique_ptr<MainMenu> menu;
    int aboutCalls = 0, sizeToStateCalls = 0, oversamplingButtonCalls = 0;
};
} // namespace

TEST_F (MainMenuTest, ItemsIdsAndTicksFollowTheGlobalsAtBuildTime)
{
    // The whole menu; {2} and {4} are the ticks of the two oversampling sub-menus.
    const auto table = [] (const char* x2, const char* x4, const char* preset, const char* on, const char* off)
    {
        // A line reads position, text, id, marks. Sub-menu parents have id 0, and the ids do not
        // follow the order on screen: Dark 6 stands above Print 3.
        return juce::StringArray{
            "1 About 1",
            "2 Manuals 0 sub",
            "2.1 Quick Guides 9",
            "2.2 EN 0 sub",
            "2.2.1 Dark 6",
            "2.2.2 Print 3",
            "2.3 DE 0 sub",
            "2.3.1 Dark 7",
            "2.3.2 Print 4",
            "2.4 JA 0 sub",
            "2.4.1 Dark 8",
            "2.4.2 Print 5",
            "3 Set Default Size 10",
            "4 Open Preset Folder 11",
            "5 OS Quality 0 sub",
            juce::String ("5.1 x2 12") + x2,
            juce::String ("5.2 x4 13") + x4,
            "6 Force OS 0 sub",
            juce::String ("6.1 Preset 14") + preset,
            juce::String ("6.2 OS always ON 15") + on,
            juce::String ("6.3 OS always OFF 16") + off,
        };
    };
    const char* t = " ticked";
    struct Case
    {
        float factor;
        int mode;
        juce::StringArray expected;
    };
    // Each row gives the factor, the mode and the lines expected. With 4.0 and 2, for example,
    // "x4" and "OS always OFF" are ticked and nothing else is.
    const Case cases[] = {
        {2.0f, 0, table (t, "", t, "", "")},
        {4.0f, 2, table ("", t, "", "", t)},
        {4.0f, 1, table ("", t, "", t, "")},
        // The factor is rounded to the nearest integer before the comparison.
        {2.4f, 1, table (t, "", "", t, "")},
        // Values no item stands for tick nothing.
        {3.0f, 7, table ("", "", "", "", "")},
    };
    for (const auto& c : cases)
    {
        // The same menu object builds every row, so a tick kept from an earlier build would show
        // up as a difference.
        setGlobals (c.factor, c.mode);
        EXPECT_EQ (describe (menu->build()).joinIntoString ("\n"), c.expected.joinIntoString ("\n"))
            << "factor " << c.factor << ", mode " << c.mode;
    }
}

TEST_F (MainMenuTest, MenuFontFollowsTheEditorHeight)
{
    // The font is a twentieth of the editor's height: 654 / 20 = 32.7, 1308 / 20 = 65.4 and 760 /
    // 20 = 38.
    const std::pair<int, float> cases[] = {{654, 32.7f}, {1308, 65.4f}, {760, 38.0f}};
    for (const auto& [height, font] : cases)
    {
        // The width keeps the 1033 to 654 shape in whole numbers; a height of 760 gives 1200.
        editor.setSize (height * 1033 / 654, height);
        // Called for its side effect: building the menu is what sets the font height, so the
        // returned menu is dropped.
        menu->build();
        EXPECT_FLOAT_EQ (lookAndFeel.menuFontHeight, font) << height;
    }
}

TEST_F (MainMenuTest, OversamplingChoicesAreOnDiskWhenTheActionEnds)
{
    struct Case
    {
        int id;
        float factor; // expected atomic and "os_factor", 0 when untouched
        int mode;     // expected atomic and "force_os_mode", -1 when untouched
        juce::String tickedItem;
    };
    const Case cases[] = {
        {MainMenu::osX4Id, 4.0f, -1, "5.2 x4 13 ticked"},
        {MainMenu::osX2Id, 2.0f, -1, "5.1 x2 12 ticked"},
        {MainMenu::forceOnId, 0.0f, 1, "6.2 OS always ON 15 ticked"},
        {MainMenu::forceOffId, 0.0f, 2, "6.3 OS always OFF 16 ticked"},
        {MainMenu::forcePresetId, 0.0f, 0, "6.1 Preset 14 ticked"},
    };
    // The starting values always differ from the expected one, so a handler that does nothing
    // fails. The x4 row starts at factor 2 and mode 1, the "always ON" row at factor 4 and mode 2.
    for (const auto& c : cases)
    {
        // Start from the other values, with no file.
        setGlobals (c.factor == 4.0f ? 2.0f : 4.0f, c.mode == 1 ? 2 : 1);
        GlobalSettings::globalSettingsFile().deleteFile();
        oversamplingButtonCalls = 0;

        // No messages are pumped between this call and the reads below, so a save left to a timer
        // would come too late.
        menu->handleMenuResult (c.id);

        // The factor picks the branch because 0 is never a factor here, while mode 0 is a real
        // choice, that of the Preset item.
        if (c.factor > 0.0f)
        {
            EXPECT_EQ (GlobalSettings::globalOsFactor().load(), c.factor) << c.id;
            EXPECT_EQ ((double)storedSetting (GlobalSettings::osFactorKey), (double)c.factor) << c.id;
            // A factor choice writes its own key only; the other key stays absent from the fresh
            // file.
            EXPECT_TRUE (storedSetting (GlobalSettings::forceOsModeKey).isVoid()) << c.id;
            EXPECT_EQ (oversamplingButtonCalls, 0) << c.id;
        }
        else
        {
            EXPECT_EQ (GlobalSettings::globalForceOsMode().load(), c.mode) << c.id;
            EXPECT_EQ ((int)storedSetting (GlobalSettings::forceOsModeKey), c.mode) << c.id;
            EXPECT_TRUE (storedSetting (GlobalSettings::osFactorKey).isVoid()) << c.id;
            // The main panel's oversampling button follows at once.
            EXPECT_EQ (oversamplingButtonCalls, 1) << c.id;
        }
        // The next menu shows the choice.
        EXPECT_TRUE (describe (menu->build()).contains (c.tickedItem)) << c.id;
    }
}

TEST_F (MainMenuTest, DismissingOrAnUnknownIdChangesNothing)
{
    setGlobals (4.0f, 1);
    platform::FileOpenerRecorder opener;
    // JUCE reports 0 when a menu is dismissed. Id 2 is a gap in the ids the menu uses, 17 is one
    // past the last, and -1 and 1000 lie outside their range.
    for (int id : {0, 2, 17, -1, 1000})
        menu->handleMenuResult (id);
    EXPECT_EQ (GlobalSettings::globalOsFactor().load(), 4.0f);
    EXPECT_EQ (GlobalSettings::globalForceOsMode().load(), 1);
    EXPECT_FALSE (GlobalSettings::globalSettingsFile().exists());
    EXPECT_EQ (aboutCalls + sizeToStateCalls + oversamplingButtonCalls, 0);
    EXPECT_TRUE (opener.getCommandLines().isEmpty());
}

TEST_F (MainMenuTest, AboutItemOpensTheAboutBox)
{
    menu->handleMenuResult (MainMenu::aboutId);
    EXPECT_EQ (aboutCalls, 1);
}

TEST_F (MainMenuTest, EachGuideItemOpensItsOwnFileThroughTheOpener)
{
    const std::pair<int, const char*> cases[] = {
        {MainMenu::guideEnPrintId, "EN.pdf"},  {MainMenu::guideDePrintId, "DE.pdf"},
        {MainMenu::guideJaPrintId, "JA.pdf"},  {MainMenu::guideEnDarkId, "EN_D.pdf"},
        {MainMenu::guideDeDarkId, "DE_D.pdf"}, {MainMenu::guideJaDarkId, "JA_D.pdf"},
    };
    ASSERT_TRUE (guideFolder().createDirectory());
    for (const auto& [id, suffix] : cases)
    {
        // The file has to exist before the item is chosen, since a missing guide leads to the
        // warning dialog instead of the opener.
        const auto guide = guideFolder().getChildFile (juce::String ("TAVRO User Guide-") + suffix);
        ASSERT_TRUE (guide.replaceWithText ("%PDF-1.4\n"));
        EXPECT_EQ (menu->guidePathFor (id), guide.getFullPathName()) << id;

        // A new recorder for each guide, so the count of one belongs to this item alone.
        platform::FileOpenerRecorder opener;
        menu->handleMenuResult (id);
        // A fatal check, because the next line takes a reference to the first entry and there must
        // be one.
        ASSERT_EQ (opener.getCommandLines().size(), 1) << id;
        const auto& line = opener.getCommandLines().getReference (0);
        // Only the program and the last argument are compared, so options between them are left
        // open.
        EXPECT_EQ (line[0], "xdg-open");
        EXPECT_EQ (line[line.size() - 1], guide.getFullPathName()) << id;
    }
    // The six paths are all different files in the one folder.
    juce::StringArray paths;
    // Repeated paths are dropped here, so the count reaches numGuides only if all of them differ.
    for (const auto& p : menu->getUserGuidePaths())
        paths.addIfNotAlreadyThere (p);
    EXPECT_EQ (paths.size(), MainMenu::numGuides);
    // The files would outlast this test, and the missing-guide test needs the English guide to be
    // absent.
    guideFolder().deleteRecursively();
}

TEST_F (MainMenuTest, QuickGuideOpensTheMakersPageOverHttps)
{
    platform::FileOpenerRecorder opener;
    menu->handleMenuResult (MainMenu::quickGuideId);
    ASSERT_EQ (opener.getCommandLines().size(), 1);
    const auto address = opener.getCommandLines().getReference (0).strings.getLast();
    EXPECT_TRUE (address.startsWith ("https://")) << address;
    EXPECT_TRUE (address.endsWith ("/tavro_quick_guide/")) << address;
}

TEST_F (MainMenuTest, OpenPresetFolderOpensAnExistingRootOnly)
{
    const auto root = processor.getPresetFolder().getRoot();
    {
        ASSERT_TRUE (root.createDirectory());
        platform::FileOpenerRecorder opener;
        menu->handleMenuResult (MainMenu::openPresetFolderId);
        ASSERT_EQ (opener.getCommandLines().size(), 1);
        EXPECT_EQ (opener.getCommandLines().getReference (0).strings.getLast(), root.getFullPathName());
    }
    {
        // The same item is chosen again with its folder gone. The recorder of the first block has
        // already ended, so the empty check covers this choice only.
        ASSERT_TRUE (root.deleteRecursively());
        platform::FileOpenerRecorder opener;
        menu->handleMenuResult (MainMenu::openPresetFolderId);
        EXPECT_TRUE (opener.getCommandLines().isEmpty());
        EXPECT_FALSE (root.exists()) << "the folder must not be made";
    }
}

TEST_F (MainMenuTest, SetDefaultSizeWritesTheWindowSizeIntoTheDefaultPreset)
{
    auto& folder = processor.getPresetFolder();
    // The default preset is made first, so that there is a file for the menu item to write into.
    folder.ensureDefaultPreset ({});
    const auto preset = folder.getDefaultPresetFile();
    ASSERT_TRUE (preset.existsAsFile());

    // Differs from the 1033 x 654 set in SetUp, so the stored numbers must come from the size at
    // the moment of the choice.
    editor.setSize (1200, 760);
    menu->handleMenuResult (MainMenu::setDefaultSizeId);
    EXPECT_EQ (presetExtra (preset, "ol_tvr_width").getDoubleValue(), 1200.0);
    EXPECT_EQ (presetExtra (preset, "ol_tvr_height").getDoubleValue(), 760.0);
    // And the running state's entries, through the main panel.
    EXPECT_EQ (sizeToStateCalls, 1);
}

TEST_F (MainMenuTest, ChoiceArrivingAfterTheEditorWentDoesNothing)
{
    // This test has its own window and menu, apart from the fixture's, so that it can destroy them
    // halfway.
    auto window = std::make_unique<juce::Component>();
    auto late = std::make_unique<MainMenu> (processor, *window, lookAndFeel);
    int calls = 0;
    late->showAbout = [&calls] { ++calls; };

    auto alive = late->makeResultCallback();
    // Shows that the callback works while the window lives; without this the silence below would
    // prove nothing.
    alive (MainMenu::aboutId);
    EXPECT_EQ (calls, 1);

    // The window goes first (a host closing it), then the menu object with it.
    auto afterWindow = late->makeResultCallback();
    // The menu object is still alive at this point, so the callback has to notice that the window
    // is gone, not just the menu.
    window.reset();
    afterWindow (MainMenu::aboutId);
    afterWindow (MainMenu::osX4Id);
    EXPECT_EQ (calls, 1);
    late.reset();
    afterWindow (MainMenu::aboutId);
    // The callback that worked earlier must be quiet too, now that both objects are gone.
    alive (MainMenu::forceOffId);
    EXPECT_EQ (calls, 1);
    // The x4 and "always OFF" choices would each have written this file, so its absence shows that
    // neither was carried out.
    EXPECT_FALSE (GlobalSettings::globalSettingsFile().exists());
}

//==============================================================================
// With a real window: the warning dialog and a menu whose editor goes away.
class MainMenuWindowTest : public MainMenuTest
{
protected:
    void SetUp() override
    {
        if (!XlibSession::canOpenDisplay())
            GTEST_SKIP() << "no X display";
        MainMenuTest::SetUp();
    }

    // Looks the dialog up in JUCE's own list of top-level windows, not through the menu, so it
    // still answers after the menu is destroyed. A window is listed for as long as it exists,
    // hidden or not; null means there is none of that name.
    static juce::DialogWindow* findWarning()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (w->getName() == "WARNING")
                    return w;
        return nullptr;
    }
};

TEST_F (MainMenuWindowTest, MissingGuideOrFolderShowsTheWarningInstead)
{
    ASSERT_TRUE (guideFolder().createDirectory());
    // A folder under the guide's name is no guide either.
    ASSERT_TRUE (guideFolder().getChildFile ("TAVRO User Guide-DE.pdf").createDirectory());
    // The two ids cover two causes: the English guide does not exist at all, and the German one is
    // a directory.
    for (int id : {MainMenu::guideEnPrintId, MainMenu::guideDePrintId})
    {
        platform::FileOpenerRecorder opener;
        menu->handleMenuResult (id);
        EXPECT_TRUE (opener.getCommandLines().isEmpty()) << id;
        auto* warning = findWarning();
        ASSERT_NE (warning, nullptr) << id;
        EXPECT_EQ (warning, menu->getFileMissingWarning());
        EXPECT_EQ (warning->getBackgroundColour(), juce::Colour (0xff555555));
        EXPECT_TRUE (warning->isUsingNativeTitleBar());
        EXPECT_TRUE (warning->isResizable());
        auto* label = dynamic_cast<juce::Label*> (warning->getContentComponent());
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), "File does not exist!");
        // 300 x 200 as made; without a window manager the window adds its
        // guess of the frame to it.
        EXPECT_GE (label->getWidth(), 300);
        EXPECT_GE (label->getHeight(), 200);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xfff5f5f5));
        // Not modal: the editor stays usable. Escape hides it.
        EXPECT_FALSE (warning->isCurrentlyModal());
        EXPECT_TRUE (warning->isVisible());
        EXPECT_TRUE (warning->escapeKeyPressed());
        // Read through the same pointer, so Escape has to hide the window and not delete it.
        EXPECT_FALSE (warning->isVisible());
    }
    // It goes with the editor.
    menu->showFileMissingWarning();
    // The dialog must exist before the menu goes, or finding none afterwards would say nothing.
    ASSERT_NE (findWarning(), nullptr);
    menu.reset();
    EXPECT_EQ (findWarning(), nullptr);
    guideFolder().deleteRecursively();
}

TEST_F (MainMenuWindowTest, ClosingTheEditorWithTheMenuOpenIsHarmless)
{
    ScopedPixelFont font;
    auto window = std::make_unique<juce::Component>();
    window->setSize (1033, 654);
    window->addToDesktop (0);
    window->setVisible (true);
    auto shown = std::make_unique<MainMenu> (processor, *window, lookAndFeel);
    int calls = 0;
    shown->showAbout = [&calls] { ++calls; };
    // Gives the new window time to come up before the menu is opened on it.
    MessagePump::runFor (50);

    shown->show();
    // An open popup menu counts as a modal component in JUCE, so a count above zero means that it
    // is up. The same count is used below to see it go.
    ASSERT_TRUE (MessagePump::runUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 2000));
    // A picture of the open menu for review.
    if (auto* open = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        ComponentImage::writePng (open->createComponentSnapshot (open->getLocalBounds()),
                                  juce::File (TAVRO_TEST_DATA_DIR).getSiblingFile ("../build/review/main_menu.png"));
    // The host closes the editor, which owns the menu object.
    shown.reset();
    // The menu object goes before the window here, the reverse of the late-choice test, and the
    // popup is still open while both are destroyed.
    window.reset();
    EXPECT_TRUE (MessagePump::runUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000))
        << "the menu should go with its editor";
    // A dismissed menu can deliver its result in a later message, so the loop runs a little longer
    // before the counter is read.
    MessagePump::runFor (50);
    EXPECT_EQ (calls, 0);
}
