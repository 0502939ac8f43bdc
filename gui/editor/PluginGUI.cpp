/*
 * Builds the main panel and keeps it in step with the processor. All instances of a module share
 * one slot, and a selector decides which is visible; the choice is stored with the state, as is
 * the panel size. The display timer copies parameter values into the scopes, sets the lamps and
 * switches knobs on or off by modifier keys, while the restore timer picks up states loaded
 * elsewhere. Two more timers run on demand, for the matrix animation and the keyboard highlight.
 * The selected group and instance, the A/B slots and the matrix state live in the processor, so
 * they survive a closed window.
 */
#include "gui/editor/PluginGUI.h"

#include "gui/editor/ControlBinding.h"
#include "gui/widgets/InputState.h"
#include "processor/Consts.h"
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"

#include <BinaryData.h>
#include <cmath>

namespace
{
using PanelLayout::CanvasRect;

juce::Rectangle<float> toRectangle (CanvasRect r)
{
    return {r.x, r.y, r.w, r.h};
}

juce::Image embeddedImage (const char* data, int size)
{
    // The image cache lets an editor reopened soon after reuse the decoded picture instead of
    // decoding it again.
    return juce::ImageCache::getFromMemory (data, size);
}

// Rounds to the nearest integer, halves to even (the default rounding mode).
int roundHalfEven (float v)
{
    return (int)std::nearbyint (v);
}

// A stored panel choice: the entry as an integer when it lies in 1..count,
// else 1 (also for a missing entry, which reads as "INVALID", and for text
// that is no number).
int storedChoice (const juce::var& entry, int count)
{
    // sliderValueChanged stores the slider's double, so 2.0 reads back as 2, and as text "2.0"
    // does too. A stored 3 with a count of 2 gives 1.
    const int n = entry.toString() == "INVALID" ? 0 : (int)entry;
    return n >= 1 && n <= count ? n : 1;
}

// The two overloads let showInstance take both arrays of panels, such as egPanels, and arrays of
// pointers, such as the one vcoPanels returns.
juce::Component& componentOf (juce::Component& c)
{
    return c;
}
juce::Component& componentOf (juce::Component* c)
{
    return *c;
}

// Hides every instance of a module, then shows instance n (from 1); none
// for n out of range.
template <typename Panels> void showInstance (Panels&& panels, int n)
{
    for (auto& panel : panels)
        componentOf (panel).setVisible (false);
    if (n >= 1 && n <= (int)panels.size())
        componentOf (panels[(size_t)n - 1]).setVisible (true);
}

constexpr int instancesOfGroup (int group)
{
    // Groups run 0 oscillators, 1 filters, 2 envelopes, 3 LFOs, as in getSelectedPanelBounds. The
    // numbers must agree with the counts in selectors(), or the arrow keys would skip an instance
    // or ask for one that does not exist.
    return group == 0 || group == 2 ? 3 : 2;
}
} // namespace

