#include "gui/editor/ContextMenus.h"

#include "PanelTestSupport.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/MessagePump.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

// What the main panel gives the popups, at the main panel's places for a
// 1033 x 654 editor: the four selectors, the lamps over oscillator keys 1 and
// 2, an arpeggiator panel with its key-hold switch and mode zones, the unison
// switch, a preset browser, and the detune knob with its attachment.
class Host : public juce::Component
{
public:
    // The menus receive the knob and its look-and-feel by reference, and the targets below point
    // at members of this object. These members are declared before menus, so they are constructed
    // earlier and destroyed later than it.
    explicit Host (PluginProcessor& p)
        : menus (p, *this, detuneKnob, detuneLAF),
          detuneAttachment (p.getValueTreeState(), "ol_tvr_vdetune_s", detuneKnob)
    {
        setSize (1033, 654);
        // The selectors run in whole steps from 1, so a value is the number of the module shown.
        // Setting it without notification keeps the setup free of listener calls.
        const auto selector = [this] (juce::Slider& s, int top, juce::Rectangle<int> r)
        {
            s.setRange (1.0, top, 1.0);
            s.setValue (1.0, juce::dontSendNotification);
            s.setBounds (r);
            addAndMakeVisible (s);
        };
        selector (vcoSelector, 3, {105, 57, 126, 28});
        selector (vcfSelector, 2, {426, 55, 72, 33});
        selector (egSelector, 3, {740, 55, 108, 33});
        selector (lfoSelector, 2, {426, 295, 72, 33});
        lamps[0].setBounds (141, 58, 9, 27);
        lamps[1].setBounds (183, 58, 9, 27);
        for (auto& lamp : lamps)
            addAndMakeVisible (lamp);
        // The children of this panel get bounds relative to it. The key-hold switch at (10, 10)
        // therefore lies at (52, 541) in the host.
        arpPanel.setBounds (42, 531, 388, 98);
        keyHold.setBounds (10, 10, 40, 30);
        modeSwitch.setBounds (100, 10, 40, 40);
        modeZones[0].setBounds (150, 10, 20, 20);
        modeZones[1].setBounds (175, 10, 20, 20);
        // An empty zone takes no part.
        modeZones[2].setBounds (300, 80, 0, 0);
        for (auto* c : {&keyHold, &modeSwitch, &modeZones[0], &modeZones[1], &modeZones[2]})
            arpPanel.addAndMakeVisible (*c);
        addAndMakeVisible (arpPanel);
        unison.setBounds (766, 521, 51, 25);
        addAndMakeVisible (unison);
        browser.setBounds (258, 14, 516, 327);
        // Added without being made visible, so the browser counts as closed until a test shows it.
        addChildComponent (browser);

        menus.targets.vcoSelector = &vcoSelector;
        menus.targets.vcfSelector = &vcfSelector;
        menus.targets.egSelector = &egSelector;
        menus.targets.lfoSelector = &lfoSelector;
        menus.targets.vcoLamps = {&lamps[0], &lamps[1]};
        menus.targets.keyHoldButton = &keyHold;
        // The switch and the two filled zones together span x 100 to 195 and y 10 to 50 in the
        // arpeggiator panel. The tests expect a right click in the gaps of that span to open the
        // range menu as well.
        menus.targets.rangeZones = {&modeSwitch, &modeZones[0], &modeZones[1], &modeZones[2]};
        menus.targets.unisonButton = &unison;
        menus.targets.presetBrowser = &browser;
        // The browser's state is its visibility, so tests open it with setVisible and see the
        // effect of closeBrowser the same way.
        menus.targets.isBrowserOpen = [this] { return browser.isVisible(); };
        menus.targets.isBrowserAsking = [this] { return asking; };
        menus.targets.closeBrowser = [this] { browser.setVisible (false); };
    }

    // The opaque fill gives PopupsPicture a known colour under the translucent popups; its
    // expected pixels are computed from the same value.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2d31)); }

    juce::Slider vcoSelector, vcfSelector, egSelector, lfoSelector;
    std::array<juce::Component, 2> lamps;
    juce::Component arpPanel, keyHold, modeSwitch;
    std::array<juce::Component, 3> modeZones;
    MToggleButton unison;
    juce::Component browser;
    bool asking = false;
    // Declared before the knob that uses it, so the look-and-feel is still alive when the knob is
    // destroyed.
    LAFs::SliderLAF detuneLAF{1, 0};
    MSlider detuneKnob{"ol_tvr_vdetune_s"};
    ContextMenus menus;
    // Must stay the last member: it is then destroyed first, while the knob it listens to still
    // exists.
    Attachment detuneAttachment;
};
} // namespace

namespace
{
juce::ModifierKeys rightButton()
{
    return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
}

// Counts the change gestures a parameter reports to the host.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    // Registers itself here and leaves in the destructor, so the parameter must outlive the
    // counter.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }
    int begins = 0, ends = 0;

private:
    void parameterValueChanged (int, float) override {}
    // The conditional yields one of the two counters itself, not a copy, so the increment lands in
    // begins or ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    juce::AudioProcessorParameter& parameter;
};

