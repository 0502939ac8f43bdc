/*
 * Checks the editor by driving its handlers directly and reading back its children, its painted
 * picture and the processor's extra properties. The fixture owns one editor at a time on the
 * inherited processor; a test opens it, changes a size, selector or flag, and then paints or ticks
 * a timer by hand. Closing the editor is a step of its own, because that is when its size reaches
 * the processor's state. Most tests never put the editor on the desktop; the gear menu test does,
 * and is skipped without an X display.
 */
#include "gui/editor/PluginEditor.h"

#include "PanelTestSupport.h"
#include "processor/Consts.h"
#include "processor/GlobalSettings.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/MessagePump.h"
#include "tools/XlibSession.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// The editor window on a real processor, without a window: size restore and
// save, child places, the painted background and overlays, the about box's
// states, the host's parameter question, the refresh after a preset, the
// start-up preset of the AAX deliverable and the gear menu's late choice.

namespace
{
// The largest editor is nine tenths of this area: 1728 x 936 from 1920 x 1040.
const juce::Rectangle<int> wideDisplay{0, 0, 1920, 1040};

class PluginEditorTest : public PanelTest
{
public:
    std::unique_ptr<PluginEditor> editor;

    PluginEditor& open (juce::Rectangle<int> userArea = wideDisplay)
    {
        // The new editor is built before the assignment destroys the old one. A test that wants
        // the old size saved and read again must therefore reset the editor first.
        editor = std::make_unique<PluginEditor> (processor, userArea);
        editor->setVisible (true);
        return *editor;
    }

    // Takes vars rather than ints so that tests can also store text, zero or nothing at all.
    void saveSize (const juce::var& w, const juce::var& h)
    {
        processor.setExtraProperty (w, Consts::widthKey, Consts::extraTreeType);
        processor.setExtraProperty (h, Consts::heightKey, Consts::extraTreeType);
    }

    juce::var extra (const juce::String& key) { return processor.getExtraProperty (key, Consts::extraTreeType); }

    // The editor's own paint (what lies behind the main panel), at its size.
    juce::Image paintBackground()
    {
        // Starts from a cleared image, and calling paint() directly leaves the child components
        // out of it.
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paint (g);
        return image;
    }

    // The closing editor still writes to the processor, so it has to go while the base class's
    // members are alive.
    ~PluginEditorTest() override { editor.reset(); }
};

// Sum of the three channel distances, 0 to 765, with alpha ignored: (10, 20, 30) against (20, 20,
// 20) gives 20.
int difference (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

// How many sampled pixels differ clearly between two pictures, inside and
// outside an area.
struct Changed
{
    int inside = 0, outside = 0;
};
// Samples every third pixel each way, starting at 1, and counts a difference above 24 so that
// small rounding does not register. The loops follow the first picture's size, so both should be
// equally large. With an empty area every change counts as outside.
Changed changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    Changed c;
    for (int y = 1; y < a.getHeight(); y += 3)
        for (int x = 1; x < a.getWidth(); x += 3)
            if (difference (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 24)
                (area.contains (x, y) ? c.inside : c.outside)++;
    return c;
}
} // namespace

TEST_F (PluginEditorTest, RestoresTheSavedSizeWithinTheLimits)
{
    const juce::var missing;
    struct Case
    {
        const char* what;
        juce::var w, h;
        juce::Rectangle<int> area;
        juce::Point<int> size, maximum;
    };
    // The class is width over height cut to one decimal: 1200 / 760 = 1.578 is 1.5, 1100 / 650 =
    // 1.692 is 1.6 and 1600 / 900 = 1.777 is 1.7. Only class 1.5, that of 1033 x 654, keeps its
    // saved size; the others fall back to the default. In the small area nine tenths of 720 is
    // 648, which is raised to the minimum height of 654. Text holding numbers is cut, not rounded:
    // "1200.7" gives 1200.
    const Case cases[] = {
        {"nothing saved", missing, missing, wideDisplay, {1033, 654}, {1728, 936}},
        {"class 1.5, inside the limits", 1200, 760, wideDisplay, {1200, 760}, {1728, 936}},
        {"class 1.7", 1600, 900, wideDisplay, {1033, 654}, {1728, 936}},
        {"class 1.6", 1100, 650, wideDisplay, {1033, 654}, {1728, 936}},
        // Each side is clamped on its own; the aspect applies to later resizing.
        {"class 1.5, taller than the maximum", 1500, 1000, wideDisplay, {1500, 936}, {1728, 936}},
        {"class 1.5, below the minimum", 900, 570, wideDisplay, {1033, 654}, {1728, 936}},
        {"a maximum below the minimum is raised", missing, missing, {0, 0, 1280, 720}, {1033, 654}, {1152, 654}},
        {"text that is no number", "wide", "tall", wideDisplay, {1033, 654}, {1728, 936}},
        {"numbers stored as text", "1200.7", "760.2", wideDisplay, {1200, 760}, {1728, 936}},
        {"a non-positive side", 0, 654, wideDisplay, {1033, 654}, {1728, 936}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        saveSize (c.w, c.h);
        auto& e = open (c.area);
        EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), c.size);
        auto* limits = e.getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (juce::Point<int> (limits->getMinimumWidth(), limits->getMinimumHeight()),
                   juce::Point<int> (1033, 654));
        EXPECT_EQ (juce::Point<int> (limits->getMaximumWidth(), limits->getMaximumHeight()), c.maximum);
        // The expected ratio is divided in float and then widened; dividing in double would give a
        // slightly different number and fail the comparison.
        EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), (double)(1033.0f / 654.0f));
        EXPECT_TRUE (e.isResizable());
        editor.reset();
    }
}