PluginGUI::PluginGUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), vco1Panel (p, Layout::oscillatorSlot.x, Layout::oscillatorSlot.y,
                                                                Layout::oscillatorSlot.w, Layout::oscillatorSlot.h),
      vco2Panel (p, Layout::oscillatorSlot.x, Layout::oscillatorSlot.y, Layout::oscillatorSlot.w,
                 Layout::oscillatorSlot.h),
      vco3Panel (p, Layout::oscillatorSlot.x, Layout::oscillatorSlot.y, Layout::oscillatorSlot.w,
                 Layout::oscillatorSlot.h),
      vcf1Panel (p, Layout::filterSlot.x, Layout::filterSlot.y, Layout::filterSlot.w, Layout::filterSlot.h),
      vcf2Panel (p, Layout::filterSlot.x, Layout::filterSlot.y, Layout::filterSlot.w, Layout::filterSlot.h),
      egPanels{{
          {p, Layout::envelopeSlot.x, Layout::envelopeSlot.y, Layout::envelopeSlot.w, Layout::envelopeSlot.h,
           "ol_tvr_eg1atck_s", "ol_tvr_eg1dcy_s", "ol_tvr_eg1stn_s", "ol_tvr_eg1rls_s"},
          {p, Layout::envelopeSlot.x, Layout::envelopeSlot.y, Layout::envelopeSlot.w, Layout::envelopeSlot.h,
           "ol_tvr_eg2atck_s", "ol_tvr_eg2dcy_s", "ol_tvr_eg2stn_s", "ol_tvr_eg2rls_s"},
          {p, Layout::envelopeSlot.x, Layout::envelopeSlot.y, Layout::envelopeSlot.w, Layout::envelopeSlot.h,
           "ol_tvr_eg3atck_s", "ol_tvr_eg3dcy_s", "ol_tvr_eg3stn_s", "ol_tvr_eg3rls_s"},
      }},
      noisePanel (p, Layout::noiseSlot.x, Layout::noiseSlot.y, Layout::noiseSlot.w, Layout::noiseSlot.h),
      lfoPanels{{
          {p, Layout::lfoSlot.x, Layout::lfoSlot.y, Layout::lfoSlot.w, Layout::lfoSlot.h, "ol_tvr_lfo1rate_s",
           "ol_tvr_lfo1wave_s", "ol_tvr_lfo1delay_s", "ol_tvr_lfo1depth_s", "ol_tvr_lfo1trig_b", "ol_tvr_lfo1sync_b",
           ""},
          {p, Layout::lfoSlot.x, Layout::lfoSlot.y, Layout::lfoSlot.w, Layout::lfoSlot.h, "ol_tvr_lfo2rate_s",
           "ol_tvr_lfo2wave_s", "ol_tvr_lfo2delay_s", "ol_tvr_lfo2depth_s", "ol_tvr_lfo2trig_b", "ol_tvr_lfo2sync_b",
           "ol_tvr_lfo2mono_b"},
      }},
      arpPanel (p, Layout::arpeggiatorSlot.x, Layout::arpeggiatorSlot.y, Layout::arpeggiatorSlot.w,
                Layout::arpeggiatorSlot.h),
      arpDisplay (p, Layout::arpeggiatorDisplay.x, Layout::arpeggiatorDisplay.y, Layout::arpeggiatorDisplay.w,
                  Layout::arpeggiatorDisplay.h),
      presetManager (p), modMatrix (p), matrixCollapsedBounds (toRectangle (Layout::matrixCollapsed)),
      matrixExpandedBounds (toRectangle (Layout::matrixExpanded)),
      vcf1Response (p, "ol_tvr_vcf1freq_s", "ol_tvr_vcf1res_s", "ol_tvr_vcf1type_s"),
      vcf2Response (p, "ol_tvr_vcf2freq_s", "ol_tvr_vcf2res_s", "ol_tvr_vcf2type_s"),
      contextMenus (p, *this, detuneKnob, detuneLAF), attachments (p.getValueTreeState()),
      unisonAttachment (p.getValueTreeState(), "ol_tvr_unison_b", unisonButton),
      oversamplingAttachment (p.getValueTreeState(), "ol_tvr_os_b", oversamplingButton)
{
    for (juce::Slider* s : {&detuneKnob, &outputKnob, &playingModeSwitch, &pitchBendRangeKnob, &glideSwitch,
                            &glideCurveSwitch, &glideTimeKnob, &masterTuneKnob, &plateKnob})
        attachments.attach (*s);

    setName ("PGUI");
    // Presses on any child reach mouseDown too (the context menus).
    addMouseListener (this, true);
    // The arrow keys move the keyboard selection.
    setWantsKeyboardFocus (true);

    // This panel only holds these four pictures; PluginEditor paints them behind it, choosing the
    // overlays by the selectors' values.
    backgroundImage = embeddedImage (BinaryData::_TVR_background_png, BinaryData::_TVR_background_pngSize);
    vco2OverlayImage = embeddedImage (BinaryData::_TVR_overlay_VCO2_png, BinaryData::_TVR_overlay_VCO2_pngSize);
    vco3OverlayImage = embeddedImage (BinaryData::_TVR_overlay_VCO3_png, BinaryData::_TVR_overlay_VCO3_pngSize);
    vcf2OverlayImage = embeddedImage (BinaryData::_TVR_overlay_VCF2_png, BinaryData::_TVR_overlay_VCF2_pngSize);

    attachButtonLookAndFeel (oversamplingButton, oversamplingLAF);
    // Run once here so that the button's visibility fits the global mode before the display
    // timer's first tick.
    updateOversamplingButton();

    for (auto* panel : vcoPanels())
        addAndMakeVisible (*panel);
    for (auto* panel : vcfPanels())
        addAndMakeVisible (*panel);
    for (auto& panel : egPanels)
        addAndMakeVisible (panel);
    addAndMakeVisible (noisePanel);
    for (auto& panel : lfoPanels)
        addAndMakeVisible (panel);
    addAndMakeVisible (arpPanel);
    addAndMakeVisible (arpDisplay);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&vcoScope, &lfoScope, &vcf1Response,
                                                                      &vcf2Response, &envelopeScope, &noiseScope})
        addAndMakeVisible (*c);

    attachSliderLookAndFeel (outputKnob, outputLAF);
    attachSliderLookAndFeel (playingModeSwitch, playingModeLAF);
    playingModeLAF.showTextBox = false;
    attachSliderLookAndFeel (pitchBendRangeKnob, pitchBendRangeLAF);
    attachSliderLookAndFeel (glideSwitch, glideLAF);
    glideLAF.showTextBox = false;
    attachSliderLookAndFeel (glideCurveSwitch, glideCurveLAF);
    glideCurveLAF.showTextBox = false;
    attachSliderLookAndFeel (glideTimeKnob, glideTimeLAF);

    // A right press goes through to the panel, which opens the detune popup.
    attachButtonLookAndFeel (unisonButton, unisonLAF);
    unisonButton.rightClickPassThrough = true;

    attachSliderLookAndFeel (masterTuneKnob, masterTuneLAF);

    attachButtonLookAndFeel (plateLamp, plateLampLAF);
    // The lamp is an indicator: its state follows plateKnob, here and in sliderValueChanged, so a
    // click must not flip it.
    plateLamp.setClickingTogglesState (false);
    attachSliderLookAndFeel (plateKnob, plateLAF);
    plateLamp.setToggleState (plateKnob.getValue() > 0.0, juce::sendNotification);

    attachButtonLookAndFeel (panicButton, panicLAF);
    panicLAF.releaseDelayMs = panicReleaseDelayMs;

    // Has to come after the addAndMakeVisible calls above, which show every instance. Each
    // selector now hides all but the stored one; a later add would bring the hidden ones back.
    setUpSelectors();

    // Added after the module panels and the scopes, so the matrix lies in front of those it
    // overlaps. The preset manager, added later still, lies in front of the matrix.
    addAndMakeVisible (modMatrix);

    // A panel opened after the matrix was left expanded starts expanded: the
    // click runs the expansion, which the first layout completes at once.
    attachButtonLookAndFeel (matrixToggle, matrixToggleLAF);
    matrixToggle.setToggleState (processor.matrixExpanded.load(), juce::sendNotification);

    for (size_t i = 0; i < vcoLamps.size(); ++i)
    {
        attachButtonLookAndFeel (vcoLamps[i], vcoLampLAFs[i]);
        // Set by updateLamps from the routing buttons; a click must not change them.
        vcoLamps[i].setClickingTogglesState (false);
    }

    addAndMakeVisible (presetManager);

    // These two run until the destructor. The highlight and matrix timers are started when needed
    // and stopped by their own callbacks, or for the matrix by a layout.
    startTimer (displayTimer, displayTimerMs);
    startTimer (restoreTimer, restoreTimerMs);

    attachButtonLookAndFeel (abSwitch, abSwitchLAF);
    attachButtonLookAndFeel (abCopyButton, abCopyLAF);
    // Set without a notification, because a click would run switchAbSlot, which saves one state
    // and loads another just for opening the window. The copy button's image set, normally chosen
    // there, is therefore set by hand on the next line.
    abSwitch.setToggleState (processor.abSlot != 0, juce::dontSendNotification);
    abCopyLAF.selectImageSet (processor.abSlot != 0);

    setUpContextMenus();
}

