#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/OscillatorLayouts.h"

// The first oscillator: level, range, tune, pulse width and wave, its routes
// to the two filters and the frequency modulation switch and amount. Click
// areas over the printed wave symbols and range marks set those knobs.
class VCO1_GUI : public ModulePanel
{
public:
    using Layout = PanelLayout::Vco1Layout;

    VCO1_GUI (PluginProcessor& processor, float x, float y, float w, float h);

    void resized() override;
    void buttonClicked (juce::Button*) override;

    LAFs::ButtonLAF markLAF{34, false};
    LAFs::SliderLAF gainLAF{3, 0};
    LAFs::SliderLAF rangeLAF{17, 0};
    LAFs::SliderLAF tuneLAF{3, 0};
    LAFs::SliderLAF widthLAF{8, 0};
    LAFs::SliderLAF waveLAF{3, 0};
    LAFs::SliderLAF fmLAF{9, 0};
    LAFs::SliderLAF fmAmountLAF{7, 0};
    LAFs::ButtonLAF toF1LAF{24, false};
    LAFs::ButtonLAF toF2LAF{25, false};

    std::array<MToggleButton, 4> waveMarks;
    std::array<MToggleButton, 5> rangeMarks;
    MSlider gainKnob{"ol_tvr_vco1gain_s"};
    MSlider rangeKnob{"ol_tvr_vco1range_s"};
    MSlider tuneKnob{"ol_tvr_vco1tune_s"};
    MSlider widthKnob{"ol_tvr_vco1width_s"};
    MSlider waveKnob{"ol_tvr_vco1wave_s"};
    MToggleButton toF1Button{"ol_tvr_vco1tof1_b"};
    MToggleButton toF2Button{"ol_tvr_vco1tof2_b"};
    MSlider fmSwitch{"ol_tvr_vco1fm_s"};
    MSlider fmAmountKnob{"ol_tvr_vco1amtfm_s"};

private:
    PanelAttachments attachments;
};
