#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/ModulationLayouts.h"

// The noise source: low-pass and high-pass cut-offs with their resonance
// trimmers, the noise type (click areas over the printed type names set it),
// pan and level.
class NoiseGUI : public ModulePanel
{
public:
    using Layout = PanelLayout::NoiseLayout;

    NoiseGUI (PluginProcessor& processor, float x, float y, float w, float h);

    void resized() override;
    void buttonClicked (juce::Button*) override;

    LAFs::ButtonLAF markLAF{34, false};
    LAFs::SliderLAF lowPassLAF{3, 0};
    LAFs::SliderLAF highPassLAF{3, 0};
    LAFs::SliderLAF typeLAF{15, 0};
    LAFs::SliderLAF panLAF{3, 0};
    LAFs::SliderLAF levelLAF{3, 0};
    LAFs::SliderLAF lowPassResLAF{7, 0};
    LAFs::SliderLAF highPassResLAF{7, 0};

    MSlider lowPassKnob{"ol_tvr_noilpf_s"};
    MSlider highPassKnob{"ol_tvr_noihpf_s"};
    // 0 white, 1 pink, 2 ether, 3 fray.
    MSlider typeKnob{"ol_tvr_noitype_s"};
    MSlider panKnob{"ol_tvr_noipan_s"};
    MSlider levelKnob{"ol_tvr_noilevel_s"};
    MSlider lowPassResKnob{"ol_tvr_noilpres_s"};
    MSlider highPassResKnob{"ol_tvr_noihpres_s"};
    std::array<MToggleButton, 4> typeMarks;

private:
    PanelAttachments attachments;
};