TEST_F (PluginEditorTest, SavesItsSizeOnCloseAndTheNextOneOpensAtIt)
{
    // As a fresh instance: no size in the state (the Default preset of an
    // earlier test may carry one).
    saveSize ({}, {});
    open();
    EXPECT_EQ (extra (Consts::versionKey), juce::var ("1.0.8"));
    EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), juce::Point<int> (1033, 654));
    editor.reset();
    // The size has to be stored as an integer, not as text or a floating-point number.
    EXPECT_TRUE (extra (Consts::widthKey).isInt());
    EXPECT_EQ ((int)extra (Consts::widthKey), 1033);
    EXPECT_EQ ((int)extra (Consts::heightKey), 654);

    // 1300 / 823 is about 1.579, the same class as the default size, so the next editor accepts
    // it.
    open().setSize (1300, 823);
    editor.reset();
    EXPECT_EQ ((int)extra (Consts::widthKey), 1300);
    EXPECT_EQ ((int)extra (Consts::heightKey), 823);
    open();
    EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), juce::Point<int> (1300, 823));
}

TEST_F (PluginEditorTest, ChildrenTakeTheirDesignPlacesAtEverySize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> about, menu;
    };
    // Places are worked out from the window size each time, not by scaling rounded pixels: at
    // double size the about box starts at x = 413, not 2 * 206 = 412.
    const Case cases[] = {
        {1033, 654, {206, 130, 619, 392}, {975, 5, 22, 24}},
        {2066, 1308, {413, 261, 1239, 784}, {1951, 11, 45, 48}},
        {1200, 760, {239, 151, 719, 455}, {1133, 6, 26, 27}},
    };
    // An area this large keeps the 2066 x 1308 case below the maximum, which a 1920 x 1040 display
    // would not.
    auto& e = open ({0, 0, 4000, 3000});
    for (const auto& c : cases)
    {
        e.setSize (c.w, c.h);
        EXPECT_EQ (e.mainPanel.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h));
        EXPECT_EQ (e.aboutBox.getBounds(), c.about);
        EXPECT_EQ (e.menuButton.getBounds(), c.menu);
    }
    // Bottom to top: the main panel, the gear button, the about box.
    EXPECT_LT (e.getIndexOfChildComponent (&e.mainPanel), e.getIndexOfChildComponent (&e.menuButton));
    EXPECT_LT (e.getIndexOfChildComponent (&e.menuButton), e.getIndexOfChildComponent (&e.aboutBox));
}

