#include "e2e/EditorGeometry.h"
#include "e2e/HostSession.h"
#include "e2e/Xdo.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/editor/layout/MainPanelLayout.h"
#include "gui/presets/MPresetManager.h"

#include <cmath>
#include <gtest/gtest.h>

// The built plug-in's editor in tavro-host's window, worked with real
// pointer and key input through xdotool; each action is checked where the
// host sees it: in the parameter values and the presets folder. Places come
// from the layout tables, scaled to the window as the panel scales them.
namespace
{
using Main = PanelLayout::MainPanelLayout;
using PanelLayout::CanvasRect;

// Far more than any change takes to reach the host (a copy-from choice runs
// 150 ms after the click); only a change that never comes waits this long.
constexpr int changeTimeoutMs = 10000;
// A drag this long (pixels at the design size) moves a knob well away from
// where it was, without reaching its end.
constexpr int dragPixels = 60;

// The copy-from item lies at the press, 100 x 20 of the 1033 x 654 frame
// (ContextMenus' popup size).
constexpr float copyItemDesignWidth = 100.0f, copyItemDesignHeight = 20.0f;
// A place of the top bar with no control on it: a press there gives the
// editor the keys and closes any popup.
constexpr CanvasRect emptyTopBar{250.0f, 30.0f, 100.0f, 40.0f};

bool near (double a, double b)
{
    return std::abs (a - b) < 1.0e-3;
}

class EditorInput : public testing::Test
{
protected:
    explicit EditorInput (const juce::StringArray& hostArguments = {}) : host (hostArguments) {}

    void SetUp() override
    {
        ASSERT_TRUE (host.isReady()) << host.transcript();
        at = std::make_unique<EditorGeometry> (host.getWindowBounds());
        xdo = std::make_unique<Xdo> (host.getDisplay());
    }

    void TearDown() override
    {
        // Whatever the test did, the host ends cleanly (a crash is a negative status).
        EXPECT_EQ (host.quit(), 0) << host.transcript();
    }

    // Where the copy-from item of a menu opened by a press at `press` is.
    juce::Point<int> copyItemFor (juce::Point<int> press) const
    {
        const auto window = host.getWindowBounds();
        return press + juce::Point<int> (
                           (int)(copyItemDesignWidth * (float)window.getWidth() / PanelLayout::designWidth) / 2,
                           (int)(copyItemDesignHeight * (float)window.getHeight() / PanelLayout::designHeight) / 2);
    }

    juce::Point<int> dragBy (int designPixels) const
    {
        return {0, designPixels * host.getWindowBounds().getHeight() / (int)PanelLayout::designHeight};
    }

    int topLevelWindows() { return host.ask ("window").get ("top_level_windows").getIntValue(); }

    // A drag down on the oscillator gain knob's place, with the second
    // oscillator shown: its gain falls, the first's stays.
    void expectGainDragMovesOnlyVco2()
    {
        const double vco1Gain = host.parameter ("ol_tvr_vco1gain_s");
        const double vco2Gain = host.parameter ("ol_tvr_vco2gain_s");
        const auto gainKnob = at->centreOf (PanelLayout::OscillatorLayout::gainKnob.rect);
        ASSERT_TRUE (xdo->drag (gainKnob, gainKnob + dragBy (dragPixels)));
        EXPECT_LT (host.waitForParameter ("ol_tvr_vco2gain_s", [&] (double v) { return v < vco2Gain - 0.05; }),
                   vco2Gain - 0.05)
            << host.transcript();
        EXPECT_EQ (host.parameter ("ol_tvr_vco1gain_s"), vco1Gain);
    }

    HostSession host;
    std::unique_ptr<EditorGeometry> at;
    std::unique_ptr<Xdo> xdo;
};

// VCF2's cutoff away from VCF1's, so that a copy between them shows.
class EditorWithDistinctFilters : public EditorInput
{
protected:
    static constexpr double vcf2Cutoff = 0.2;
    EditorWithDistinctFilters() : EditorInput ({"--set", "ol_tvr_vcf2freq_s=0.2"}) {}
};
} // namespace

// A knob follows a drag (up raises, down lowers), a button toggles on a
// click, and a selector key shows its panel: the same knob place then
// drives the other oscillator.
TEST_F (EditorInput, KnobSwitchAndSelectorKey)
{
    const double output = host.parameter ("ol_tvr_output_s");
    const auto outputKnob = at->centreOf (Main::outputKnob.rect);
    ASSERT_TRUE (xdo->drag (outputKnob, outputKnob - dragBy (dragPixels))) << xdo->getLastError();
    EXPECT_GT (host.waitForParameter ("ol_tvr_output_s", [&] (double v) { return v > output + 0.05; }), output + 0.05)
        << host.transcript();

    ASSERT_EQ (host.parameter ("ol_tvr_unison_b"), 0.0);
    ASSERT_TRUE (xdo->click (at->centreOf (Main::unisonButton))) << xdo->getLastError();
    EXPECT_EQ (host.waitForParameter ("ol_tvr_unison_b", [] (double v) { return v == 1.0; }), 1.0);
    ASSERT_TRUE (xdo->click (at->centreOf (Main::unisonButton)));
    EXPECT_EQ (host.waitForParameter ("ol_tvr_unison_b", [] (double v) { return v == 0.0; }), 0.0);

    // Key 2 of three, then the gain knob of the panel it shows.
    ASSERT_TRUE (xdo->click (at->pointIn (Main::oscillatorSelector.rect, 1.5f / 3.0f, 0.5f)));
    expectGainDragMovesOnlyVco2();
}

