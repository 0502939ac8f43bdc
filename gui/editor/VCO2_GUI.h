/*
 * Declares the second oscillator's panel, pairing each control with the LAF object that draws it;
 * the waveform and range marks share a single one.
 */
#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/OscillatorLayouts.h"

// The second oscillator: as the first without frequency modulation, with
// keys for its trigger, its sync to oscillator 1 and its key-off mode.
class VCO2_GUI : public ModulePanel
{
public:
    using Layout = PanelLayout::Vco2Layout;

    VCO2_GUI (PluginProcessor& processor, float x, float y, float w, float h);

    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Members are destroyed in reverse order, so a LAF has to be declared above the control that
    // uses it. The three keys further down keep to this by having each LAF directly before its
    // button.
    LAFs::ButtonLAF markLAF{34, false};
    LAFs::SliderLAF gainLAF{3, 0};
    LAFs::SliderLAF rangeLAF{17, 0};
    LAFs::SliderLAF tuneLAF{3, 0};
    LAFs::SliderLAF widthLAF{8, 0};
    LAFs::SliderLAF waveLAF{3, 0};
    LAFs::ButtonLAF toF1LAF{24, false};
    LAFs::ButtonLAF toF2LAF{25, false};

    std::array<MToggleButton, 4> waveMarks;
    std::array<MToggleButton, 5> rangeMarks;
    MSlider gainKnob{"ol_tvr_vco2gain_s"};
    MSlider rangeKnob{"ol_tvr_vco2range_s"};
    MSlider tuneKnob{"ol_tvr_vco2tune_s"};
    MSlider widthKnob{"ol_tvr_vco2width_s"};
    MSlider waveKnob{"ol_tvr_vco2wave_s"};
    MToggleButton toF1Button{"ol_tvr_vco2tof1_b"};
    MToggleButton toF2Button{"ol_tvr_vco2tof2_b"};
    LAFs::ButtonLAF trigLAF{26, false};
    MToggleButton trigButton{"ol_tvr_vco2trig_b"};
    LAFs::ButtonLAF syncLAF{26, false};
    MToggleButton syncButton{"ol_tvr_vco2sync_b"};
    LAFs::ButtonLAF keyOffLAF{26, false};
    MToggleButton keyOffButton{"ol_tvr_vco2keyoff_b"};

private:
    // Stays the last member so that the bindings are gone before the sliders and buttons they
    // refer to are destroyed.
    PanelAttachments attachments;
};
