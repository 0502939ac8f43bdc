#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/FilterLayouts.h"

// The first filter: type, cut-off, resonance, pan, keyboard tracking and
// envelope-2 amount, and the switch that routes it into the second filter.
// Click areas over the printed response symbols set the type. While the
// routing is serial the pan knob is locked (dimmed, deaf to the mouse): the
// first filter then feeds the second instead of the output, so its pan has
// nothing to place. The pan parameter keeps its value meanwhile.
class VCF1_GUI : public ModulePanel
{
public:
    using Layout = PanelLayout::Vcf1Layout;

    // Routing switch positions.
    static constexpr int serialRouting = 2;
    static constexpr float lockedOpacity = 0.5f;

    VCF1_GUI (PluginProcessor& processor, float x, float y, float w, float h);

    void resized() override;
    void buttonClicked (juce::Button*) override;
    // Timer 2 locks or frees the pan knob after the routing switch, which
    // follows its parameter (a click, a preset, automation) through its
    // attachment; it runs while the panel is hidden too.
    void timerCallback (int timerId) override;

    LAFs::ButtonLAF markLAF{34, false};
    LAFs::SliderLAF typeLAF{15, 0};
    LAFs::SliderLAF freqLAF{3, 0};
    LAFs::SliderLAF resLAF{3, 0};
    LAFs::SliderLAF keyboardLAF{7, 0};
    LAFs::SliderLAF envLAF{7, 0};
    LAFs::SliderLAF routingLAF{10, 0};
    LAFs::SliderLAF panLAF{3, 0};

    MSlider typeKnob{"ol_tvr_vcf1type_s"};
    MSlider freqKnob{"ol_tvr_vcf1freq_s"};
    MSlider resKnob{"ol_tvr_vcf1res_s"};
    MSlider keyboardKnob{"ol_tvr_vcf1keyb_s"};
    MSlider envKnob{"ol_tvr_vcf1env_s"};
    // 0 off, 1 follow, 2 serial.
    MSlider routingSwitch{"ol_tvr_vcf1tof2_s"};
    MSlider panKnob{"ol_tvr_vcf1pan_s"};
    std::array<MToggleButton, 4> typeMarks;

private:
    PanelAttachments attachments;
};