void PluginGUI::setUpContextMenus()
{
    // The menus get pointers to this panel's own children, so those must stay at a fixed address
    // for as long as the menus are used. The browser is reached through callbacks that ask for its
    // state at the time of the call, not a copy taken here.
    auto& t = contextMenus.targets;
    t.vcoSelector = &vcoSelector;
    t.vcfSelector = &vcfSelector;
    t.egSelector = &egSelector;
    t.lfoSelector = &lfoSelector;
    t.vcoLamps = {&vcoLamps[0], &vcoLamps[1]};
    t.keyHoldButton = &arpPanel.keyHoldButton;
    t.rangeZones.add (&arpPanel.modeSwitch);
    for (auto& zone : arpPanel.modeButtons)
        t.rangeZones.add (&zone);
    t.unisonButton = &unisonButton;
    t.presetBrowser = &presetManager;
    t.isBrowserOpen = [this] { return presetManager.isBrowserOpen(); };
    t.isBrowserAsking = [this] { return presetManager.isAnyPanelShowing(); };
    t.closeBrowser = [this] { presetManager.setBrowserOpen (false); };
}

void PluginGUI::mouseDown (const juce::MouseEvent& event)
{
    contextMenus.mouseDown (event);
}

PluginGUI::~PluginGUI()
{
    // A knob switched off while the editor closes would otherwise stay
    // silent until another editor opens.
    reactivateAllKnobs();
    stopTimer (displayTimer);
    stopTimer (restoreTimer);
    stopTimer (highlightTimer);
    stopTimer (matrixMoveTimer);
}

std::array<ModulePanel*, 3> PluginGUI::vcoPanels()
{
    // Gathers separate members under their common base. The order matters: showInstance shows
    // instance n by taking entry n - 1.
    return {&vco1Panel, &vco2Panel, &vco3Panel};
}

std::array<ModulePanel*, 2> PluginGUI::vcfPanels()
{
    return {&vcf1Panel, &vcf2Panel};
}

//==============================================================================
void PluginGUI::placeComponent (CanvasRect rect, juce::Component& component)
{
    // The conversion uses the panel's present size, so a placement holds only until the next
    // resize and resized() has to repeat it.
    const auto r = PanelLayout::canvasToPixels (rect, getWidth(), getHeight());
    component.setBounds (r.x, r.y, r.w, r.h);
}

void PluginGUI::placeSlider (const PanelLayout::SliderPlace& place, juce::Slider& slider, LAFs::SliderLAF& look)
{
    ControlBinding::placeSlider (slider, look, PanelLayout::canvasToPixels (place.rect, getWidth(), getHeight()));
}

void PluginGUI::placeButton (CanvasRect rect, juce::Button& button, LAFs::ButtonLAF& look)
{
    ControlBinding::placeButton (button, look, PanelLayout::canvasToPixels (rect, getWidth(), getHeight()));
}

void PluginGUI::attachSliderLookAndFeel (juce::Slider& slider, LAFs::SliderLAF& look)
{
    // The panel is passed twice, as the parent of the control and as its listener. That is how a
    // slider's changes reach sliderValueChanged and, in the method below, a button's clicks reach
    // buttonClicked.
    ControlBinding::attachSlider (*this, slider, look, *this);
}

void PluginGUI::attachButtonLookAndFeel (juce::Button& button, LAFs::ButtonLAF& look)
{
    ControlBinding::attachButton (*this, button, look, *this);
}

