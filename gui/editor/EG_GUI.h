#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/ModulationLayouts.h"

// One envelope generator: attack, decay, sustain and release faders. Built
// once per envelope with that envelope's parameter IDs.
class EG_GUI : public ModulePanel
{
public:
    using Layout = PanelLayout::EnvelopeLayout;

    EG_GUI (PluginProcessor& processor, float x, float y, float w, float h, const juce::String& attackId,
            const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId);

    void resized() override;

    LAFs::SliderLAF attackLAF{19, 0};
    LAFs::SliderLAF decayLAF{19, 0};
    LAFs::SliderLAF sustainLAF{19, 0};
    LAFs::SliderLAF releaseLAF{19, 0};

    MSlider attackFader;
    MSlider decayFader;
    MSlider sustainFader;
    MSlider releaseFader;

private:
    PanelAttachments attachments;
};
