#pragma once

#include "gui/editor/ModulePanel.h"
#include "gui/editor/layout/ModulationLayouts.h"

// One LFO: rate, shape (click areas over the printed shape symbols set it),
// delay and depth, trigger and tempo-sync keys and, on the second LFO only,
// a mono key. Built once per LFO with that LFO's parameter IDs.
//
// The rate knob follows its sync parameter: while synced its travel is
// linear and its text a tempo division, while free its travel is stretched
// toward the slow rates and its text a number. The panel hears the sync
// parameter itself, so this holds whoever changes it (the key, a preset or
// host state, an A/B switch, automation, undo).
class LFO_GUI : public ModulePanel, private juce::AsyncUpdater
{
public:
    using Layout = PanelLayout::LfoLayout;

    // The rate knob's range: 0.01 to 30 Hz in steps of 0.01, with this skew;
    // in single precision, as the parameter holds them, or its default
    // (0.01f) would lie below the knob's start and a double click would do
    // nothing.
    static constexpr double rateStart = 0.01f, rateEnd = 30.0f, rateInterval = 0.01f;
    static constexpr double syncedRateSkew = 1.0, freeRateSkew = 0.55;
    // What a double click or an Alt click on the depth knob sets: a touch of
    // depth rather than none (single precision, as the parameter holds it).
    static constexpr float depthResetValue = 0.01f;

    // An empty monoId leaves the mono key out of the panel.
    LFO_GUI (PluginProcessor& processor, float x, float y, float w, float h, const juce::String& rateId,
             const juce::String& shapeId, const juce::String& delayId, const juce::String& depthId,
             const juce::String& trigId, const juce::String& syncId, const juce::String& monoId);
    ~LFO_GUI() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Gives the rate knob the range and skew of the present sync state and
    // refreshes its text. Runs by itself one message after every change of
    // the sync parameter; public for the editor's refresh after a preset.
    void updateRateRange();

    LAFs::ButtonLAF markLAF{34, false};
    LAFs::SliderLAF rateLAF{3, 0};
    LAFs::SliderLAF shapeLAF{15, 0};
    LAFs::SliderLAF delayLAF{3, 0};
    LAFs::SliderLAF depthLAF{3, 0};
    LAFs::ButtonLAF trigLAF{26, false};
    LAFs::ButtonLAF syncLAF{26, false};
    LAFs::ButtonLAF monoLAF{28, false};

    MSlider rateKnob;
    // 0 triangle, 1 sine, 2 square, 3 random.
    MSlider shapeKnob;
    MSlider delayKnob;
    MSlider depthKnob;
    MToggleButton trigButton;
    MToggleButton syncButton;
    MToggleButton monoButton;
    // By value, 0 to 3.
    std::array<MToggleButton, 4> shapeMarks;

private:
    bool isSynced() const;
    // One message later: by then every listener of the sync parameter has
    // run, the processor's among them, which the rate text reads.
    void handleAsyncUpdate() override;

    PanelAttachments attachments;
    std::unique_ptr<juce::ParameterAttachment> syncWatch;
};