void PluginGUI::resized()
{
    // Hidden instances are placed too, so a selector only has to change visibility and needs no
    // new layout. It also lets getSelectedPanelBounds use the first instance of a group for all of
    // them.
    for (auto* panel : vcoPanels())
        placeComponent (Layout::oscillatorSlot, *panel);
    for (auto* panel : vcfPanels())
        placeComponent (Layout::filterSlot, *panel);
    for (auto& panel : egPanels)
        placeComponent (Layout::envelopeSlot, panel);
    placeComponent (Layout::noiseSlot, noisePanel);
    for (auto& panel : lfoPanels)
        placeComponent (Layout::lfoSlot, panel);
    placeComponent (Layout::arpeggiatorSlot, arpPanel);
    placeComponent (Layout::arpeggiatorDisplay, arpDisplay);

    placeSlider (Layout::outputKnob, outputKnob, outputLAF);
    placeSlider (Layout::playingModeSwitch, playingModeSwitch, playingModeLAF);
    placeSlider (Layout::pitchBendRangeKnob, pitchBendRangeKnob, pitchBendRangeLAF);
    placeSlider (Layout::glideSwitch, glideSwitch, glideLAF);
    placeSlider (Layout::glideCurveSwitch, glideCurveSwitch, glideCurveLAF);
    placeSlider (Layout::glideTimeKnob, glideTimeKnob, glideTimeLAF);
    placeButton (Layout::unisonButton, unisonButton, unisonLAF);
    placeSlider (Layout::oscillatorSelector, vcoSelector, vcoSelectorLAF);
    placeSlider (Layout::filterSelector, vcfSelector, vcfSelectorLAF);
    placeSlider (Layout::envelopeSelector, egSelector, egSelectorLAF);
    placeSlider (Layout::lfoSelector, lfoSelector, lfoSelectorLAF);
    placeSlider (Layout::masterTuneKnob, masterTuneKnob, masterTuneLAF);
    placeButton (Layout::plateLamp, plateLamp, plateLampLAF);
    placeSlider (Layout::plateKnob, plateKnob, plateLAF);
    placeComponent (Layout::presetBrowser, presetManager);
    placeButton (Layout::matrixToggle, matrixToggle, matrixToggleLAF);

    // A layout ends any matrix animation: the panel goes to its rest place.
    stopTimer (matrixMoveTimer);
    // The toggle, not the animation's progress, decides the rest place, so a resize halfway
    // through a move ends at the target. Canvas coordinates are cut to whole units before scaling:
    // 12.7 becomes 12.
    const auto rest = (matrixToggle.getToggleState() ? matrixExpandedBounds : matrixCollapsedBounds);
    placeComponent (
        {(float)(int)rest.getX(), (float)(int)rest.getY(), (float)(int)rest.getWidth(), (float)(int)rest.getHeight()},
        modMatrix);

    placeComponent (Layout::oscillatorScope, vcoScope);
    placeComponent (Layout::filter1Response, vcf1Response);
    placeComponent (Layout::filter2Response, vcf2Response);
    placeComponent (Layout::envelopeScope, envelopeScope);
    placeComponent (Layout::noiseScope, noiseScope);
    placeComponent (Layout::lfoScope, lfoScope);
    placeButton (Layout::abSwitch, abSwitch, abSwitchLAF);
    placeButton (Layout::abCopyButton, abCopyButton, abCopyLAF);
    placeButton (Layout::panicButton, panicButton, panicLAF);
    placeButton (Layout::oversamplingButton, oversamplingButton, oversamplingLAF);
    for (size_t i = 0; i < vcoLamps.size(); ++i)
        placeButton (Layout::oscillatorLamps[i], vcoLamps[i], vcoLampLAFs[i]);
}

void PluginGUI::saveSizeToState()
{
    // The same two entries that PluginEditor's destructor writes and its applyInitialSize reads.
    // The panel fills the editor, so both have the same size.
    processor.setExtraProperty (getWidth(), Consts::widthKey, Consts::extraTreeType);
    processor.setExtraProperty (getHeight(), Consts::heightKey, Consts::extraTreeType);
}

void PluginGUI::updateOversamplingButton()
{
    // The display timer calls this when the global mode differs from the cached one; storing it
    // first keeps the next tick quiet. The button shows only in mode 0, and the panel is repainted
    // only when its visibility really changes.
    cachedForceOsMode = GlobalSettings::globalForceOsMode().load();
    const bool shown = cachedForceOsMode == 0;
    if (oversamplingButton.isVisible() != shown)
    {
        oversamplingButton.setVisible (shown);
        repaint();
    }
}

//==============================================================================
void PluginGUI::buttonClicked (juce::Button* button)
{
    if (button == &panicButton)
        // The audio thread empties the note queue and resets every voice at
        // its next block; nothing here touches a voice.
        processor.getSynth().requestVoiceReset();
    else if (button == &matrixToggle)
        startMatrixAnimation();
    else if (button == &abSwitch)
        switchAbSlot();
    else if (button == &abCopyButton)
        copyToOtherAbSlot();
    // The lamps, unison and oversampling need nothing here; the copy-from
    // items are the context menus' own.
}

void PluginGUI::switchAbSlot()
{
    // The toggle has already flipped when the click arrives, so it names the slot being entered.
    // Going from A to B gives true: the live state is saved to block 0 and block 1 is loaded.
    const bool toB = abSwitch.getToggleState();
    abCopyLAF.selectImageSet (toB);
    processor.abSlot = toB ? 1 : 0;
    auto& left = processor.abStateBlocks[toB ? 0 : 1];
    const auto& loaded = processor.abStateBlocks[toB ? 1 : 0];
    // The live state is saved before the other slot is loaded over it; the other way round the
    // sound being left would be lost.
    processor.getStateInformation (left);
    // A slot never filled gives no bytes: the sound stays, and that slot
    // starts as a copy of the one just left.
    processor.setStateInformation (loaded.getData(), (int)loaded.getSize());
    repaint (abCopyButton.getBounds());
    presetManager.refreshPresetName();
    refreshMatrixFromState();
}

void PluginGUI::copyToOtherAbSlot()
{
    // Writes the live state to the slot that is not selected: block 1 while A is on, block 0 while
    // B is on. The loaded sound stays as it is.
    processor.getStateInformation (processor.abStateBlocks[abSwitch.getToggleState() ? 0 : 1]);
    refreshMatrixFromState();
}

void PluginGUI::sliderValueChanged (juce::Slider* slider)
{
    // The selectors' choices are kept as extra entries of the state, under each selector's key,
    // where setUpSelectors finds them at the next opening. Keyboard selection ends up here too, as
    // applyKeyboardSelection only sets the slider's value.
    for (const auto& s : selectors())
        if (slider == &s.slider)
        {
            // A selector's copy-from menu names the module shown when it opened.
            s.copyMenu.setVisible (false);
            processor.setExtraProperty (s.slider.getValue(), s.key, Consts::extraTreeType);
            (this->*s.show) ((int)s.slider.getValue());
            return;
        }
    if (slider == &plateKnob)
        plateLamp.setToggleState (plateKnob.getValue() > 0.0, juce::sendNotification);
}