TEST_F (PluginEditorTest, OverlaysFollowTheOscillatorAndFilterSelectors)
{
    auto& e = open();
    // The size is fixed because the areas and sample points below are pixel positions at 1033 x
    // 654.
    e.setSize (1033, 654);
    e.mainPanel.vcoSelector.setValue (1.0);
    e.mainPanel.vcfSelector.setValue (1.0);
    const auto plain = paintBackground();
    ASSERT_TRUE (ComponentImage::pixelIs (plain, {500, 400},
                                          e.mainPanel.backgroundImage.rescaled (1033, 654).getPixelAt (500, 400), 8))
        << "selector 1 draws the background alone";

    // The filter area contains the whole oscillator area, so the filter case only proves that
    // nothing changes beyond 678 x 286.
    const juce::Rectangle<int> vcoArea (0, 0, 354, 284), vcfArea (0, 0, 678, 286);
    struct Case
    {
        double vco, vcf;
        juce::Rectangle<int> area; // where the picture may differ from the plain one
        bool changes;
    };
    // The order matters: VCO 2 comes before VCO 3, which is compared with its picture, and the
    // return to 1 comes after overlays have been drawn. The last row's empty area makes any clear
    // change count as outside, so the picture must match the plain one.
    const Case cases[] = {
        {2.0, 1.0, vcoArea, true},
        {3.0, 1.0, vcoArea, true},
        {1.0, 2.0, vcfArea, true},
        {1.0, 1.0, {}, false}, // back to the first: the overlays go again
    };
    juce::Image vco2Picture;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("VCO " + std::to_string ((int)c.vco) + ", VCF " + std::to_string ((int)c.vcf));
        e.mainPanel.vcoSelector.setValue (c.vco);
        e.mainPanel.vcfSelector.setValue (c.vcf);
        const auto picture = paintBackground();
        const auto changed = changedPixels (plain, picture, c.area);
        EXPECT_EQ (changed.outside, 0);
        if (c.changes)
        {
            EXPECT_GT (changed.inside, 20);
        }
        if (c.vco == 2.0)
            vco2Picture = picture;
        if (c.vco == 3.0)
        {
            EXPECT_GT (changedPixels (vco2Picture, picture, vcoArea).inside, 20) << "each oscillator its own overlay";
        }
    }
}

TEST_F (PluginEditorTest, AboutBoxOpensOnRequestAndClosesOnAPressOutsideItsLink)
{
    auto& e = open();
    e.setSize (1033, 654);
    // Ticks are delivered by hand, so each state can be checked before and after the one that
    // applies it.
    e.timerCallback (PluginEditor::aboutTimer);
    EXPECT_EQ (e.aboutBox.appliedShown, 0) << "the first tick applies the hidden state";
    EXPECT_FALSE (e.aboutBox.isVisible());
    EXPECT_TRUE (e.mainPanel.isVisible());

    e.showAbout();
    // isShown is the requested state and appliedShown the one last applied. The request changes
    // the first at once and has the snapshot ready, while visibility waits for a tick.
    EXPECT_EQ (e.aboutBox.isShown, 1);
    EXPECT_FALSE (e.aboutBox.isVisible()) << "shown at the next tick";
    EXPECT_TRUE (e.blurredSnapshot.isValid());
    // The backup timer has to apply a pending request just as the main one does.
    e.timerCallback (PluginEditor::aboutBackupTimer);
    EXPECT_TRUE (e.aboutBox.isVisible());
    EXPECT_FALSE (e.mainPanel.isVisible());
    EXPECT_FALSE (e.menuButton.isVisible());

    // The veiled snapshot: the blurred picture darkened a fifth of the way
    // toward the veil colour.
    const auto veiled = paintBackground();
    const auto blurred = e.blurredSnapshot.rescaled (1033, 654);
    // One point lies within the about box's bounds and one beside them; both show the background
    // because children are not painted here.
    for (const juce::Point<int> at : {juce::Point<int> (500, 500), juce::Point<int> (100, 300)})
    {
        // A fifth of the way means that a channel of 100 over a veil channel of 50 becomes 90. The
        // tolerance of 12 leaves room for differences in rescaling.
        const auto expected = blurred.getPixelAt (at.x, at.y).interpolatedWith (e.veilColour, 0.2f);
        EXPECT_TRUE (ComponentImage::pixelIs (veiled, at, expected, 12));
    }

    // A press on the link keeps it.
    input.pointer = e.aboutBox.makerLink.getScreenBounds().getCentre().toFloat();
    // The event goes to the editor but names the link as its component, and the pointer is moved
    // over the link first, so both describe the same press.
    e.mouseDown (mouseEventAt (e.aboutBox.makerLink, {5.0f, 5.0f}));
    e.timerCallback (PluginEditor::aboutTimer);
    EXPECT_TRUE (e.aboutBox.isVisible());

    // A press anywhere else, on the box too, closes it at the next tick.
    input.pointer = e.aboutBox.getScreenBounds().getTopLeft().toFloat() + juce::Point<float> (20.0f, 20.0f);
    e.mouseDown (mouseEventAt (e.aboutBox, {20.0f, 20.0f}));
    // The press only withdraws the request; the box stays visible until the next tick applies it.
    EXPECT_EQ (e.aboutBox.isShown, 0);
    EXPECT_TRUE (e.aboutBox.isVisible());
    e.timerCallback (PluginEditor::aboutTimer);
    EXPECT_FALSE (e.aboutBox.isVisible());
    EXPECT_TRUE (e.mainPanel.isVisible());
    EXPECT_TRUE (e.menuButton.isVisible());

    // The real timer does it by itself within its period.
    e.showAbout();
    // The box was hidden just above and no tick is sent by hand, so only the running timer can
    // show it; 1000 ms is the longest wait.
    EXPECT_TRUE (MessagePump::runUntil ([&e] { return e.aboutBox.isVisible(); }, 1000));
}