class ContextMenusTest : public PanelTest
{
protected:
    // Rebuilt by the test that closes the panel, so anything taken from the host is valid only as
    // long as that host.
    std::unique_ptr<Host> host = std::make_unique<Host> (processor);
    // Bound once, to the menus of the first host. A test that replaces host must go through
    // host->menus, because this reference then refers to a destroyed object.
    ContextMenus& menus = host->menus;

    // A press as the main panel's mouseDown hands it on: the event as the
    // pressed component got it.
    void press (juce::Component& on, juce::Point<int> at, juce::ModifierKeys mods)
    {
        menus.mouseDown (mouseEventAt (on, at.toFloat(), mods));
    }
    void rightClick (juce::Component& on, juce::Point<int> at) { press (on, at, rightButton()); }
    void rightClickInPanel (juce::Point<int> at) { rightClick (*host, at); }
    // A left click on a popup's item: the panel hears the press, the item its click.
    void choose (juce::Component& item)
    {
        // Both halves are needed: the press shows that mouseDown does not close the popup under
        // the item, and the click triggers the item's action.
        press (item, item.getLocalBounds().getCentre(), leftButton());
        click (item);
    }

    std::vector<juce::Component*> popups()
    {
        return {&menus.vcoCopyMenu,  &menus.vcfCopyMenu,  &menus.egCopyMenu, &menus.lfoCopyMenu,
                &menus.holdModeMenu, &menus.arpRangeMenu, &menus.detunePanel};
    }
    // Gives null when no popup is visible. With two or more it gives the host, which is no popup,
    // so a comparison with the expected popup fails.
    juce::Component* shownPopup()
    {
        juce::Component* shown = nullptr;
        for (auto* p : popups())
            if (p->isVisible())
            {
                if (shown != nullptr)
                    return host.get(); // more than one: never expected
                shown = p;
            }
        return shown;
    }

    // Gives every source parameter a value its target does not have.
    void makeDifferent (const juce::StringArray& source, const juce::StringArray& target)
    {
        // The lists are paired by index. Values are normalised and differ from one index to the
        // next, 0.2 at index 0 and 0.41 at index 3, so a copy into the wrong pair shows up.
        // Switches have two states and get 1 against 0.
        for (int i = 0; i < source.size(); ++i)
        {
            const bool isSwitch = source[i].endsWith ("_b");
            parameter (source[i]).setValueNotifyingHost (isSwitch ? 1.0f : 0.2f + 0.07f * (float)i);
            parameter (target[i]).setValueNotifyingHost (isSwitch ? 0.0f : 0.9f);
            // Parameters may round to their own steps, and 0.2 + 0.07 * i comes close to 0.9 at
            // index 10, so the difference is checked on the stored values and not assumed.
            ASSERT_NE (parameter (source[i]).getValue(), parameter (target[i]).getValue()) << source[i];
        }
    }
    // Returns normalised values in the order of the ids, so two lists can be compared as a whole.
    std::vector<float> values (const juce::StringArray& ids)
    {
        std::vector<float> v;
        for (const auto& id : ids)
            v.push_back (parameter (id).getValue());
        return v;
    }
};
} // namespace

TEST_F (ContextMenusTest, RightClickOpensThePopupOfWhatItHits)
{
    auto& h = *host;
    // Gives a point in host coordinates from an offset inside a child of the arpeggiator panel,
    // for cases where the host itself is the pressed component. Between the mode zones, (22, 5)
    // from the first zone becomes (214, 546).
    const auto inArp = [&h] (juce::Component& c, int dx, int dy)
    { return h.arpPanel.getPosition() + c.getPosition() + juce::Point<int> (dx, dy); };
    struct Case
    {
        const char* what;
        juce::Component* pressed;
        juce::Point<int> at; // in the pressed component
        double vcoShown;
        juce::Component* expected; // null: nothing opens
    };
    // Edges are half-open: the key-hold switch is 40 wide, so offset 40 is already outside, while
    // (39, 39) is still inside the mode switch. On the 126 wide oscillator selector the third key
    // starts at 88.2, so x 80 is key 2 and x 89 is key 3.
    const Case cases[] = {
        {"envelope selector", &h.egSelector, {50, 10}, 1, &menus.egCopyMenu},
        {"filter selector", &h.vcfSelector, {10, 10}, 1, &menus.vcfCopyMenu},
        {"LFO selector", &h.lfoSelector, {60, 20}, 1, &menus.lfoCopyMenu},
        {"oscillator key 1", &h.vcoSelector, {20, 14}, 1, &menus.vcoCopyMenu},
        {"oscillator key 2", &h.vcoSelector, {80, 14}, 2, &menus.vcoCopyMenu},
        {"lamp over key 2", &h.lamps[1], {4, 4}, 1, &menus.vcoCopyMenu},
        // 0.7 of the width and beyond is key 3.
        {"oscillator key 3", &h.vcoSelector, {89, 14}, 1, nullptr},
        {"oscillator 3 shown", &h.vcoSelector, {20, 14}, 3, nullptr},
        {"lamp, oscillator 3 shown", &h.lamps[0], {4, 4}, 3, nullptr},
        {"key-hold switch", host.get(), inArp (h.keyHold, 1, 1), 1, &menus.holdModeMenu},
        {"key-hold's right edge", host.get(), inArp (h.keyHold, 40, 5), 1, nullptr},
        {"mode switch", host.get(), inArp (h.modeSwitch, 39, 39), 1, &menus.arpRangeMenu},
        // Between the zones, inside their union.
        {"between mode zones", host.get(), inArp (h.modeZones[0], 22, 5), 1, &menus.arpRangeMenu},
        {"near the empty zone", host.get(), inArp (h.modeZones[2], 0, 0), 1, nullptr},
        {"unison switch", host.get(), h.unison.getPosition() + juce::Point<int> (10, 10), 1, &menus.detunePanel},
        {"the panel elsewhere", host.get(), {600, 400}, 1, nullptr},
        {"another control", &h.arpPanel, {300, 60}, 1, nullptr},
    };
    for (const auto& c : cases)
    {
        // Without this a popup left by the previous row would stay open and hide that a row
        // expecting null opened nothing.
        menus.hideInlineMenus();
        h.vcoSelector.setValue (c.vcoShown, juce::dontSendNotification);
        rightClick (*c.pressed, c.at);
        EXPECT_EQ (shownPopup(), c.expected) << c.what;
    }
}

