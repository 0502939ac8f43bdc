#pragma once

#include "gui/editor/ARP_Display.h"
#include "gui/editor/ARP_GUI.h"
#include "gui/editor/ContextMenus.h"
#include "gui/editor/EG_GUI.h"
#include "gui/editor/LFO_GUI.h"
#include "gui/editor/ModulePanel.h"
#include "gui/editor/NoiseGUI.h"
#include "gui/editor/VCF1_GUI.h"
#include "gui/editor/VCF2_GUI.h"
#include "gui/editor/VCO1_GUI.h"
#include "gui/editor/VCO2_GUI.h"
#include "gui/editor/VCO3_GUI.h"
#include "gui/editor/displays/Responscope.h"
#include "gui/editor/displays/StaticADSROscope.h"
#include "gui/editor/displays/StaticNoiseScope.h"
#include "gui/editor/displays/StaticOscope.h"
#include "gui/editor/layout/MainPanelLayout.h"
#include "gui/editor/matrix/ModMatrixComponent.h"
#include "gui/presets/MPresetManager.h"
#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/MSlider.h"
#include "gui/widgets/MToggleButton.h"
#include "gui/widgets/SliderLAF.h"
#include "processor/Consts.h"

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The main synthesiser panel ("PGUI"): every module panel, the displays, the
// modulation matrix, the global controls, the four panel selectors and the
// panic button, with the arpeggiator panel, its step display and the preset
// browser, laid out in the 2066 x 1308 canvas of MainPanelLayout
// over whatever size the editor gives it.
//
// It feeds the oscillator, LFO, envelope and noise pictures and the lamps
// from the processor's value mirrors (timer 0, 30 ms); the pictures repaint
// themselves only when what they show changes. It picks up restored states
// for the matrix panel (timer 2, 50 ms), animates the matrix panel between
// its two sizes (timer 8, 20 ms, while it moves) and fades the keyboard
// selection frame (timer 4, 50 ms, while it fades).
//
// While Ctrl and Alt are held, hovering one of fifteen level and amount knobs
// takes it out of the sound (the processor feeds the engine a neutral value)
// until both keys are up again; the pointer and the keys are read through
// InputState. Message thread only.
class PluginGUI : public juce::AudioProcessorEditor,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::MultiTimer
{
public:
    using Layout = PanelLayout::MainPanelLayout;

    enum TimerId
    {
        displayTimer = 0,    // pictures, lamps, oversampling button, knob switch-off
        restoreTimer = 2,    // restored state -> matrix panel
        highlightTimer = 4,  // selection frame fade
        matrixMoveTimer = 8, // matrix panel animation
    };
    static constexpr int displayTimerMs = 30;
    static constexpr int restoreTimerMs = 50;
    static constexpr int highlightTimerMs = 50;
    static constexpr int matrixMoveTimerMs = 20;

    // The frame's opacity lost per fade tick: gone about five seconds after
    // the last arrow key.
    static constexpr float highlightFadeStep = 0.01f;
    // Share of the remaining distance the matrix panel moves per tick.
    static constexpr float matrixEasing = 0.35f;
    // How long the panic button shows its on picture after the release.
    static constexpr int panicReleaseDelayMs = 100;

    explicit PluginGUI (PluginProcessor& processor);
    ~PluginGUI() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    // A knob switched off must not stay off when the keys' release goes to
    // another window.
    void focusOfChildComponentChanged (FocusChangeType) override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    // Hears presses on every child too: the right-click popups.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback (int timerId) override;

    // Stores the panel's size as the EXTRA entries "ol_tvr_width" and
    // "ol_tvr_height" (integers).
    void saveSizeToState();
    // Shows the oversampling button exactly while the forced oversampling
    // mode is 0 (follow the parameter).
    void updateOversamplingButton();

    // Which instance of a module shows; n outside the module's range shows
    // none.
    void showVcoPanel (int n);
    void showVcfPanel (int n);
    void showEgPanel (int n);
    void showLfoPanel (int n);

    // The keyboard selection (groups 0 oscillators, 1 filters, 2 envelopes,
    // 3 LFOs, held by the processor so that it outlives the editor).
    juce::Rectangle<float> getSelectedPanelBounds() const;
    void wrapInstanceSelection();
    void wrapGroupSelection();
    void applyKeyboardSelection();

    // Ctrl+Alt switch-off of a knob pair (always one knob twice here).
    void deactivateHoveredKnob (juce::Slider& a, juce::Slider& b);
    void reactivateKnob (juce::Slider& a, juce::Slider& b);
    // The fifteen switchable knobs, in the order the timer visits them.
    std::array<juce::Slider*, 15> switchableKnobs();
    // Every switched-off knob back on, whatever the keys say.
    void reactivateAllKnobs();

    std::array<ModulePanel*, 3> vcoPanels();
    std::array<ModulePanel*, 2> vcfPanels();

    // Members in declaration order: each look-and-feel before the control it
    // draws, the attachments last (destroyed first).
    juce::Image backgroundImage, vco2OverlayImage, vco3OverlayImage, vcf2OverlayImage;

    // Hides the framework editor's AudioProcessor& of the same name.
    PluginProcessor& processor;

    VCO1_GUI vco1Panel;
    VCO2_GUI vco2Panel;
    VCO3_GUI vco3Panel;
    VCF1_GUI vcf1Panel;
    VCF2_GUI vcf2Panel;
    std::array<EG_GUI, 3> egPanels;
    NoiseGUI noisePanel;
    std::array<LFO_GUI, 2> lfoPanels;
    ARP_GUI arpPanel;
    ARP_Display arpDisplay;
    MPresetManager presetManager;

