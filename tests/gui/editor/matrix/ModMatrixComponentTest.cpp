#include "MatrixTestSupport.h"

TEST_F (MatrixTest, AFreshInstanceShowsLfo1AndItsTargetsInTableOrder)
{
    EXPECT_EQ (processor.currentModSource, "LFO1");
    EXPECT_EQ (processor.getLastModSource(), "LFO1");
    EXPECT_EQ (header(), "LFO1");
    EXPECT_EQ (sources().getSelected(), juce::StringArray ("LFO1"));

    const auto& allowed = processor.getModRouteTable().getTargetsForSource ("LFO1");
    ASSERT_GT (allowed.size(), 20);
    EXPECT_EQ (rowKeys (targets()), allowed);
    for (int i = 0; i < targets().getNumRows(); ++i)
    {
        EXPECT_EQ (targets().getRow (i).label, targets().getRow (i).key);
        EXPECT_FALSE (targets().getRow (i).selected) << targets().getRow (i).key;
    }
    EXPECT_TRUE (panel->getTargetTags().empty());
    EXPECT_TRUE (panel->getSourceButtons().empty());

    // The ten sources in offer order, with their labels.
    const juce::StringArray keys{"LFO1", "LFO2", "EG1", "EG2", "EG3", "VELO", "WHEEL", "AT", "ARP", "KB"};
    const juce::StringArray labels{"LFO1",     "LFO2",      "EG1",        "EG2",    "EG3",
                                   "Velocity", "Mod Wheel", "Aftertouch", "Accent", "KBD"};
    EXPECT_EQ (rowKeys (sources()), keys);
    for (int i = 0; i < sources().getNumRows(); ++i)
        EXPECT_EQ (sources().getRow (i).label, labels[i]);
}

// A click on a target row connects it; every allowed target of the source is
// written, the audio side is told, a tag appears and the source is marked.
TEST_F (MatrixTest, ConnectingAndClearingATarget)
{
    processor.routesDirty.store (false);
    clickRow (targets(), "VCO1 Tune");

    EXPECT_TRUE (processor.isModConnected ("LFO1", "VCO1 Tune"));
    EXPECT_TRUE (processor.routesDirty.load());
    EXPECT_EQ (names (panel->getTargetTags()), juce::StringArray ("VCO1 Tune"));
    EXPECT_EQ (header(), " * LFO1");
    EXPECT_TRUE (rowOf (sources(), "LFO1")->marked);
    EXPECT_FALSE (rowOf (sources(), "LFO2")->marked);
    // Written for every allowed target, false for the others.
    const auto group = processor.findModMatrixTree().getChildWithProperty (Consts::modSourceProperty, "LFO1");
    ASSERT_TRUE (group.isValid());
    for (const auto& t : processor.getModRouteTable().getTargetsForSource ("LFO1"))
    {
        const juce::Identifier property (Consts::modConnectionPrefix + sanitiseForId (t));
        ASSERT_TRUE (group.hasProperty (property)) << t;
        EXPECT_EQ ((bool)group[property], t == "VCO1 Tune") << t;
    }

    // The audio thread takes the flag at its next block and plays the route.
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.routesDirty.load());
    EXPECT_TRUE (processor.getRouteConnectionFlag (Consts::modSourceNames.indexOf ("LFO1"),
                                                   Consts::modTargetNames.indexOf ("VCO1 Tune")));

    clickRow (targets(), "VCF1 Freq");
    EXPECT_EQ (names (panel->getTargetTags()), juce::StringArray ({"VCO1 Tune", "VCF1 Freq"}));
    clickRow (targets(), "VCO1 Tune");
    clickRow (targets(), "VCF1 Freq");
    EXPECT_FALSE (processor.isModConnected ("LFO1", "VCO1 Tune"));
    EXPECT_TRUE (processor.routesDirty.load());
    EXPECT_TRUE (panel->getTargetTags().empty()) << "the last tag goes with the last connection";
    EXPECT_EQ (header(), "LFO1") << "the marker goes too";
    EXPECT_FALSE (rowOf (sources(), "LFO1")->marked);
}