//==============================================================================
void PluginGUI::timerCallback (int timerId)
{
    switch (timerId)
    {
        case displayTimer:
            // The setting is global and nothing tells this panel of a change, so each tick
            // compares it with the cached mode.
            if (GlobalSettings::globalForceOsMode().load() != cachedForceOsMode)
                updateOversamplingButton();
            // The pictures repaint themselves when what they show changes,
            // so they are not asked to here.
            updateDisplays();
            break;
        case restoreTimer:
            takeRestoredState();
            break;
        case highlightTimer:
            fadeHighlight();
            break;
        case matrixMoveTimer:
            moveMatrix();
            break;
        default:
            break;
    }
}

void PluginGUI::updateDisplays()
{
    const auto& mirror = processor.getMirror();
    const auto value = [&mirror] (FixedParameter p) { return mirror.get (p); };

    // Rounded, then limited to the four types: 1.6 reads as 2, and a value beyond the range as the
    // nearest end.
    noiseScope.noiseType = juce::jlimit (0, 3, roundHalfEven (value (FixedParameter::noiseType)));
    noiseScope.lowPassCutoff = juce::jlimit (200.0f, 20000.0f, value (FixedParameter::noiseLpf));
    noiseScope.highPassCutoff = juce::jlimit (20.0f, 20000.0f, value (FixedParameter::noiseHpf));
    // The resonance is multiplied by 6 and held within 0.1 to 9: 0.5 gives 3, 0 is raised to 0.1
    // so that the Q never reaches zero, and anything above 1.5 stays at 9.
    noiseScope.lowPassQ = juce::jlimit (0.1f, 9.0f, 6.0f * value (FixedParameter::noiseLpfRes));
    noiseScope.highPassQ = juce::jlimit (0.1f, 9.0f, 6.0f * value (FixedParameter::noiseHpfRes));
    // Maps decibels to a share of full level: -90 gives 0, -45 gives 0.5 and 0 gives 1.
    noiseScope.level = (juce::jlimit (-90.0f, 0.0f, value (FixedParameter::noiseLevel)) + 90.0f) / 90.0f;

    updateLamps();
    updateKnobActivation();

    struct LfoSource
    {
        FixedParameter rate, depth, wave;
    };
    static constexpr std::array<LfoSource, 2> lfoSources{{
        {FixedParameter::lfo1Rate, FixedParameter::lfo1Depth, FixedParameter::lfo1Wave},
        {FixedParameter::lfo2Rate, FixedParameter::lfo2Depth, FixedParameter::lfo2Wave},
    }};
    const auto lfo = lfoSelector.getValue();
    // Both values are checked before the cast, so the index below is 0 or 1. At any other selector
    // value the scope keeps its last shape.
    if (lfo == 1.0 || lfo == 2.0)
    {
        const auto& s = lfoSources[(size_t)lfo - 1];
        // The factor 0.8 matches the top value that oscillatorLevel gives at 0 dB, so a depth of 1
        // gets the same level as a full oscillator.
        lfoScope.setShape (value (s.rate), 0.8f * value (s.depth), 0.0f, 0.5f);
        // Waves 0 to 2 pass through and all others share mode 3: 1.4 becomes 1, while 5 and -1
        // both become 3.
        const int wave = roundHalfEven (value (s.wave));
        lfoScope.setMode (wave >= 0 && wave <= 2 ? wave : 3);
    }

    // Oscillator levels run from -40 dB (silent) to 0 dB.
    const auto oscillatorLevel = [] (float gainDb) { return (gainDb + 40.0f) * 0.8f / 40.0f; };
    // The level function above turns -40 dB into 0, -20 dB into 0.4 and 0 dB into 0.8. For the
    // third oscillator, shapes 0 to 3 become 0, 1/3, 2/3 and 1 on the morph range.
    const auto vco = vcoSelector.getValue();
    if (vco == 1.0)
        vcoScope.setShape (1.0f, oscillatorLevel (value (FixedParameter::vco1Gain)), value (FixedParameter::vco1Wave),
                           value (FixedParameter::vco1Width));
    else if (vco == 2.0)
        vcoScope.setShape (1.0f, oscillatorLevel (value (FixedParameter::vco2Gain)), value (FixedParameter::vco2Wave),
                           value (FixedParameter::vco2Width));
    else if (vco == 3.0)
        // The third oscillator's four shapes spread over the morph range.
        vcoScope.setShape (1.0f, oscillatorLevel (value (FixedParameter::vco3Gain)),
                           value (FixedParameter::vco3Shape) / 3.0f, 0.5f);

    // Row n - 1 belongs to envelope n, and the columns follow the order in which setEnvelope is
    // called below: attack, decay, sustain, release.
    static constexpr std::array<std::array<FixedParameter, 4>, 3> envelopes{{
        {FixedParameter::eg1Attack, FixedParameter::eg1Decay, FixedParameter::eg1Sustain, FixedParameter::eg1Release},
        {FixedParameter::eg2Attack, FixedParameter::eg2Decay, FixedParameter::eg2Sustain, FixedParameter::eg2Release},
        {FixedParameter::eg3Attack, FixedParameter::eg3Decay, FixedParameter::eg3Sustain, FixedParameter::eg3Release},
    }};
    const auto eg = egSelector.getValue();
    if (eg == 1.0 || eg == 2.0 || eg == 3.0)
    {
        const auto& e = envelopes[(size_t)eg - 1];
        envelopeScope.setEnvelope (value (e[0]), value (e[1]), value (e[2]), value (e[3]));
    }
}