    LAFs::SliderLAF vcoSelectorLAF{22, LAFs::SliderLAF::segmentSelector};
    MSlider vcoSelector{Consts::vcoSwitchOptionKey};
    LAFs::SliderLAF vcfSelectorLAF{24, LAFs::SliderLAF::segmentSelector};
    MSlider vcfSelector{Consts::vcfSwitchOptionKey};
    LAFs::SliderLAF egSelectorLAF{23, LAFs::SliderLAF::segmentSelector};
    MSlider egSelector{Consts::egSwitchOptionKey};
    LAFs::SliderLAF lfoSelectorLAF{24, LAFs::SliderLAF::segmentSelector};
    MSlider lfoSelector{Consts::lfoSwitchOptionKey};

    LAFs::ButtonLAF abSwitchLAF{9, false};
    MToggleButton abSwitch;
    LAFs::ButtonLAF abCopyLAF{10, true};
    MToggleButton abCopyButton;
    LAFs::ButtonLAF panicLAF{33, true};
    MToggleButton panicButton;

    float highlightAlpha = 0.0f;

    LAFs::ButtonLAF matrixToggleLAF{22, false};
    MToggleButton matrixToggle;
    ModMatrixComponent modMatrix;
    const juce::Rectangle<float> matrixCollapsedBounds, matrixExpandedBounds; // canvas units
    juce::Rectangle<float> matrixBounds, matrixTargetBounds;                  // pixels

    StaticOscope vcoScope, lfoScope;
    StaticADSROscope envelopeScope{0.1f, 0.2f, 0.7f, 0.2f};
    StaticNoiseScope noiseScope;
    Responscope vcf1Response, vcf2Response;

    LAFs::ButtonLAF unisonLAF{30, false};
    MToggleButton unisonButton;
    // Shown in the detune popup, not on the panel.
    LAFs::SliderLAF detuneLAF{1, 0};
    MSlider detuneKnob{"ol_tvr_vdetune_s"};
    LAFs::SliderLAF outputLAF{4, 0};
    MSlider outputKnob{"ol_tvr_output_s"};
    LAFs::SliderLAF playingModeLAF{11, 0};
    MSlider playingModeSwitch{"ol_tvr_playingmode_s"};
    LAFs::SliderLAF pitchBendRangeLAF{5, 0};
    MSlider pitchBendRangeKnob{"ol_tvr_pbrange_s"};
    LAFs::SliderLAF glideLAF{12, 0};
    MSlider glideSwitch{"ol_tvr_glide_s"};
    LAFs::SliderLAF glideCurveLAF{12, 0};
    MSlider glideCurveSwitch{"ol_tvr_glide_type_s"};
    LAFs::SliderLAF glideTimeLAF{5, 0};
    MSlider glideTimeKnob{"ol_tvr_glide_time_s"};
    LAFs::SliderLAF masterTuneLAF{5, 0};
    MSlider masterTuneKnob{"ol_tavro_mtune_s"};
    LAFs::SliderLAF plateLAF{5, 0};
    MSlider plateKnob{"ol_tvr_plate_s"};
    LAFs::ButtonLAF plateLampLAF{35, false};
    MToggleButton plateLamp;
    std::array<LAFs::ButtonLAF, 3> vcoLampLAFs{{{36, false}, {36, false}, {36, false}}};
    std::array<MToggleButton, 3> vcoLamps;
    LAFs::ButtonLAF oversamplingLAF{6, false};
    MToggleButton oversamplingButton;

    int cachedForceOsMode = 0;

    // The right-click popups (copy-from menus, hold mode, octave range,
    // detune); it adds them to this panel hidden.
    ContextMenus contextMenus;

    // The A/B compare: the sound being left goes into its slot's block, the
    // other slot's block becomes the sound; the copy puts the sound into the
    // other slot. The blocks and the active slot are the processor's.
    void switchAbSlot();
    void copyToOtherAbSlot();

private:
    void placeComponent (PanelLayout::CanvasRect rect, juce::Component& component);
    void placeSlider (const PanelLayout::SliderPlace& place, juce::Slider& slider, LAFs::SliderLAF& look);
    void placeButton (PanelLayout::CanvasRect rect, juce::Button& button, LAFs::ButtonLAF& look);
    void attachSliderLookAndFeel (juce::Slider& slider, LAFs::SliderLAF& look);
    void attachButtonLookAndFeel (juce::Button& button, LAFs::ButtonLAF& look);

    // A panel selector: its slider and look, how many instances it picks
    // from, the EXTRA key that keeps its choice, what shows an instance, and
    // the copy-from menu that a change hides.
    struct Selector
    {
        MSlider& slider;
        LAFs::SliderLAF& look;
        int count;
        const juce::String& key;
        void (PluginGUI::*show) (int);
        juce::Component& copyMenu;
    };
    std::array<Selector, 4> selectors();
    void setUpSelectors();
    void setUpContextMenus();
    void startMatrixAnimation();
    void moveMatrix();
    void updateDisplays();
    void updateLamps();
    void updateKnobActivation();
    void deactivateHoveredKnob (juce::Slider& a, juce::Slider& b, juce::ModifierKeys);
    void reactivateKnob (juce::Slider& a, juce::Slider& b, juce::ModifierKeys);
    void takeRestoredState();
    void refreshMatrixFromState();
    void fadeHighlight();
    void startHighlight();

    // After the editor lost the keyboard, the modifier keys it last heard
    // may never be released; no knob is switched off again until a tick has
    // seen Ctrl and Alt up.
    bool knobSwitchOffBlocked = false;

    PanelAttachments attachments;
    juce::AudioProcessorValueTreeState::ButtonAttachment unisonAttachment, oversamplingAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