TEST_F (ContextMenusTest, RightClickOnNothingKeepsAnOpenPopupAndAnotherReplacesIt)
{
    rightClickInPanel (host->unison.getBounds().getCentre());
    ASSERT_EQ (shownPopup(), &menus.detunePanel);
    // The press hits no target. A right press there leaves the popup alone, unlike the left press
    // tested in LeftPressOutsideEveryPopupClosesThem.
    rightClickInPanel ({600, 400});
    EXPECT_EQ (shownPopup(), &menus.detunePanel);
    rightClick (host->vcfSelector, {5, 5});
    EXPECT_EQ (shownPopup(), &menus.vcfCopyMenu);
}

TEST_F (ContextMenusTest, PopupSizesFollowThePanel)
{
    struct Case
    {
        int w, h;
        int item, itemHeight, detuneW, detuneH, detuneLabel;
    };
    // Sizes scale with the panel and drop the fraction. At 1200 x 760 the item is 100 * 1200 /
    // 1033 = 116.2 wide, so 116, and 20 * 760 / 654 = 23.2 high, so 23.
    const Case cases[] = {
        {1033, 654, 100, 20, 75, 50, 15},
        {2066, 1308, 200, 40, 150, 100, 30},
        {1200, 760, 116, 23, 87, 58, 17},
    };
    for (const auto& c : cases)
    {
        // Each popup is shown after the resize because its size is checked as it stands after
        // opening. Opening at (0, 0) keeps the limits at the panel's edges out of these checks.
        host->setSize (c.w, c.h);
        menus.showCopyFromEgMenu (0, 0);
        EXPECT_EQ (menus.egCopyMenu.getBounds(), juce::Rectangle<int> (0, 0, c.item, 2 * c.itemHeight)) << c.w;
        EXPECT_EQ (menus.egCopyButtons[0].getBounds(), juce::Rectangle<int> (0, 0, c.item, c.itemHeight)) << c.w;
        EXPECT_EQ (menus.egCopyButtons[1].getBounds(), juce::Rectangle<int> (0, c.itemHeight, c.item, c.itemHeight));
        menus.showCopyFromVcfMenu (0, 0);
        EXPECT_EQ (menus.vcfCopyMenu.getBounds(), juce::Rectangle<int> (0, 0, c.item, c.itemHeight)) << c.w;
        EXPECT_EQ (menus.vcfCopyButton.getBounds(), menus.vcfCopyMenu.getLocalBounds()) << c.w;
        menus.showArpRangeMenu (0, 0);
        EXPECT_EQ (menus.arpRangeMenu.getBounds(), juce::Rectangle<int> (0, 0, c.item, 4 * c.itemHeight)) << c.w;
        EXPECT_EQ (menus.arpRangeLabels[3].getBounds(),
                   juce::Rectangle<int> (0, 3 * c.itemHeight, c.item, c.itemHeight));
        menus.showUnisonDetunePanel (0, 0);
        EXPECT_EQ (menus.detunePanel.getBounds(), juce::Rectangle<int> (0, 0, c.detuneW, c.detuneH)) << c.w;
        EXPECT_EQ (menus.detuneLabel.getBounds(), juce::Rectangle<int> (0, 0, c.detuneW, c.detuneLabel)) << c.w;
        // The font follows the label's height after rounding: 15 gives 13.5 and 17 gives 15.3.
        EXPECT_FLOAT_EQ (menus.detuneLabel.getFont().getHeight(), 0.9f * (float)c.detuneLabel) << c.w;
        EXPECT_TRUE (menus.detuneLabel.getFont().isBold());
        const auto knob = host->detuneKnob.getBounds();
        // The casts cut off the fraction of each product separately. For a 75 x 50 popup the knob
        // gets x 3 from 3.75, y 25, width 67 from 67.5 and height 20.
        EXPECT_EQ (knob, juce::Rectangle<int> ((int)(c.detuneW * 0.05), (int)(c.detuneH * 0.5), (int)(c.detuneW * 0.9),
                                               (int)(c.detuneH * 0.4)))
            << c.w;
        // The host does not add the knob to itself, so this shows that the menus have put it into
        // the popup.
        EXPECT_EQ (host->detuneKnob.getParentComponent(), &menus.detunePanel);
    }
}