TEST_F (MatrixTest, ChoosingASourceLoadsItsTargetsAndClosesTheTargetList)
{
    processor.setModConnection ("VELO", "VCF1 Res", true);
    targets().getSearchBox().setText ("vcf", true);
    targets().getHeader().triggerClick();
    ASSERT_TRUE (MessagePump::runUntil ([this] { return targets().isPopupVisible(); }, 1000));

    clickRow (sources(), "VELO");
    EXPECT_EQ (processor.currentModSource, "VELO");
    EXPECT_EQ (processor.getLastModSource(), "VELO");
    EXPECT_FALSE (targets().isPopupVisible());
    EXPECT_EQ (targets().getSelected(), juce::StringArray ("VCF1 Res"));
    EXPECT_EQ (names (panel->getTargetTags()), juce::StringArray ("VCF1 Res"));
    // The search text stays and filters the new targets.
    for (const auto& key : rowKeys (targets()))
        EXPECT_TRUE (key.containsIgnoreCase ("vcf")) << key;
    EXPECT_EQ (rowKeys (targets()).size(), 4);
}

// Each row's knob is attached to its route's amount parameter, one-sided for
// the unipolar routes.
TEST_F (MatrixTest, AmountKnobsAreUnipolarOrBipolarAsTheirRoutes)
{
    for (const juce::String source : {"LFO1", "EG3", "WHEEL"})
    {
        clickRow (sources(), source);
        const auto& routes = processor.getModRouteTable().getRoutesForSource (source);
        ASSERT_EQ (targets().getNumRows(), (int)routes.size());
        int unipolar = 0;
        for (size_t i = 0; i < routes.size(); ++i)
        {
            auto& row = targets().getRow ((int)i);
            const bool one = routes[i].kind == ModRouteTarget::unipolar;
            unipolar += one ? 1 : 0;
            EXPECT_EQ (row.unipolar, one) << source << " " << row.key;
            ASSERT_NE (row.attachment, nullptr) << source << " " << row.key;
            EXPECT_EQ (row.knob.getMinimum(), one ? 0.0 : -1000.0) << row.key;
            EXPECT_EQ (row.knob.getMaximum(), 1000.0) << row.key;
        }
        EXPECT_GT (unipolar, 0) << source;
        EXPECT_LT (unipolar, (int)routes.size()) << source;
    }
    // Turning a knob sets the route's amount.
    auto* row = rowOf (targets(), "VCF1 Freq");
    ASSERT_NE (row, nullptr);
    row->knob.setValue (-400.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue ("tvr_amt_WHEEL__VCF1_Freq")->load(), -400.0f);
}

// A click on a tag shows the sources that drive its target, by their keys
// and in key order; a click on one of them switches the panel to it.
TEST_F (MatrixTest, TagsAndSourceButtons)
{
    processor.setModConnection ("VELO", "VCO1 Tune", true);
    processor.setModConnection ("EG3", "VCO1 Tune", true);
    clickRow (targets(), "VCO1 Tune");
    auto* tag = tagOf ("VCO1 Tune");
    ASSERT_NE (tag, nullptr);
    tag->setToggleState (!tag->getToggleState(), juce::sendNotificationSync); // the click, as the button runs it
    EXPECT_EQ (panel->getFocusedTarget(), "VCO1 Tune");
    EXPECT_EQ (names (panel->getSourceButtons()), juce::StringArray ({"EG3", "VELO", "LFO1"}));
    for (const auto& b : panel->getSourceButtons())
        EXPECT_EQ (b->getParentComponent(), panel.get());

    // The click runs to its end with the button in place; the switch follows.
    juce::Component::SafePointer<MToggleButton> clicked (panel->getSourceButtons()[1].get());
    clicked->setToggleState (!clicked->getToggleState(), juce::sendNotificationSync);
    EXPECT_NE (clicked.getComponent(), nullptr) << "the button deleted itself during its own click";
    EXPECT_EQ (processor.currentModSource, "LFO1");
    ASSERT_TRUE (MessagePump::runUntil ([this] { return processor.currentModSource == "VELO"; }, 1000));
    EXPECT_EQ (clicked.getComponent(), nullptr);
    EXPECT_EQ (header(), " * Velocity");
    EXPECT_TRUE (panel->getSourceButtons().empty()) << "a change of source hides the buttons";
    EXPECT_TRUE (panel->getFocusedTarget().isEmpty());
    EXPECT_EQ (names (panel->getTargetTags()), juce::StringArray ("VCO1 Tune"));
    EXPECT_EQ (targets().getSelected(), juce::StringArray ("VCO1 Tune"));

    // Losing the focused target's connection removes its buttons.
    tagOf ("VCO1 Tune")->setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (panel->getSourceButtons().size(), 3u);
    clickRow (targets(), "VCO1 Tune");
    EXPECT_TRUE (panel->getFocusedTarget().isEmpty());
    EXPECT_TRUE (panel->getSourceButtons().empty());
}

