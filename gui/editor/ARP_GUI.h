#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/ArpLayout.h"

// The arpeggiator: on, tempo-sync and key-hold keys, the rate knob, a row of
// lamps that picks the last step, five three-state step keys (silent, half,
// full) and the three-position mode switch, with click areas over the mode
// names above it that set it.
//
// The rate knob's text follows the sync parameter: a tempo division while
// synced, a number while free. The panel hears the parameter itself, so this
// holds whoever changes it (the key, a preset or host state, an A/B switch,
// automation, undo).
//
// A press with the right button held falls through the mode switch, the mode
// zones and the key-hold key to the panel, where the main panel, listening
// to its children's mouse, opens its own menus for them.
class ARP_GUI : public ModulePanel, private juce::AsyncUpdater
{
public:
    using Layout = PanelLayout::ArpLayout;

    ARP_GUI (PluginProcessor& processor, float x, float y, float w, float h);
    ~ARP_GUI() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    LAFs::ButtonLAF modeButtonLAF{34, false};
    LAFs::ButtonLAF arpOnLAF{29, false};
    LAFs::ButtonLAF syncLAF{31, false};
    LAFs::SliderLAF rateLAF{4, LAFs::SliderLAF::knob};
    LAFs::SliderLAF lastStepLAF{21, LAFs::SliderLAF::segmentSelector};
    std::array<LAFs::SliderLAF, Layout::numSteps> stepLAFs{{{20, LAFs::SliderLAF::steppedSwitch},
                                                            {20, LAFs::SliderLAF::steppedSwitch},
                                                            {20, LAFs::SliderLAF::steppedSwitch},
                                                            {20, LAFs::SliderLAF::steppedSwitch},
                                                            {20, LAFs::SliderLAF::steppedSwitch}}};
    LAFs::SliderLAF modeSwitchLAF{10, LAFs::SliderLAF::knob};

    MToggleButton arpOnButton{"ol_tvr_arpon_b"};
    MToggleButton syncButton{"ol_tvr_arpsync_b"};
    // Its text refreshes by itself one message after every change of the
    // sync parameter; public for the editor's refresh after a preset.
    MSlider rateKnob{"ol_tvr_arprate_s"};
    // 1 to 5.
    MSlider lastStepSelector{"ol_tvr_arplaststep_s"};
    // Each 0 silent, 1 half, 2 full.
    std::array<MSlider, Layout::numSteps> stepSwitches{{MSlider ("ol_tvr_arpstep1_s"), MSlider ("ol_tvr_arpstep2_s"),
                                                        MSlider ("ol_tvr_arpstep3_s"), MSlider ("ol_tvr_arpstep4_s"),
                                                        MSlider ("ol_tvr_arpstep5_s")}};
    // 0 up, 1 up and down, 2 down.
    MSlider modeSwitch{"ol_tvr_arpmode_s"};
    // By mode value, 0 to 2.
    std::array<MToggleButton, 3> modeButtons;
    LAFs::ButtonLAF keyHoldLAF{37, false};
    MToggleButton keyHoldButton{"ol_tvr_arpkhold_b"};

private:
    // One message later: by then every listener of the sync parameter has
    // run, the processor's among them, whose mirror the rate text reads.
    void handleAsyncUpdate() override;

    PanelAttachments attachments;
    std::unique_ptr<juce::ParameterAttachment> syncWatch;
};