TEST_F (ContextMenusTest, PopupsStayInsideThePanel)
{
    // A press 10 pixels from the right edge, below the bottom, left of 0.
    menus.showCopyFromLfoMenu (1023, 700);
    // Both coordinates are pulled back by the popup's own size: 1033 - 100 = 933 and 654 - 20 =
    // 634.
    EXPECT_EQ (menus.lfoCopyMenu.getBounds(), juce::Rectangle<int> (933, 634, 100, 20));
    menus.showCopyFromLfoMenu (-5, -30);
    EXPECT_EQ (menus.lfoCopyMenu.getPosition(), juce::Point<int> (0, 0));
    menus.showCopyFromEgMenu (500, 640);
    // The two-row menu is 40 high, so its lowest top is 654 - 40 = 614. The x of 500 fits and
    // stays as given.
    EXPECT_EQ (menus.egCopyMenu.getBounds(), juce::Rectangle<int> (500, 614, 100, 40));
    // The range choice keeps its top 4.4 rows (88 pixels) above the bottom edge.
    menus.showArpRangeMenu (20, 640);
    // 654 - 88 = 566, while the menu itself is 80 high, which leaves 8 pixels free below it.
    EXPECT_EQ (menus.arpRangeMenu.getBounds(), juce::Rectangle<int> (20, 566, 100, 80));
    menus.showUnisonDetunePanel (1030, 650);
    EXPECT_EQ (menus.detunePanel.getBounds(), juce::Rectangle<int> (958, 604, 75, 50));
    // The popup shown last lies in front of everything else.
    menus.showCopyFromVcfMenu (30, 10);
    // JUCE paints children in list order, so the last child is the one in front.
    EXPECT_EQ (host->getChildren().getLast(), &menus.vcfCopyMenu);
}

TEST_F (ContextMenusTest, ItemTextsNameTheOtherModule)
{
    struct Case
    {
        juce::Slider* selector;
        double shown;
        std::function<void()> show;
        std::vector<juce::Button*> items;
        std::vector<const char*> texts;
    };
    auto& m = menus;
    // The items offer the modules that are not shown. The envelope menu has two of them in
    // ascending order, so with EG2 shown the first item is EG1 and the second EG3.
    const Case cases[] = {
        {&host->vcoSelector, 1, [&m] { m.showCopyFromVcoMenu (0, 0); }, {&m.vcoCopyButton}, {"Copy from VCO2"}},
        {&host->vcoSelector, 2, [&m] { m.showCopyFromVcoMenu (0, 0); }, {&m.vcoCopyButton}, {"Copy from VCO1"}},
        {&host->vcfSelector, 1, [&m] { m.showCopyFromVcfMenu (0, 0); }, {&m.vcfCopyButton}, {"Copy from VCF2"}},
        {&host->vcfSelector, 2, [&m] { m.showCopyFromVcfMenu (0, 0); }, {&m.vcfCopyButton}, {"Copy from VCF1"}},
        {&host->lfoSelector, 1, [&m] { m.showCopyFromLfoMenu (0, 0); }, {&m.lfoCopyButton}, {"Copy from LFO2"}},
        {&host->lfoSelector, 2, [&m] { m.showCopyFromLfoMenu (0, 0); }, {&m.lfoCopyButton}, {"Copy from LFO1"}},
        {&host->egSelector,
         1,
         [&m] { m.showCopyFromEgMenu (0, 0); },
         {&m.egCopyButtons[0], &m.egCopyButtons[1]},
         {"Copy from EG2", "Copy from EG3"}},
        {&host->egSelector,
         2,
         [&m] { m.showCopyFromEgMenu (0, 0); },
         {&m.egCopyButtons[0], &m.egCopyButtons[1]},
         {"Copy from EG1", "Copy from EG3"}},
        {&host->egSelector,
         3,
         [&m] { m.showCopyFromEgMenu (0, 0); },
         {&m.egCopyButtons[0], &m.egCopyButtons[1]},
         {"Copy from EG1", "Copy from EG2"}},
    };
    for (const auto& c : cases)
    {
        // The selector is set silently and before the menu is shown, so the text must come from
        // reading the selector when the menu opens, not from a change callback.
        c.selector->setValue (c.shown, juce::dontSendNotification);
        c.show();
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ (c.items[i]->getButtonText(), c.texts[i]) << c.shown;
    }
}

