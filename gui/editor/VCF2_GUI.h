/*
 * Declares a filter panel whose six sliders and four type marks are placed in resized, with clicks
 * on its buttons arriving in buttonClicked.
 */
#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/FilterLayouts.h"

// The second filter: as the first without the routing switch, so its pan is
// never locked.
class VCF2_GUI : public ModulePanel
{
public:
    using Layout = PanelLayout::Vcf2Layout;

    VCF2_GUI (PluginProcessor& processor, float x, float y, float w, float h);

    void resized() override;
    void buttonClicked (juce::Button*) override;

    LAFs::ButtonLAF markLAF{34, false};
    LAFs::SliderLAF typeLAF{15, 0};
    LAFs::SliderLAF freqLAF{3, 0};
    LAFs::SliderLAF resLAF{3, 0};
    LAFs::SliderLAF keyboardLAF{7, 0};
    LAFs::SliderLAF envLAF{7, 0};
    LAFs::SliderLAF panLAF{3, 0};

    MSlider typeKnob{"ol_tvr_vcf2type_s"};
    MSlider freqKnob{"ol_tvr_vcf2freq_s"};
    MSlider resKnob{"ol_tvr_vcf2res_s"};
    MSlider keyboardKnob{"ol_tvr_vcf2keyb_s"};
    MSlider envKnob{"ol_tvr_vcf2env_s"};
    MSlider panKnob{"ol_tvr_vcf2pan_s"};
    std::array<MToggleButton, 4> typeMarks;

private:
    // Declared last, so it is destroyed before the controls; the LAF members come first and so
    // outlive the knobs and marks drawn with them.
    PanelAttachments attachments;
};