TEST_F (PluginEditorTest, ReportsTheParameterAControlStandsFor)
{
    auto& e = open();
    // Indices are looked up at run time, so reordering the parameters does not break the table.
    // The IDs must exist, as the result is dereferenced unchecked.
    const auto indexOf = [this] (const juce::String& id)
    { return processor.getValueTreeState().getParameter (id)->getParameterIndex(); };
    struct Case
    {
        const char* what;
        juce::Component* control;
        int expected;
    };
    // A control that stands for no parameter has to answer -1, even when it carries a name, as the
    // selector does.
    const Case cases[] = {
        {"a global knob", &e.mainPanel.outputKnob, indexOf ("ol_tvr_output_s")},
        {"a knob in a module panel", &e.mainPanel.vco2Panel.gainKnob, indexOf ("ol_tvr_vco2gain_s")},
        {"the arpeggiator's rate", &e.mainPanel.arpPanel.rateKnob, indexOf ("ol_tvr_arprate_s")},
        {"a selector, named by its state key", &e.mainPanel.vcoSelector, -1},
        {"an unnamed button", &e.mainPanel.panicButton, -1},
        {"the main panel", &e.mainPanel, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ (e.getControlParameterIndex (*c.control), c.expected) << c.what;
}

TEST_F (PluginEditorTest, APresetJustSetRefreshesTheMarkerAndRateTextsOnce)
{
    auto& e = open();
    e.setSize (1033, 654);
    auto& arpRate = e.mainPanel.arpPanel.rateKnob;
    auto& lfoRate = e.mainPanel.lfoPanels[1].rateKnob;
    auto* arpBox = valueBoxOf (arpRate);
    ASSERT_NE (arpBox, nullptr);
    // The right text and skew are recorded before anything is spoiled, to compare with after the
    // refresh.
    const auto rightText = arpBox->getText();
    const auto rightSkew = lfoRate.getSkewFactor();
    processor.setExtraProperty (1, Consts::redDotStateKey, Consts::extraTreeType);

    // Stale views, as a set preset leaves them.
    const auto spoil = [&]
    {
        // Without a notification the slider never sees "stale" as typed input, so only the
        // displayed text is wrong.
        arpBox->setText ("stale", juce::dontSendNotification);
        lfoRate.setSkewFactor (rightSkew * 0.5);
    };
    spoil();
    e.mainPanel.presetManager.presetJustSet = true;
    // Painting does the refresh: it consumes the flag, clears the marker and puts both views
    // right.
    paintBackground();
    EXPECT_FALSE (e.mainPanel.presetManager.presetJustSet);
    EXPECT_EQ ((int)processor.getExtraProperty (Consts::redDotStateKey, Consts::extraTreeType), 0);
    EXPECT_EQ (arpBox->getText(), rightText);
    EXPECT_DOUBLE_EQ (lfoRate.getSkewFactor(), rightSkew);

    // Once: the next paint leaves the views alone.
    spoil();
    // The marker is raised again while the flag stays down, so a second refresh would show as a
    // marker back at 0.
    processor.setExtraProperty (1, Consts::redDotStateKey, Consts::extraTreeType);
    paintBackground();
    EXPECT_EQ (arpBox->getText(), "stale");
    EXPECT_EQ ((int)processor.getExtraProperty (Consts::redDotStateKey, Consts::extraTreeType), 1);
}

// The Default preset loads from the editor only in the AAX deliverable, and
// only into a state that never held editor entries.
TEST_F (PluginEditorTest, LoadsTheStartUpPresetOnlyInAaxIntoAFreshState)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType type;
        bool hasExtra;
        bool loads;
    };
    const Case cases[] = {
        {"VST3, even without editor entries", juce::AudioProcessor::wrapperType_VST3, false, false},
        {"AAX, fresh", juce::AudioProcessor::wrapperType_AAX, false, true},
        {"AAX, with editor entries", juce::AudioProcessor::wrapperType_AAX, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The processor's constructor picks up this type, so it must be set before construction.
        // It is put back straight afterwards so that processors made later do not inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        PluginProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        EXPECT_EQ (p.isAaxInstance, c.type == juce::AudioProcessor::wrapperType_AAX);

        auto& state = p.getValueTreeState().state;
        // Removes all editor entries, so the state looks as if no editor had ever opened on it;
        // null means no undo step.
        state.removeChild (state.getChildWithName (Consts::extraTreeType), nullptr);
        if (c.hasExtra)
            p.setExtraProperty ("Mine", Consts::presetNameKey, Consts::extraTreeType);
        auto& output = *p.getValueTreeState().getParameter ("ol_tvr_output_s");
        const float start = output.getValue();
        // Moves the output well away from where it was: 0.7 goes to 0.1, and 0.5 or less goes to
        // 0.9. A preset load then shows as a return to the default.
        output.setValueNotifyingHost (start > 0.5f ? 0.1f : 0.9f);
        // Read back rather than assumed, since the parameter may adjust what it is given.
        const float changed = output.getValue();

        {
            PluginEditor e (p, wideDisplay);
            if (c.loads)
            {
                EXPECT_FLOAT_EQ (output.getValue(), output.getDefaultValue());
                EXPECT_EQ (p.getExtraProperty (Consts::presetNameKey, Consts::extraTreeType).toString(), "Default");
                EXPECT_EQ (e.mainPanel.presetManager.presetNameButton.getButtonText(), "Default");
            }
            else
            {
                EXPECT_FLOAT_EQ (output.getValue(), changed);
                EXPECT_NE (p.getExtraProperty (Consts::presetNameKey, Consts::extraTreeType).toString(), "Default");
            }
        }
    }
}

// The processor gets its editor from the factory the plug-in's entry point
// installs; the editor it makes is the window.
TEST_F (PluginEditorTest, TheProcessorsFactoryMakesTheWindow)
{
    processor.editorFactory = [] (PluginProcessor& p) -> juce::AudioProcessorEditor* { return new PluginEditor (p); };
    // The caller owns the editor it gets. Being local to the test, it is destroyed before the
    // fixture's processor.
    std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditor());
    auto* window = dynamic_cast<PluginEditor*> (made.get());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getAudioProcessor(), &processor);
    // Only a lower bound, because no display area is passed here and the size may depend on the
    // machine.
    EXPECT_GE (window->getWidth(), 1033);
}