TEST_F (ContextMenusTest, CopyItemFlashesThenCopiesEveryPairWithAGesture)
{
    struct Case
    {
        const char* what;
        juce::Slider* selector;
        double shown;
        std::function<void()> show;
        juce::Button* item;
        juce::StringArray source, target;
        juce::StringArray untouched; // a module that must keep its values
    };
    auto& m = menus;
    // The item and the source list must agree with the module shown. With EG2 shown the second
    // envelope item stands for EG3, whose ids are at the zero-based index 2, and the target is EG2
    // at index 1.
    const Case cases[] = {
        {"VCO2 into VCO1",
         &host->vcoSelector,
         1,
         [&m] { m.showCopyFromVcoMenu (5, 5); },
         &m.vcoCopyButton,
         ContextMenus::vco2Ids,
         ContextMenus::vco1Ids,
         {"ol_tvr_vco3gain_s", "ol_tvr_vco3tof1_b"}},
        {"VCF1 into VCF2",
         &host->vcfSelector,
         2,
         [&m] { m.showCopyFromVcfMenu (5, 5); },
         &m.vcfCopyButton,
         ContextMenus::vcf1Ids,
         ContextMenus::vcf2Ids,
         {}},
        {"LFO2 into LFO1",
         &host->lfoSelector,
         1,
         [&m] { m.showCopyFromLfoMenu (5, 5); },
         &m.lfoCopyButton,
         ContextMenus::lfo2Ids,
         ContextMenus::lfo1Ids,
         {"ol_tvr_lfo2mono_b"}},
        {"EG3 into EG2", &host->egSelector, 2, [&m] { m.showCopyFromEgMenu (5, 5); }, &m.egCopyButtons[1],
         ContextMenus::egIds[2], ContextMenus::egIds[1], ContextMenus::egIds[0]},
        {"EG1 into EG3", &host->egSelector, 3, [&m] { m.showCopyFromEgMenu (5, 5); }, &m.egCopyButtons[0],
         ContextMenus::egIds[0], ContextMenus::egIds[2], ContextMenus::egIds[1]},
    };
    for (const auto& c : cases)
    {
        makeDifferent (c.source, c.target);
        const auto sourceValues = values (c.source);
        // Kept to prove that the click alone copies nothing; the values are compared again before
        // the message loop runs.
        const auto targetBefore = values (c.target);
        const auto untouchedBefore = values (c.untouched);
        std::vector<std::unique_ptr<GestureCounter>> gestures;
        // The counters are attached after the setup and live to the end of the row, so they see
        // the changes made by this copy and none from an earlier row.
        for (const auto& id : c.target)
            gestures.push_back (std::make_unique<GestureCounter> (parameter (id)));

        c.selector->setValue (c.shown, juce::dontSendNotification);
        c.show();
        auto* menu = c.item->getParentComponent();
        // The item's look-and-feel carries the flag that draws it darker, and the test reads the
        // flash from there.
        auto* laf = dynamic_cast<LAFs::ButtonLAF*> (&c.item->getLookAndFeel());
        ASSERT_NE (laf, nullptr);

        // Taken before the click, so the measured time is never shorter than the real delay and
        // the lower bounds below cannot fail from a late reading.
        const double clickedAt = juce::Time::getMillisecondCounterHiRes();
        choose (*c.item);
        EXPECT_TRUE (laf->selected) << c.what << ": the item turns darker at once";
        EXPECT_TRUE (menu->isVisible()) << c.what;
        EXPECT_EQ (values (c.target), targetBefore) << c.what << ": nothing is copied at the click";

        // Waits for the flag to clear and not for a fixed time, so a slow machine does not fail
        // the test. The 1000 ms are the limit for giving up.
        ASSERT_TRUE (MessagePump::runUntil ([laf] { return !laf->selected; }, 1000)) << c.what;
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - clickedAt, (double)ContextMenus::flashMs) << c.what;
        // The comparison is exact and covers the whole list, so the wait ends when the last pair
        // has been copied.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return values (c.target) == sourceValues; }, 1000)) << c.what;
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - clickedAt, (double)ContextMenus::actionMs) << c.what;
        // Lets the closing of the menu finish, in case it comes after the copied values become
        // visible here.
        MessagePump::runFor (10);
        EXPECT_FALSE (menu->isVisible()) << c.what << ": the menu closes with the copy";
        EXPECT_EQ (values (c.source), sourceValues) << c.what;
        // The shown module and the chosen one take part in the copy; a third module must keep its
        // values. An empty list compares equal and checks nothing.
        EXPECT_EQ (values (c.untouched), untouchedBefore) << c.what;
        for (const auto& g : gestures)
        {
            // One begin and one end for each target parameter, so the host sees a complete change
            // gesture for every copied value.
            EXPECT_EQ (g->begins, 1) << c.what;
            EXPECT_EQ (g->ends, 1) << c.what;
        }
    }
}

