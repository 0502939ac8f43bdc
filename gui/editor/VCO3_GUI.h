#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/OscillatorLayouts.h"

// The third oscillator: level, range (one octave lower than the others can
// reach), tune and a four-step wave shape, its filter routes and a trigger
// key.
class VCO3_GUI : public ModulePanel
{
public:
    using Layout = PanelLayout::Vco3Layout;

    VCO3_GUI (PluginProcessor& processor, float x, float y, float w, float h);

    void resized() override;
    void buttonClicked (juce::Button*) override;

    LAFs::ButtonLAF markLAF{34, false};
    LAFs::SliderLAF gainLAF{3, 0};
    LAFs::SliderLAF rangeLAF{18, 0};
    LAFs::SliderLAF tuneLAF{3, 0};
    LAFs::SliderLAF shapeLAF{3, 0};
    LAFs::ButtonLAF toF1LAF{24, false};
    LAFs::ButtonLAF toF2LAF{25, false};

    std::array<MToggleButton, 4> shapeMarks;
    std::array<MToggleButton, 6> rangeMarks;
    MSlider gainKnob{"ol_tvr_vco3gain_s"};
    MSlider rangeKnob{"ol_tvr_vco3range_s"};
    MSlider tuneKnob{"ol_tvr_vco3tune_s"};
    MSlider shapeKnob{"ol_tvr_vco3wshape_s"};
    MToggleButton toF1Button{"ol_tvr_vco3tof1_b"};
    MToggleButton toF2Button{"ol_tvr_vco3tof2_b"};
    LAFs::ButtonLAF trigLAF{26, false};
    MToggleButton trigButton{"ol_tvr_vco3trig_b"};

private:
    PanelAttachments attachments;
};