// Arrow keys move the keyboard selection: Down picks the oscillators, Right
// their next instance, which the panel then shows.
TEST_F (EditorInput, ArrowKeysSelectThePanel)
{
    ASSERT_TRUE (xdo->click (at->centreOf (emptyTopBar))) << xdo->getLastError();
    ASSERT_TRUE (xdo->key ("Down")) << xdo->getLastError();
    ASSERT_TRUE (xdo->key ("Right"));

    // The selection applies the key's choice asynchronously; the drag that
    // follows must land on the oscillator it chose, so wait for it to settle.
    host.ask ("idle 0.2");
    expectGainDragMovesOnlyVco2();
}

// A right click on the filter selector offers "Copy from VCF2" while VCF1
// shows; choosing it copies VCF2's settings into VCF1 a moment later.
TEST_F (EditorWithDistinctFilters, CopyFromMenuCopiesTheOtherFilter)
{
    ASSERT_TRUE (near (host.parameter ("ol_tvr_vcf2freq_s"), vcf2Cutoff)) << host.transcript();
    ASSERT_FALSE (near (host.parameter ("ol_tvr_vcf1freq_s"), vcf2Cutoff));
    const auto press = at->pointIn (Main::filterSelector.rect, 0.25f, 0.5f); // on key 1, which shows
    ASSERT_TRUE (xdo->click (press, 3)) << xdo->getLastError();
    // The menu is shown once the host has taken the right click; a busy host
    // otherwise meets the next click before the menu is there.
    host.ask ("idle 0.1");
    ASSERT_TRUE (xdo->click (copyItemFor (press)));
    EXPECT_TRUE (
        near (host.waitForParameter ("ol_tvr_vcf1freq_s", [] (double v) { return near (v, vcf2Cutoff); }), vcf2Cutoff))
        << host.transcript();
    EXPECT_TRUE (near (host.parameter ("ol_tvr_vcf2freq_s"), vcf2Cutoff));
}

// Open the browser on the preset name, "Save as", type a name, Return: the
// preset file is in the presets folder.
TEST_F (EditorInput, PresetBrowserSavesATypedName)
{
    ASSERT_EQ (host.presets(), juce::StringArray ("Default.TVRPreset")) << host.transcript();

    // The browser's children, placed as MPresetManager places them.
    const auto browser = at->screenRect (Main::presetBrowser);
    const int row = MPresetManager::nameRowHeightFor (browser.getHeight());
    const auto name = MPresetManager::rowSlotBounds (MPresetManager::nameSlot, browser.getWidth(), row);
    ASSERT_TRUE (xdo->click ((name + browser.getPosition()).getCentre())) << xdo->getLastError();

    const auto saveAs = MPresetManager::bottomButtonBounds (MPresetManager::saveAsButtonIndex, browser.getWidth(),
                                                            browser.getHeight()) +
                        browser.getPosition();
    // The browser opens on the click; give it a moment before the next one.
    host.ask ("idle 0.2");
    ASSERT_TRUE (xdo->click (saveAs.getCentre()));
    host.ask ("idle 0.2");
    ASSERT_TRUE (xdo->type ("E2E Lead"));
    ASSERT_TRUE (xdo->key ("Return"));

    const auto saved = host.waitForPresets (
        [] (const juce::StringArray& p) { return p.contains ("E2E Lead.TVRPreset"); }, changeTimeoutMs);
    EXPECT_TRUE (saved.contains ("E2E Lead.TVRPreset")) << saved.joinIntoString (", ") << "\n" << host.transcript();
}

// The host closes the editor while the main menu is open: the menu goes
// with it and nothing crashes; the editor opens again.
TEST_F (EditorInput, ClosingWithTheMainMenuOpen)
{
    const int before = topLevelWindows();
    ASSERT_TRUE (xdo->click (at->centreOf (PanelLayout::EditorLayout::menuButton))) << xdo->getLastError();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)changeTimeoutMs;
    while (topLevelWindows() <= before && (int)(deadline - juce::Time::getMillisecondCounter()) > 0)
        juce::Thread::sleep (20);
    ASSERT_GT (topLevelWindows(), before) << "the menu did not open\n" << host.transcript();

    EXPECT_EQ (host.ask ("close").get ("closed"), "yes");
    EXPECT_TRUE (host.isRunning());
    EXPECT_LT (topLevelWindows(), before) << "a menu outlived its editor\n" << host.transcript();
    EXPECT_FALSE (host.ask ("open").failed()) << host.transcript();
}

// A copy-from choice is carried out 150 ms after the click; the host closes
// the editor 40 ms after it. Nothing crashes and nothing is copied.
TEST_F (EditorWithDistinctFilters, ClosingWithACopyPending)
{
    const double vcf1Cutoff = host.parameter ("ol_tvr_vcf1freq_s");
    ASSERT_FALSE (near (vcf1Cutoff, vcf2Cutoff));
    const auto press = at->pointIn (Main::filterSelector.rect, 0.25f, 0.5f); // on key 1, which shows
    ASSERT_TRUE (xdo->click (press, 3)) << xdo->getLastError();
    host.ask ("idle 0.1");

    const auto clicked = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (xdo->click (copyItemFor (press)));
    EXPECT_EQ (host.ask ("close 40").get ("closed"), "yes");
    const double closedAfterMs = juce::Time::getMillisecondCounterHiRes() - clicked;

    host.ask ("idle 0.3");
    EXPECT_TRUE (host.isRunning()) << host.transcript();
    // Only when the close came before the choice's time does "nothing copied" hold.
    if (closedAfterMs < 140.0)
    {
        EXPECT_EQ (host.parameter ("ol_tvr_vcf1freq_s"), vcf1Cutoff) << "closed " << closedAfterMs << " ms after";
    }
    EXPECT_FALSE (host.ask ("open").failed()) << host.transcript();
}