TEST_F (ContextMenusTest, CopyUsesTheListsOfTheClickEvenWhenTheMenuIsRefilled)
{
    makeDifferent (ContextMenus::vco2Ids, ContextMenus::vco1Ids);
    // Saved before the click, because reading the parameters afterwards could not tell a right
    // copy from one made in the other direction.
    const auto vco2 = values (ContextMenus::vco2Ids);
    host->vcoSelector.setValue (1, juce::dontSendNotification);
    menus.showCopyFromVcoMenu (5, 5);
    choose (menus.vcoCopyButton);
    // Before the copy runs, the user shows oscillator 2 and opens the menu again.
    host->vcoSelector.setValue (2, juce::dontSendNotification);
    // The menu now offers VCO1 as the source. If the copy took its lists when it runs, VCO1 would
    // be written into VCO2 and both checks below would fail.
    menus.showCopyFromVcoMenu (5, 5);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return values (ContextMenus::vco1Ids) == vco2; }, 1000));
    EXPECT_EQ (values (ContextMenus::vco2Ids), vco2);
}

TEST_F (ContextMenusTest, CopySkipsPairsWithoutAParameter)
{
    parameter ("ol_tvr_eg1atck_s").setValueNotifyingHost (0.1f);
    parameter ("ol_tvr_eg2atck_s").setValueNotifyingHost (0.6f);
    parameter ("ol_tvr_eg1dcy_s").setValueNotifyingHost (0.3f);
    parameter ("ol_tvr_eg2dcy_s").setValueNotifyingHost (0.7f);
    // The second source does not exist and the fourth source has no target. The first and third
    // pairs must still be copied, so a gap may neither stop the loop nor move later pairs.
    menus.copyParameterValues ({"ol_tvr_eg1atck_s", "no_such_id", "ol_tvr_eg1dcy_s", "ol_tvr_eg1rls_s"},
                               {"ol_tvr_eg2atck_s", "ol_tvr_eg2stn_s", "ol_tvr_eg2dcy_s"});
    EXPECT_EQ (parameter ("ol_tvr_eg2atck_s").getValue(), parameter ("ol_tvr_eg1atck_s").getValue());
    EXPECT_EQ (parameter ("ol_tvr_eg2dcy_s").getValue(), parameter ("ol_tvr_eg1dcy_s").getValue());
    // 0.3 was given to ol_tvr_eg1dcy_s above. If the unknown source were dropped from its list and
    // the rest moved up, that value would land in this parameter.
    EXPECT_NE (parameter ("ol_tvr_eg2stn_s").getValue(), 0.3f);
}

TEST_F (ContextMenusTest, HoldModeItemOffersTheOtherModeAndSwitchesToIt)
{
    // Both directions are tested: from 1 the item offers Stack and leads to 0, from 0 it offers
    // Classic and leads to 1.
    for (const float mode : {1.0f, 0.0f})
    {
        setPlainValue ("ol_tvr_arpholdmode_b", mode);
        menus.showArpHoldModeSwitch (100, 100);
        EXPECT_EQ (menus.holdModeLabel.getText(), mode > 0.5f ? "Switch to Stack" : "Switch to Classic");
        EXPECT_EQ (menus.holdModeLabel.getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
        const auto idle = juce::Colour (0xE6D3D3D3);
        EXPECT_EQ (menus.holdModeLabel.findColour (juce::Label::backgroundColourId), idle);
        EXPECT_EQ (menus.holdModeLabel.findColour (juce::Label::textColourId), juce::Colours::black);

        choose (menus.holdModeLabel);
        EXPECT_EQ (menus.holdModeLabel.findColour (juce::Label::backgroundColourId), juce::Colour (0xE6555555));
        // The colour has changed, but the parameter must still hold the old mode until the message
        // loop runs.
        EXPECT_EQ (plainValue ("ol_tvr_arpholdmode_b"), mode);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return plainValue ("ol_tvr_arpholdmode_b") != mode; }, 1000));
        EXPECT_EQ (plainValue ("ol_tvr_arpholdmode_b"), 1.0f - mode);
        // The item must be back in its idle colour by the time the mode has changed, or the next
        // opening would show it dark.
        EXPECT_EQ (menus.holdModeLabel.findColour (juce::Label::backgroundColourId), idle);
        MessagePump::runFor (10);
        EXPECT_FALSE (menus.holdModeMenu.isVisible());
    }
}