void PluginGUI::updateLamps()
{
    // A lamp is lit while at least one of its oscillator's two route buttons is on. The buttons
    // are read even on hidden panels, so all lamps stay right whichever oscillator is shown. The
    // rows are in lamp order, and vcoLamps needs an entry for each.
    const std::array<std::pair<juce::Button*, juce::Button*>, 3> routes{{
        {&vco1Panel.toF1Button, &vco1Panel.toF2Button},
        {&vco2Panel.toF1Button, &vco2Panel.toF2Button},
        {&vco3Panel.toF1Button, &vco3Panel.toF2Button},
    }};
    for (size_t i = 0; i < routes.size(); ++i)
    {
        const bool lit = routes[i].first->getToggleState() || routes[i].second->getToggleState();
        if (vcoLamps[i].getToggleState() != lit)
            vcoLamps[i].setToggleState (lit, juce::sendNotification);
    }
}

//==============================================================================
void PluginGUI::startMatrixAnimation()
{
    // Starting from the present bounds, not from a rest place, lets a click in the middle of a
    // move turn the matrix round without a jump.
    matrixBounds = modMatrix.getBounds().toFloat();
    const float fx = (float)getWidth() / PanelLayout::designWidth;
    const float fy = (float)getHeight() / PanelLayout::designHeight;
    const auto r = matrixToggle.getToggleState() ? matrixExpandedBounds : matrixCollapsedBounds;
    // A canvas unit is half a design unit. A canvas x of 200 gives 100 pixels in a panel of the
    // design width and 200 in one twice as wide.
    matrixTargetBounds = {r.getX() * 0.5f * fx, r.getY() * 0.5f * fy, r.getWidth() * 0.5f * fx,
                          r.getHeight() * 0.5f * fy};
    startTimer (matrixMoveTimer, matrixMoveTimerMs);
    // Kept in the processor so that the next panel opened starts with the matrix as it was left;
    // the constructor reads it.
    processor.matrixExpanded.exchange (matrixToggle.getToggleState());
}

void PluginGUI::moveMatrix()
{
    // Each tick covers a fixed share of the distance left, so the move slows down towards its end.
    // With an easing of 0.25, a distance of 100 would shrink to 75, then to 56.25.
    const auto ease = [] (float current, float target) { return (target - current) * matrixEasing + current; };
    matrixBounds = {ease (matrixBounds.getX(), matrixTargetBounds.getX()),
                    ease (matrixBounds.getY(), matrixTargetBounds.getY()),
                    ease (matrixBounds.getWidth(), matrixTargetBounds.getWidth()),
                    ease (matrixBounds.getHeight(), matrixTargetBounds.getHeight())};
    const auto truncated = [] (juce::Rectangle<float> r)
    { return juce::Rectangle<int> ((int)r.getX(), (int)r.getY(), (int)r.getWidth(), (int)r.getHeight()); };
    // Only the copy given to the component is cut to whole pixels. Easing from the truncated
    // values would lose the small steps near the end, and the move could stall.
    modMatrix.setBounds (truncated (matrixBounds));

    // Easing gets ever closer without having to land on the target, so being within a pixel on all
    // four values counts as arrived. The exact target is then set and the timer stopped.
    const bool arrived = std::abs (matrixBounds.getX() - matrixTargetBounds.getX()) < 1.0f &&
                         std::abs (matrixBounds.getY() - matrixTargetBounds.getY()) < 1.0f &&
                         std::abs (matrixBounds.getWidth() - matrixTargetBounds.getWidth()) < 1.0f &&
                         std::abs (matrixBounds.getHeight() - matrixTargetBounds.getHeight()) < 1.0f;
    if (arrived)
    {
        modMatrix.setBounds (truncated (matrixTargetBounds));
        stopTimer (matrixMoveTimer);
    }
}

//==============================================================================
void PluginGUI::refreshMatrixFromState()
{
    // The common last step of both A/B actions and of a restored state: it marks the routes as
    // changed, has the matrix read the processor again and repaints the panel.
    processor.routesDirty.store (true);
    modMatrix.refreshFromProcessor();
    repaint();
}

void PluginGUI::takeRestoredState()
{
    // A load by the browser: its own restore is taken here too.
    if (presetManager.panelRefreshPending)
    {
        presetManager.panelRefreshPending = false;
        // The same load may have raised this flag too. Clearing it keeps the second branch below
        // from refreshing everything again for one load.
        processor.stateRestored.exchange (false);
        refreshMatrixFromState();
    }
    // A state from anywhere else (the host, the A/B compare): the browser's
    // name row follows it as well.
    bool restored = true;
    // Tests and clears the flag in one atomic step, before the refresh. A restore that comes in
    // during the refresh raises it again and is taken on the next tick, not lost.
    if (processor.stateRestored.compare_exchange_strong (restored, false))
    {
        refreshMatrixFromState();
        presetManager.refreshPresetName();
    }
}

//==============================================================================
std::array<PluginGUI::Selector, 4> PluginGUI::selectors()
{
    // One table serves setUpSelectors and sliderValueChanged. It is built anew on each call, but
    // its entries refer to the real sliders, looks and menus, so changes through them last. Each
    // count must match the number of instances its show function knows.
    return {{
        {vcoSelector, vcoSelectorLAF, 3, Consts::vcoSwitchOptionKey, &PluginGUI::showVcoPanel,
         contextMenus.vcoCopyMenu},
        {vcfSelector, vcfSelectorLAF, 2, Consts::vcfSwitchOptionKey, &PluginGUI::showVcfPanel,
         contextMenus.vcfCopyMenu},
        {egSelector, egSelectorLAF, 3, Consts::egSwitchOptionKey, &PluginGUI::showEgPanel, contextMenus.egCopyMenu},
        {lfoSelector, lfoSelectorLAF, 2, Consts::lfoSwitchOptionKey, &PluginGUI::showLfoPanel,
         contextMenus.lfoCopyMenu},
    }};
}

