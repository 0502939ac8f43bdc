#include "MainPanelTestSupport.h"
#include "processor/GlobalSettings.h"
#include "support/gui/RepaintCounter.h"

#include <cmath>

// The 30 ms timer feeds the pictures and lamps from the value mirrors and
// follows the forced oversampling mode; the 50 ms one picks up restored
// states; the panic button resets the voices at the next block.

TEST_F (MainPanelTest, NoisePictureFollowsTheNoiseSectionWithinItsLimits)
{
    auto& g = open();
    // Before any value arrives the mirror holds the high-pass default, 10 Hz,
    // below the picture's 20 Hz floor.
    tick (PluginGUI::displayTimer);
    EXPECT_EQ (g.noiseScope.highPassCutoff, 20.0f);

    const struct
    {
        float type, lowPass, highPass, lowPassRes, highPassRes, levelDb;
        int wantType;
        float wantLowPassQ, wantHighPassQ, wantLevel;
    } cases[] = {
        {0.0f, 200.0f, 20.0f, 0.1f, 0.1f, -90.0f, 0, 0.6f, 0.6f, 0.0f},
        {3.0f, 20000.0f, 20000.0f, 3.0f, 1.5f, 0.0f, 3, 9.0f, 9.0f, 1.0f},
        {2.0f, 5000.0f, 300.0f, 0.71f, 1.2f, -45.0f, 2, 4.26f, 7.2f, 0.5f},
    };
    for (const auto& c : cases)
    {
        setPlainValue ("ol_tvr_noitype_s", c.type);
        setPlainValue ("ol_tvr_noilpf_s", c.lowPass);
        setPlainValue ("ol_tvr_noihpf_s", c.highPass);
        setPlainValue ("ol_tvr_noilpres_s", c.lowPassRes);
        setPlainValue ("ol_tvr_noihpres_s", c.highPassRes);
        setPlainValue ("ol_tvr_noilevel_s", c.levelDb);
        tick (PluginGUI::displayTimer);
        SCOPED_TRACE (c.wantType);
        EXPECT_EQ (g.noiseScope.noiseType, c.wantType);
        EXPECT_NEAR (g.noiseScope.lowPassCutoff, c.lowPass, 0.5f);
        EXPECT_NEAR (g.noiseScope.highPassCutoff, c.highPass, 0.5f);
        EXPECT_NEAR (g.noiseScope.lowPassQ, c.wantLowPassQ, 1e-3f);
        EXPECT_NEAR (g.noiseScope.highPassQ, c.wantHighPassQ, 1e-3f);
        EXPECT_NEAR (g.noiseScope.level, c.wantLevel, 1e-4f);
    }
}