TEST_F (ContextMenusTest, RangeChoiceMarksTheCurrentRangeAndSetsTheChosenOne)
{
    // The mark is a tick and a space. The other rows start with two spaces, so the texts differ in
    // their prefix alone and keep the same length.
    const juce::String tick = juce::String::charToString (0x2713) + " ";
    for (const int current : {0, 2, 3})
    {
        // The menu is opened again after each change, since the tick is expected to follow the
        // parameter's value at opening.
        setPlainValue ("ol_tvr_arpmodrange_s", (float)current);
        menus.showArpRangeMenu (40, 40);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (menus.arpRangeLabels[(size_t)i].getText(),
                       (i == current ? tick : juce::String ("  ")) + juce::String (i) + " Oct");
    }
    setPlainValue ("ol_tvr_arpmodrange_s", 3.0f);
    menus.showArpRangeMenu (40, 40);
    // The label's index is the range itself, so index 1 must lead to a value of 1. Starting from 3
    // makes sure that the parameter has to move.
    choose (menus.arpRangeLabels[1]);
    EXPECT_EQ (menus.arpRangeLabels[1].findColour (juce::Label::backgroundColourId), juce::Colour (0xE6555555));
    ASSERT_TRUE (MessagePump::runUntil ([&] { return plainValue ("ol_tvr_arpmodrange_s") == 1.0f; }, 1000));
    MessagePump::runFor (10);
    EXPECT_FALSE (menus.arpRangeMenu.isVisible());
    EXPECT_EQ (menus.arpRangeLabels[1].findColour (juce::Label::backgroundColourId), juce::Colour (0xE6D3D3D3));
}

// Checks that an action still waiting when the panel is destroyed does not run afterwards, for the
// three kinds of item that act with a delay.
TEST_F (ContextMenusTest, ClosingThePanelSoonAfterAChoiceChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<juce::Component&(ContextMenus&)> open; // shows the popup, returns the item to choose
        juce::StringArray watched;
    };
    const Case cases[] = {
        {"copy item",
         [] (ContextMenus& m) -> juce::Component&
         {
             m.showCopyFromVcfMenu (5, 5);
             return m.vcfCopyButton;
         },
         ContextMenus::vcf1Ids},
        {"hold mode",
         [] (ContextMenus& m) -> juce::Component&
         {
             m.showArpHoldModeSwitch (5, 5);
             return m.holdModeLabel;
         },
         {"ol_tvr_arpholdmode_b"}},
        {"range",
         [] (ContextMenus& m) -> juce::Component&
         {
             m.showArpRangeMenu (5, 5);
             return m.arpRangeLabels[3];
         },
         {"ol_tvr_arpmodrange_s"}},
    };
    for (const auto& c : cases)
    {
        // A new host for each row, because the previous row ends by destroying its own.
        host = std::make_unique<Host> (processor);
        // VCF1 is shown below and would take the values of VCF2, so the watched ids must differ
        // from the source or a late copy would go unnoticed.
        makeDifferent (ContextMenus::vcf2Ids, ContextMenus::vcf1Ids);
        host->vcfSelector.setValue (1, juce::dontSendNotification);
        auto& item = c.open (host->menus);
        const auto before = values (c.watched);
        // The same two steps as choose(), written out because that helper uses the menus
        // reference, which belongs to the first host.
        host->menus.mouseDown (mouseEventAt (item, item.getLocalBounds().getCentre().toFloat(), leftButton()));
        click (item);
        // Long enough for the loop to run with the item chosen, but the action must still be
        // pending, so this time has to stay below the menus' action delay.
        MessagePump::runFor (50);
        host.reset(); // the editor closes
        // A callback that outlived the panel would get its turn here, about 300 ms after the click
        // in total.
        MessagePump::runFor (250);
        EXPECT_EQ (values (c.watched), before) << c.what;
    }
}

TEST_F (ContextMenusTest, LeftPressOutsideEveryPopupClosesThem)
{
    struct Case
    {
        const char* what;
        juce::Component* pressed;
        bool keepsPopup;
    };
    // What counts is which component was pressed, not where or whether it can be seen: an item of
    // the hidden envelope menu keeps the detune popup open too.
    const Case cases[] = {
        {"the detune knob inside the popup", &host->detuneKnob, true},
        {"the popup's background", &menus.detunePanel, true},
        {"another popup, hidden", &menus.egCopyButtons[0], true},
        {"another control", &host->vcfSelector, false},
        {"the panel itself", host.get(), false},
        {"the unison switch", &host->unison, false},
    };
    for (const auto& c : cases)
    {
        // Opened again for each row, because a row that closes the popup would otherwise decide
        // the result of the next.
        menus.showUnisonDetunePanel (300, 300);
        press (*c.pressed, {1, 1}, leftButton());
        EXPECT_EQ (menus.detunePanel.isVisible(), c.keepsPopup) << c.what;
    }
}