// A host may close the window while the gear menu is open: the menu goes with
// the window, and a choice arriving late finds nothing to act on.
TEST_F (PluginEditorTest, TheGearMenuGoesWithTheWindowAndALateChoiceDoesNothing)
{
    if (!XlibSession::canOpenDisplay())
        GTEST_SKIP() << "no X display";
    auto& mode = GlobalSettings::globalForceOsMode();
    // Put back however the test ends: later tests in this process read it.
    struct RestoreMode
    {
        std::atomic<int32_t>& mode;
        // Initialised from the reference above it, so the member order matters. The destructor
        // also runs when a failed ASSERT leaves the test early.
        const int saved = mode.load();
        ~RestoreMode() { mode.store (saved); }
    } restoreMode{mode};
    // A known start value, so that the check at the end can tell whether the late choice wrote to
    // it.
    mode.store (0);

    auto& e = open();
    e.addToDesktop (0);
    MessagePump::runFor (50);
    // Counts every modal component in the process; an open menu is one of them.
    const auto openMenus = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };
    e.buttonClicked (&e.menuButton);
    // The menu may appear only after messages have run, hence the wait instead of an immediate
    // check.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return openMenus() > 0; }, 2000)) << "the gear opens the menu";

    // The callback is taken while the editor lives and called after it is gone, so it must notice
    // that its target no longer exists.
    const auto late = e.mainMenu.makeResultCallback();
    editor.reset();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return openMenus() == 0; }, 2000));
    late (MainMenu::forceOffId);
    late (MainMenu::aboutId);
    late (MainMenu::setDefaultSizeId);
    // Gives anything the late choices may have posted time to run before the results are checked.
    MessagePump::runFor (50);
    EXPECT_EQ (mode.load(), 0);
    // Expects no settings file at all, so one left by an earlier run or test would fail this too.
    EXPECT_FALSE (GlobalSettings::globalSettingsFile().exists());
}