// A click that switches the source and deletes the clicked button, pressed
// and released as the framework does, many times over: nothing of the
// button is touched after it has gone (run under ASan to see it).
TEST_F (MatrixTest, ClickingSourceButtonsOverAndOver)
{
    processor.setModConnection ("VELO", "VCO1 Tune", true);
    processor.setModConnection ("LFO1", "VCO1 Tune", true);
    for (int round = 0; round < 20; ++round)
    {
        panel->refreshFromProcessor();
        tagOf ("VCO1 Tune")->setToggleState (true, juce::sendNotificationSync);
        ASSERT_EQ (panel->getSourceButtons().size(), 2u);
        const auto other = processor.currentModSource == "VELO" ? 1 : 0;
        auto* button = panel->getSourceButtons()[(size_t)other].get();
        const auto wanted = button->getButtonText();
        button->triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return processor.currentModSource == wanted; }, 1000)) << round;
    }
}

TEST_F (MatrixTest, ReloadShowsTheStatesLastSource)
{
    PluginProcessor other;
    other.setModConnection ("EG2", "VCF1 Res", true);
    other.setLastModSource ("EG2");
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    clickRow (sources(), "VELO");
    targets().getHeader().triggerClick();
    ASSERT_TRUE (MessagePump::runUntil ([this] { return targets().isPopupVisible(); }, 1000));
    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    panel->refreshFromProcessor();

    EXPECT_EQ (processor.currentModSource, "EG2");
    EXPECT_EQ (header(), " * EG2");
    EXPECT_FALSE (targets().isPopupVisible());
    EXPECT_EQ (rowKeys (targets()), processor.getModRouteTable().getTargetsForSource ("EG2"));
    EXPECT_EQ (names (panel->getTargetTags()), juce::StringArray ("VCF1 Res"));

    // A state without a last source keeps the one shown.
    PluginProcessor blank;
    blank.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    panel->refreshFromProcessor();
    EXPECT_EQ (processor.currentModSource, "EG2");
    EXPECT_EQ (processor.getLastModSource(), "EG2");
}

TEST_F (MatrixTest, AReopenedPanelShowsTheSourceTheLastOneShowed)
{
    clickRow (sources(), "WHEEL");
    panel.reset();
    processor.setLastModSource ("EG1");
    openPanel();
    EXPECT_EQ (processor.currentModSource, "WHEEL");
    EXPECT_EQ (header(), "Mod Wheel");
    EXPECT_EQ (rowKeys (targets()), processor.getModRouteTable().getTargetsForSource ("WHEEL"));

    // A new instance starts from its state's last source.
    PluginProcessor second;
    second.setLastModSource ("EG3");
    ModMatrixComponent secondPanel (second);
    EXPECT_EQ (second.currentModSource, "EG3");
}