TEST_F (MainPanelTest, OscillatorPictureShowsTheSelectedOscillatorAndNeverNoise)
{
    auto& g = open();
    setPlainValue ("ol_tvr_vco1gain_s", -20.0f);
    setPlainValue ("ol_tvr_vco1wave_s", 0.25f);
    setPlainValue ("ol_tvr_vco1width_s", 0.3f);
    setPlainValue ("ol_tvr_vco2gain_s", 0.0f);
    setPlainValue ("ol_tvr_vco2wave_s", 0.75f);
    setPlainValue ("ol_tvr_vco2width_s", 0.8f);
    setPlainValue ("ol_tvr_vco3gain_s", -40.0f);
    setPlainValue ("ol_tvr_vco3wshape_s", 2.0f);

    const struct
    {
        double selector;
        float level, morph, duty;
    } cases[] = {
        {1.0, 0.4f, 0.25f, 0.3f},
        {2.0, 0.8f, 0.75f, 0.8f},
        {3.0, 0.0f, 2.0f / 3.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        g.vcoSelector.setValue (c.selector, juce::dontSendNotification);
        tick (PluginGUI::displayTimer);
        SCOPED_TRACE (c.selector);
        EXPECT_EQ (g.vcoScope.getRate(), 1.0f);
        EXPECT_NEAR (g.vcoScope.getLevel(), c.level, 1e-4f);
        EXPECT_NEAR (g.vcoScope.getMorph(), c.morph, 1e-4f);
        EXPECT_NEAR (g.vcoScope.getDutyCycle(), c.duty, 1e-4f);
        EXPECT_FALSE (g.vcoScope.isNoiseMode());
    }
}

TEST_F (MainPanelTest, LfoPictureFollowsTheSelectedLfoAndShowsNoiseForTheRandomWave)
{
    auto& g = open();
    setPlainValue ("ol_tvr_lfo1rate_s", 2.0f);
    setPlainValue ("ol_tvr_lfo1depth_s", 0.5f);
    setPlainValue ("ol_tvr_lfo2rate_s", 7.5f);
    setPlainValue ("ol_tvr_lfo2depth_s", 1.0f);
    setPlainValue ("ol_tvr_lfo2wave_s", 3.0f);

    const struct
    {
        double selector;
        float lfo1Wave;
        float rate, level;
        bool noise;
    } cases[] = {
        {1.0, 0.0f, 2.0f, 0.4f, false}, {1.0, 2.0f, 2.0f, 0.4f, false}, {1.0, 3.0f, 2.0f, 0.4f, true},
        {2.0, 0.0f, 7.5f, 0.8f, true},  {1.0, 1.0f, 2.0f, 0.4f, false},
    };
    for (const auto& c : cases)
    {
        setPlainValue ("ol_tvr_lfo1wave_s", c.lfo1Wave);
        g.lfoSelector.setValue (c.selector, juce::dontSendNotification);
        tick (PluginGUI::displayTimer);
        SCOPED_TRACE (testing::Message() << "LFO " << c.selector << ", wave " << c.lfo1Wave);
        EXPECT_NEAR (g.lfoScope.getRate(), c.rate, 1e-4f);
        EXPECT_NEAR (g.lfoScope.getLevel(), c.level, 1e-4f);
        EXPECT_EQ (g.lfoScope.isNoiseMode(), c.noise);
    }
}

TEST_F (MainPanelTest, EnvelopePictureShowsTheSelectedEnvelope)
{
    auto& g = open();
    for (int n = 1; n <= 3; ++n)
    {
        const auto id = [n] (const char* stage) { return "ol_tvr_eg" + juce::String (n) + stage + "_s"; };
        setPlainValue (id ("atck"), 100.0f * (float)n);
        setPlainValue (id ("dcy"), 200.0f * (float)n);
        setPlainValue (id ("stn"), 0.2f * (float)n);
        setPlainValue (id ("rls"), 300.0f * (float)n);
    }
    // Each envelope's settings, as the picture maps them: different pictures
    // for different envelopes, the same one again for the same envelope.
    std::array<std::array<float, 4>, 3> shown{};
    for (int n = 1; n <= 3; ++n)
    {
        g.egSelector.setValue (n, juce::dontSendNotification);
        tick (PluginGUI::displayTimer);
        shown[(size_t)n - 1] = {g.envelopeScope.getAttack(), g.envelopeScope.getDecay(), g.envelopeScope.getSustain(),
                                g.envelopeScope.getRelease()};
        EXPECT_NEAR (g.envelopeScope.getSustain(), 0.2f * (float)n, 1e-4f) << "envelope " << n;
    }
    EXPECT_NE (shown[0], shown[1]);
    EXPECT_NE (shown[1], shown[2]);
    g.egSelector.setValue (1, juce::dontSendNotification);
    tick (PluginGUI::displayTimer);
    EXPECT_EQ (g.envelopeScope.getAttack(), shown[0][0]);
}

// Lamp n is lit while oscillator n feeds either filter, hidden panels too;
// a lamp that already shows the right state gets no click.
TEST_F (MainPanelTest, OscillatorLampsFollowTheFilterRoutesOfEveryOscillator)
{
    auto& g = open();
    int lampClicks = 0;
    for (auto& lamp : g.vcoLamps)
        lamp.onClick = [&lampClicks] { ++lampClicks; };

    const struct
    {
        const char* what;
        std::array<float, 6> routes; // vco1 toF1, toF2, vco2 toF1, toF2, vco3 toF1, toF2
        std::array<bool, 3> lit;
    } cases[] = {
        {"none", {0, 0, 0, 0, 0, 0}, {false, false, false}},
        {"oscillator 2 to filter 2", {0, 0, 0, 1, 0, 0}, {false, true, false}},
        {"1 to filter 1, 3 to both", {1, 0, 0, 0, 1, 1}, {true, false, true}},
        {"all to filter 1", {1, 0, 1, 0, 1, 0}, {true, true, true}},
    };
    const char* ids[] = {"ol_tvr_vco1tof1_b", "ol_tvr_vco1tof2_b", "ol_tvr_vco2tof1_b",
                         "ol_tvr_vco2tof2_b", "ol_tvr_vco3tof1_b", "ol_tvr_vco3tof2_b"};
    for (const auto& c : cases)
    {
        for (size_t i = 0; i < 6; ++i)
            setPlainValue (ids[i], c.routes[i]);
        // The panels' switches follow their parameters asynchronously.
        MessagePump::runFor (20);
        tick (PluginGUI::displayTimer);
        for (size_t n = 0; n < 3; ++n)
            EXPECT_EQ (g.vcoLamps[n].getToggleState(), c.lit[n]) << c.what << ", lamp " << n + 1;
    }
    const int clicksSoFar = lampClicks;
    tick (PluginGUI::displayTimer, 3);
    EXPECT_EQ (lampClicks, clicksSoFar) << "a steady state sets no lamp";
    EXPECT_FALSE (g.vco2Panel.isVisible()) << "oscillator 2's lamp was fed from a hidden panel";
}

TEST_F (MainPanelTest, PlateLampIsLitExactlyWhileThePlateIsAboveZero)
{
    setPlainValue ("ol_tvr_plate_s", 30.0f);
    auto& g = open();
    EXPECT_TRUE (g.plateLamp.getToggleState()) << "from construction on";
    setPlainValue ("ol_tvr_plate_s", 0.0f);
    MessagePump::runFor (20);
    EXPECT_FALSE (g.plateLamp.getToggleState());
    click (g.plateLamp);
    EXPECT_FALSE (g.plateLamp.getToggleState()) << "a click does not light it";
}

TEST_F (MainPanelTest, OversamplingButtonShowsOnlyWhileTheModeFollowsTheParameter)
{
    auto& mode = GlobalSettings::globalForceOsMode();
    const auto saved = mode.load();
    mode.store (2);
    auto& g = open();
    EXPECT_FALSE (g.oversamplingButton.isVisible()) << "hidden from construction";

    for (int m : {0, 1, 0, 2})
    {
        mode.store (m);
        tick (PluginGUI::displayTimer);
        EXPECT_EQ (g.oversamplingButton.isVisible(), m == 0) << "mode " << m;
        EXPECT_EQ (g.cachedForceOsMode, m);
    }
    mode.store (saved);
}

TEST_F (MainPanelTest, RestoredStateRefreshesTheMatrixPanelOnce)
{
    auto& g = open();
    // A state whose matrix shows the second envelope with one connection.
    const auto target = processor.getModRouteTable().getTargetsForSource ("EG2")[0];
    juce::MemoryBlock state;
    {
        PluginProcessor other;
        other.setLastModSource ("EG2");
        other.setModConnection ("EG2", target, true);
        other.getStateInformation (state);
    }
    tick (PluginGUI::restoreTimer); // whatever the processor's own start left
    processor.routesDirty.store (false);
    tick (PluginGUI::restoreTimer);
    EXPECT_FALSE (processor.routesDirty.load()) << "nothing restored, nothing to do";
    ASSERT_NE (processor.currentModSource, "EG2");

    loadState (state);
    processor.routesDirty.store (false); // as the audio thread would, before the tick
    ASSERT_TRUE (processor.stateRestored.load());
    tick (PluginGUI::restoreTimer);
    EXPECT_FALSE (processor.stateRestored.load());
    EXPECT_TRUE (processor.routesDirty.load());
    EXPECT_EQ (processor.currentModSource, "EG2");
    ASSERT_EQ (g.modMatrix.getTargetTags().size(), 1u);

    processor.routesDirty.store (false);
    tick (PluginGUI::restoreTimer);
    EXPECT_FALSE (processor.routesDirty.load()) << "taken once";
}

// A load by the preset browser raises its own flag next to the processor's:
// the panel takes both in one refresh.
TEST_F (MainPanelTest, BrowserLoadRefreshesTheMatrixPanelOnce)
{
    auto& g = open();
    tick (PluginGUI::restoreTimer); // the browser starts with its flag raised
    EXPECT_FALSE (g.presetManager.panelRefreshPending);

    processor.routesDirty.store (false);
    loadState (savedState());
    g.presetManager.panelRefreshPending = true;
    tick (PluginGUI::restoreTimer);
    EXPECT_FALSE (g.presetManager.panelRefreshPending);
    EXPECT_FALSE (processor.stateRestored.load());
    EXPECT_TRUE (processor.routesDirty.load());

    processor.routesDirty.store (false);
    tick (PluginGUI::restoreTimer);
    EXPECT_FALSE (processor.routesDirty.load()) << "taken once";
}

// A state the host restores names another preset: the browser's name row
// follows it.
TEST_F (MainPanelTest, HostRestoreRenamesTheBrowsersPreset)
{
    const auto root = PresetStore::presetsRoot();
    ASSERT_TRUE (root.createDirectory());
    ASSERT_TRUE (root.getChildFile ("Bass.TVRPreset").replaceWithData ("x", 1));
    juce::MemoryBlock state;
    {
        PluginProcessor other;
        other.setExtraProperty ("Bass", "ol_tvr_presetname", "EXTRA");
        other.getStateInformation (state);
    }
    auto& g = open();
    tick (PluginGUI::restoreTimer);
    ASSERT_NE (g.presetManager.presetNameButton.getButtonText(), "Bass");
    loadState (state);
    tick (PluginGUI::restoreTimer);
    EXPECT_EQ (g.presetManager.presetNameButton.getButtonText(), "Bass");
    root.getChildFile ("Bass.TVRPreset").deleteFile();
}

// A held chord sounds; a click on the panic button silences it at the next
// block and the request is taken then: a note played afterwards sounds.
TEST_F (MainPanelTest, PanicButtonSilencesHeldNotesAtTheNextBlockOnly)
{
    prepareToPlayDry();
    auto& g = open();

    strike ({48, 55, 60});
    ASSERT_GT (playBlock(), 0.01f) << "the chord sounds";

    click (g.panicButton);
    click (g.panicButton); // a second click before the block changes nothing more
    playBlock();
    EXPECT_LT (playBlock(), 1e-4f) << "silent after the reset";

    strike ({64});
    EXPECT_GT (playBlock(), 0.01f) << "the request was taken once";
}

// The pictures repaint themselves when what they show changes; the panel's
// tick neither repaints them nor itself while nothing changes.
TEST_F (MainPanelTest, SteadyTickRepaintsNothing)
{
    auto& g = open();
    tick (PluginGUI::displayTimer, 2);
    auto& panel = RepaintCounter::installOn (g);
    std::vector<RepaintCounter*> displays;
    for (juce::Component* c : std::initializer_list<juce::Component*>{&g.vcoScope, &g.lfoScope, &g.envelopeScope})
        displays.push_back (&RepaintCounter::installOn (*c));
    panel.reset(); // a child's repaint reaches its parent, installing one too
    tick (PluginGUI::displayTimer, 5);
    EXPECT_EQ (panel.count(), 0);
    for (auto* d : displays)
        EXPECT_EQ (d->count(), 0);
}