void PluginGUI::setUpSelectors()
{
    for (const auto& s : selectors())
    {
        // The range has to be set before the value, because a slider limits its value to its
        // range.
        s.slider.setRange (1.0, (double)s.count, 0.0);
        attachSliderLookAndFeel (s.slider, s.look);
        // Every selector, the oscillators' too, reads a stored choice out of
        // its range as the first instance: a panel must always show.
        const int n = storedChoice (processor.getExtraProperty (s.key, Consts::extraTreeType), s.count);
        (this->*s.show) (n);
        // Set silently: the panel is already shown by the line above, and a notification would
        // write the choice back to the state just for opening the window.
        s.slider.setValue (n, juce::dontSendNotification);
    }
}

void PluginGUI::showVcoPanel (int n)
{
    showInstance (vcoPanels(), n);
    repaint();
}

void PluginGUI::showVcfPanel (int n)
{
    // Does not use showInstance because each filter also has a response picture, which must change
    // together with its panel. For any n but 1 and 2 all four stay hidden.
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&vcf1Panel, &vcf2Panel, &vcf1Response, &vcf2Response})
        c->setVisible (false);
    if (n == 1)
    {
        vcf1Panel.setVisible (true);
        vcf1Response.setVisible (true);
    }
    else if (n == 2)
    {
        vcf2Panel.setVisible (true);
        vcf2Response.setVisible (true);
    }
    repaint();
}

void PluginGUI::showEgPanel (int n)
{
    showInstance (egPanels, n);
    repaint();
}

void PluginGUI::showLfoPanel (int n)
{
    showInstance (lfoPanels, n);
    repaint();
}

juce::Rectangle<float> PluginGUI::getSelectedPanelBounds() const
{
    // The first instance stands for its whole group, since all instances share a slot and are laid
    // out even when hidden. Another group gives an empty rectangle.
    switch (processor.selectedPanelGroup)
    {
        case 0:
            return vco1Panel.getBounds().toFloat();
        case 1:
            return vcf1Panel.getBounds().toFloat();
        case 2:
            return egPanels[0].getBounds().toFloat();
        case 3:
            return lfoPanels[0].getBounds().toFloat();
        default:
            return {};
    }
}

void PluginGUI::wrapInstanceSelection()
{
    // Instances count from 0 here, while selectors count from 1. With three instances, 3 wraps to
    // 0 and -1 wraps to 2.
    const int count = instancesOfGroup (processor.selectedPanelGroup);
    auto& instance = processor.selectedPanelInstance;
    if (instance > count - 1)
        instance = 0;
    else if (instance < 0)
        instance = count - 1;
}

void PluginGUI::wrapGroupSelection()
{
    const int lastGroup = Consts::sectionNames.size() - 1;
    auto& group = processor.selectedPanelGroup;
    if (group > lastGroup)
        group = 0;
    else if (group < 0)
        group = lastGroup;

    // A newly selected group starts at the instance its selector shows, so a selector at 2.0 gives
    // instance 1. For a group without a selector the old instance stays and is only brought into
    // range below. The array's order is that of the group numbers.
    const std::array<const juce::Slider*, 4> selectors{&vcoSelector, &vcfSelector, &egSelector, &lfoSelector};
    if (group >= 0 && group < (int)selectors.size())
        processor.selectedPanelInstance = (int)(selectors[(size_t)group]->getValue() - 1.0);
    wrapInstanceSelection();
}

void PluginGUI::applyKeyboardSelection()
{
    const std::array<juce::Slider*, 4> selectors{&vcoSelector, &vcfSelector, &egSelector, &lfoSelector};
    const int group = processor.selectedPanelGroup;
    // Acts only while the highlight shows, so callers must run startHighlight first. The
    // asynchronous notification reaches sliderValueChanged, which stores the choice and switches
    // the panel; instance 0 becomes selector value 1.
    if (highlightAlpha > 0.0f && group >= 0 && group < (int)selectors.size())
        selectors[(size_t)group]->setValue (processor.selectedPanelInstance + 1, juce::sendNotificationAsync);
}

void PluginGUI::startHighlight()
{
    // No repaint is asked for here: the timer's first tick lowers the alpha by one step and draws
    // the frame.
    startTimer (highlightTimer, highlightTimerMs);
    highlightAlpha = 1.0f;
}

bool PluginGUI::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::upKey)
    {
        // The frame's old place, with the line's width around it.
        const auto r = getSelectedPanelBounds();
        // Must happen before the group changes, while the old bounds can still be found. A frame
        // at 100, 50 of 200 x 80 repaints 95, 45 of 210 x 90, which covers the part of the 4-pixel
        // line that lies outside the rectangle.
        repaint (roundHalfEven (r.getX()) - 5, roundHalfEven (r.getY()) - 5,
                 juce::jmax (0, roundHalfEven (r.getWidth()) + 10), juce::jmax (0, roundHalfEven (r.getHeight()) + 10));
        processor.selectedPanelGroup += code == juce::KeyPress::downKey ? 1 : -1;
        wrapGroupSelection();
        startHighlight();
        return true;
    }
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::leftKey)
    {
        // The frame's old place needs no repaint here, as all instances of a group lie in the same
        // slot.
        processor.selectedPanelInstance += code == juce::KeyPress::rightKey ? 1 : -1;
        wrapInstanceSelection();
        startHighlight();
        applyKeyboardSelection();
        return true;
    }
    // Returning false leaves the key unused, so JUCE offers it to the parent components.
    repaint();
    return false;
}