// At 251 x 295 (collapsed, in a 1033 x 654 editor) the shares of the size,
// truncated.
TEST_F (MatrixTest, LayoutAt251By295)
{
    EXPECT_EQ (sources().getBounds(), juce::Rectangle<int> (0, 7, 100, 287));
    EXPECT_EQ (targets().getBounds(), juce::Rectangle<int> (100, 7, 150, 287));
    EXPECT_EQ (panel->getTagsViewport().getBounds(), juce::Rectangle<int> (10, 30, 230, 30));
    EXPECT_EQ (panel->getSourceButtonArea(), juce::Rectangle<int> (12, 66, 238, 17));
    // Behind both choosers, so that their open lists cover it.
    const auto order = [this] (juce::Component& c) { return panel->getIndexOfChildComponent (&c); };
    EXPECT_LT (order (panel->getTagsViewport()), order (sources()));
    EXPECT_LT (order (sources()), order (targets()));

    // Tags: 3 pixels apart from a 3-pixel margin, 13 high, wrapping inside the viewport.
    for (const auto* t : {"VCO1 Tune", "VCO2 Tune", "VCO3 Tune", "VCF1 Freq", "VCF2 Freq", "M Tune"})
        processor.setModConnection ("LFO1", t, true);
    processor.setModConnection ("VELO", "VCF1 Freq", true);
    panel->refreshFromProcessor();
    const auto& tags = panel->getTargetTags();
    ASSERT_EQ (tags.size(), 6u);
    EXPECT_EQ (tags[0]->getPosition(), juce::Point<int> (3, 3));
    int rows = 1;
    for (size_t i = 0; i < tags.size(); ++i)
    {
        EXPECT_EQ (tags[i]->getHeight(), 13);
        EXPECT_LE (tags[i]->getRight(), 230 - 3) << tags[i]->getButtonText();
        if (i > 0 && tags[i]->getY() > tags[i - 1]->getY())
        {
            ++rows;
            EXPECT_EQ (tags[i]->getX(), 3);
            EXPECT_EQ (tags[i]->getY(), tags[i - 1]->getY() + 13 + 3);
        }
        else if (i > 0)
        {
            EXPECT_EQ (tags[i]->getX(), tags[i - 1]->getRight() + 3);
        }
    }
    EXPECT_GT (rows, 1) << "six tags do not fit one row of 230 pixels";
    EXPECT_GE (panel->getTagsContent().getHeight(), tags.back()->getBottom() + 3);

    tagOf ("VCF1 Freq")->setToggleState (true, juce::sendNotificationSync);
    const auto& buttons = panel->getSourceButtons();
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->getBounds().getTopLeft(), juce::Point<int> (12, 68));
    EXPECT_EQ (buttons[0]->getHeight(), 13);
    EXPECT_EQ (buttons[1]->getX(), buttons[0]->getRight() + 3);
    EXPECT_LT (order (*buttons[0]), order (sources()));
}

TEST_F (MatrixTest, APressOutsideAnOpenListClosesIt)
{
    const auto open = [this] (MultiSelectDropdown& d)
    {
        // No button held meanwhile, or the panel's own timer closes the list again.
        input.modifiers = juce::ModifierKeys();
        if (!d.isPopupVisible())
            d.getHeader().triggerClick();
        return MessagePump::runUntil ([&d] { return d.isPopupVisible(); }, 1000);
    };
    struct Case
    {
        const char* what;
        juce::Point<float> pointer; // in the panel
        bool buttonDown;
        bool sourcesClose, targetsClose;
    };
    const Case cases[] = {
        {"pressed far outside the panel", {600.0f, -300.0f}, true, true, true},
        {"pressed over the target list", {120.0f, 150.0f}, true, true, false},
        {"pressed over the source list", {50.0f, 150.0f}, true, false, true},
        {"pointer outside, no button", {600.0f, -300.0f}, false, false, false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (open (sources()));
        ASSERT_TRUE (open (targets()));
        input.pointer = c.pointer; // the panel stands at the origin of the screen
        input.modifiers =
            c.buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        panel->timerCallback();
        EXPECT_EQ (!sources().isPopupVisible(), c.sourcesClose) << c.what;
        EXPECT_EQ (!targets().isPopupVisible(), c.targetsClose) << c.what;
    }

    // Nothing closes while the pointer is on an amount knob of the target list.
    ASSERT_TRUE (open (sources()));
    ASSERT_TRUE (open (targets()));
    auto& knob = targets().getRow (0).knob;
    input.pointer = knob.localPointToGlobal (knob.getLocalBounds().getCentre()).toFloat();
    input.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    panel->timerCallback();
    EXPECT_TRUE (sources().isPopupVisible());
    EXPECT_TRUE (targets().isPopupVisible());
    input.modifiers = juce::ModifierKeys();
}

// Its timer only watches for presses outside the lists: a panel left alone
// asks for no painting.
TEST_F (MatrixTest, AnIdlePanelCostsNoRepaintOverASecond)
{
    processor.setModConnection ("LFO1", "VCO1 Tune", true);
    panel->refreshFromProcessor();
    auto& repaints = RepaintCounter::installOn (*panel);
    MessagePump::runFor (1000);
    EXPECT_EQ (repaints.count(), 0);
    panel->refreshFromProcessor();
    EXPECT_GT (repaints.count(), 0) << "the counter sees the panel's repaints";
}