TEST_F (ContextMenusTest, PressOutsideAnOpenPresetBrowserClosesIt)
{
    struct Case
    {
        const char* what;
        bool open, asking;
        juce::Point<int> at; // in the panel
        juce::ModifierKeys mods;
        bool closes;
    };
    const auto left = leftButton();
    const auto right = rightButton();
    // The browser covers x 258 to 774 and y 14 to 341. Its left edge itself counts as outside, so
    // a press at 258 closes it and one at 259 does not. Either mouse button closes it, but not
    // while it waits for an answer.
    const Case cases[] = {
        {"left, outside", true, false, {100, 500}, left, true},
        {"right, outside", true, false, {100, 500}, right, true},
        {"inside", true, false, {300, 100}, left, false},
        // On its edge is not inside.
        {"on its left edge", true, false, {258, 100}, left, true},
        {"just inside its left edge", true, false, {259, 100}, left, false},
        {"outside, while it asks a question", true, true, {100, 500}, left, false},
        {"closed already", false, false, {100, 500}, left, false},
    };
    for (const auto& c : cases)
    {
        host->browser.setVisible (c.open);
        host->asking = c.asking;
        press (*host, c.at, c.mods);
        // A browser that was closed before the press must stay closed, so the expected state is
        // open and not closed by the press.
        EXPECT_EQ (host->browser.isVisible(), c.open && !c.closes) << c.what;
    }
}

TEST_F (ContextMenusTest, DetuneKnobInThePopupMovesItsParameter)
{
    menus.showUnisonDetunePanel (300, 300);
    EXPECT_EQ (host->detuneKnob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    // Compares addresses: the knob must use the very object handed to the menus, not another one
    // of the same type.
    EXPECT_EQ (&host->detuneKnob.getLookAndFeel(), &host->detuneLAF);
    const float before = parameter ("ol_tvr_vdetune_s").getValue();
    // Negative y is upwards, which raises the value of this rotary style. The parameter follows
    // through the host's attachment.
    drag (host->detuneKnob, {0.0f, -40.0f});
    EXPECT_GT (parameter ("ol_tvr_vdetune_s").getValue(), before);
    EXPECT_TRUE (menus.detunePanel.isVisible());
}

TEST_F (ContextMenusTest, PopupsPicture)
{
    ScopedPixelFont font;
    host->setSize (1033, 654);
    setPlainValue ("ol_tvr_arpmodrange_s", 2.0f);
    // The selectors are set before their menus are shown, because the item texts are filled in at
    // that moment.
    host->egSelector.setValue (2, juce::dontSendNotification);
    // The show methods leave other popups open, unlike a right click through mouseDown, so one
    // picture can hold all seven side by side.
    menus.showCopyFromEgMenu (40, 40);
    host->vcoSelector.setValue (1, juce::dontSendNotification);
    menus.showCopyFromVcoMenu (180, 40);
    menus.showCopyFromVcfMenu (320, 40);
    menus.showCopyFromLfoMenu (460, 40);
    menus.showArpHoldModeSwitch (40, 140);
    menus.showArpRangeMenu (180, 140);
    menus.showUnisonDetunePanel (320, 140);
    menus.vcfCopyLAF.selected = true; // as during its flash
    // The picture shows the popups only.
    for (auto* c : host->getChildren())
    {
        // Hiding a child does not change the list being walked. The popups are children of the
        // host like the controls and are kept by comparing pointers.
        const auto all = popups();
        if (std::find (all.begin(), all.end(), c) == all.end())
            c->setVisible (false);
    }
    const auto image = ComponentImage::render (*host, 1033, 654);
    // The files are there to be looked at, at normal and at triple size. The test passes or fails
    // on the pixels checked below.
    const auto review =
        juce::File (TAVRO_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile ("build/review");
    ComponentImage::writePng (image.getClippedImage ({0, 0, 600, 240}), review.getChildFile ("popups.png"));
    ComponentImage::writePng (
        image.getClippedImage ({0, 0, 600, 240}).rescaled (1800, 720, juce::Graphics::lowResamplingQuality),
        review.getChildFile ("popups_x3.png"));

    // Light-grey items, the flashing one darker, the detune popup dark grey.
    const auto item = image.getPixelAt (menus.vcoCopyMenu.getBounds().getCentreX(), menus.vcoCopyMenu.getY() + 2);
    // Sampled two pixels below the top edge, where the item's fill is expected and not its centred
    // text.
    const auto flashing = image.getPixelAt (menus.vcfCopyMenu.getBounds().getCentreX(), menus.vcfCopyMenu.getY() + 2);
    EXPECT_GT (item.getBrightness(), 0.7f);
    EXPECT_LT (flashing.getBrightness(), item.getBrightness());
    // The popup colours have an alpha of 0xE6, about 0.9, so the picture holds a mix with the
    // host's background. For the light grey the red part is about 0.9 * 211 + 0.1 * 42 = 194, not
    // 211.
    const auto over = [] (juce::Colour top) { return juce::Colour (0xff2a2d31).overlaidWith (top); };
    EXPECT_TRUE (ComponentImage::pixelIs (image, menus.holdModeMenu.getPosition() + juce::Point<int> (2, 2),
                                          over (juce::Colour (0xE6D3D3D3)), 2));
    EXPECT_TRUE (ComponentImage::pixelIs (image, menus.detunePanel.getPosition() + juce::Point<int> (2, 2),
                                          over (juce::Colour (0xE6555555)), 2));
}