void PluginGUI::fadeHighlight()
{
    if (highlightAlpha > 0.0f)
    {
        // Held at 0 so that the alpha given to paint stays within its range. The repaint at 0
        // removes the last trace of the frame, and the tick after that stops the timer.
        highlightAlpha = juce::jmax (0.0f, highlightAlpha - highlightFadeStep);
        repaint();
    }
    else
        stopTimer (highlightTimer);
}

void PluginGUI::paint (juce::Graphics& g)
{
    // Draws nothing but the selection frame, which is invisible at alpha 0. The corner radius is 2
    // % of the height: 4 pixels for a panel 200 high.
    const auto r = getSelectedPanelBounds();
    g.setColour (juce::Colours::white.withAlpha (highlightAlpha));
    g.drawRoundedRectangle (r, 0.02f * r.getHeight(), 4.0f);
}

//==============================================================================
std::array<juce::Slider*, 15> PluginGUI::switchableKnobs()
{
    // Each knob's name must be its parameter ID, because the activation flags are looked up by it.
    // The array size in the return type must match this list: with fewer entries the rest would be
    // null pointers, which the loops over it dereference.
    return {&vco1Panel.gainKnob,
            &vco2Panel.gainKnob,
            &vco3Panel.gainKnob,
            &noisePanel.levelKnob,
            &lfoPanels[0].depthKnob,
            &lfoPanels[1].depthKnob,
            &outputKnob,
            &plateKnob,
            &vcf1Panel.envKnob,
            &vcf1Panel.keyboardKnob,
            &vcf2Panel.envKnob,
            &vcf2Panel.keyboardKnob,
            &vco1Panel.fmAmountKnob,
            &noisePanel.highPassResKnob,
            &noisePanel.lowPassResKnob};
}

void PluginGUI::deactivateHoveredKnob (juce::Slider& a, juce::Slider& b)
{
    // Reads the modifiers itself, for callers that have none at hand; updateKnobActivation passes
    // the ones it read for the whole tick.
    deactivateHoveredKnob (a, b, InputState::current().getModifiers());
}

void PluginGUI::reactivateKnob (juce::Slider& a, juce::Slider& b)
{
    reactivateKnob (a, b, InputState::current().getModifiers());
}

void PluginGUI::deactivateHoveredKnob (juce::Slider& a, juce::Slider& b, juce::ModifierKeys mods)
{
    // Switching off needs Ctrl and Alt together, switching on needs both released. After Ctrl+Alt
    // over a knob, letting go of Alt alone changes nothing, since reactivateKnob still sees Ctrl;
    // the knob comes back once Ctrl is up too.
    if (!(mods.isCtrlDown() && mods.isAltDown()))
        return;
    const auto& input = InputState::current();
    if (!(input.isMouseOver (a) || input.isMouseOver (b)))
        return;
    // When both parameters are already off there is nothing left to do, which spares a repaint on
    // every tick the keys are held. Passing the same knob twice, as updateKnobActivation does,
    // makes this a test of one.
    if (!(processor.isParameterActive (a.getName()) || processor.isParameterActive (b.getName())))
        return;
    processor.setParameterActive (a.getName(), false);
    processor.setParameterActive (b.getName(), false);
    for (juce::Slider* knob : {&a, &b})
    {
        knob->setAlpha (0.5f);
        knob->setEnabled (false);
        knob->repaint();
    }
}

void PluginGUI::reactivateKnob (juce::Slider& a, juce::Slider& b, juce::ModifierKeys mods)
{
    if (mods.isCtrlDown() || mods.isAltDown())
        return;
    // Knobs that are already on end here, which is the usual case for every knob on every tick.
    if (processor.isParameterActive (a.getName()) && processor.isParameterActive (b.getName()))
        return;
    processor.setParameterActive (a.getName(), true);
    processor.setParameterActive (b.getName(), true);
    for (juce::Slider* knob : {&a, &b})
    {
        knob->setAlpha (1.0f);
        knob->setEnabled (true);
        knob->repaint();
    }
}

void PluginGUI::updateKnobActivation()
{
    // Read once a tick: the live query is a round trip to the window system.
    const auto mods = InputState::current().getModifiers();
    // The block set by focusOfChildComponentChanged lasts until the two keys are seen not held
    // together. After that, a new Ctrl+Alt works as usual.
    if (!(mods.isCtrlDown() && mods.isAltDown()))
        knobSwitchOffBlocked = false;

    const auto knobs = switchableKnobs();
    if (!knobSwitchOffBlocked)
        for (auto* knob : knobs)
            deactivateHoveredKnob (*knob, *knob, mods);
    // Runs even while switching off is blocked, so a knob that is off can always come back.
    for (auto* knob : knobs)
        reactivateKnob (*knob, *knob, mods);
}

void PluginGUI::reactivateAllKnobs()
{
    // Unlike reactivateKnob, this asks for no modifiers, because it is needed just when they
    // cannot be relied on: as the panel closes and when the keyboard focus leaves it.
    for (auto* knob : switchableKnobs())
    {
        if (!processor.isParameterActive (knob->getName()))
            processor.setParameterActive (knob->getName(), true);
        knob->setAlpha (1.0f);
        knob->setEnabled (true);
    }
}

void PluginGUI::focusOfChildComponentChanged (FocusChangeType)
{
    // Focus that moves between this panel and its children, or among the children, changes
    // nothing; only its leaving them all goes further.
    if (hasKeyboardFocus (true))
        return;
    // The keys' release goes to the window that has the keyboard now, so
    // the modifiers this editor heard last may stay "held" for good.
    reactivateAllKnobs();
    // Without the block, the next display tick could still see Ctrl and Alt as held and switch the
    // knob under the mouse off again, undoing the line above.
    knobSwitchOffBlocked = true;
}
