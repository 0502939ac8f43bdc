#pragma once

#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/MToggleButton.h"
#include "gui/widgets/MultiSelectDropdown.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

// The one place where the user edits modulation routings: a chooser of the
// source, a chooser of its targets (each row with the amount knob of its
// route), a strip of tags for the connected targets and, for the tag
// clicked last, one button per source that drives that target.
//
// It keeps no routing data: connections and the last source live in the
// processor's MODMATRIX state, amounts are host parameters, the source shown
// is the processor's currentModSource, so a panel of a reopened editor starts
// where the last one was. Every change of connections raises routesDirty
// for the audio thread. It lays itself out in fractions of its own size.
// Message thread only.
class ModMatrixComponent : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int timerMs = 30;

    // A rectangle as shares of the panel's width and height.
    struct Share
    {
        float x, y, w, h;
        juce::Rectangle<int> of (int width, int height) const;
    };
    // Every place of the panel, read by resized and by the tests.
    struct Layout
    {
        static constexpr Share sources{0.0f, 0.025f, 0.4f, 0.975f};
        static constexpr Share targets{0.4f, 0.025f, 0.6f, 0.975f};
        static constexpr Share tags{0.04f, 0.105f, 0.92f, 0.105f};
        static constexpr Share sourceButtons{0.05f, 0.225f, 0.95f, 0.06f};
        static constexpr float backgroundHeight = 0.31f; // of the height; the rest is transparent
        static constexpr float gap = 0.015f;             // of the width, between tags and buttons
        static constexpr float buttonHeight = 0.045f;    // of the height, tags and source buttons
        static constexpr float tagFont = 0.7f;           // of the tag's height, for measuring
        static constexpr float tagWidth = 1.5f;          // times the measured text
        static constexpr float sourceButtonFont = 0.5f;  // of the button's height
        static constexpr float sourceButtonWidth = 2.5f; // times the measured text
    };

    // A source the chooser offers: its key and what the rows and header show.
    struct OfferedSource
    {
        int index; // into Consts::modSourceNames
        const char* label;
    };
    static const std::vector<OfferedSource>& offeredSources();

    explicit ModMatrixComponent (PluginProcessor& processor);
    ~ModMatrixComponent() override;

    // Reloads everything from the processor's state: after a restored state
    // and after the A/B switch and copy.
    void refreshFromProcessor();

    // What the choosers call.
    void sourceChanged (const juce::StringArray& selected);
    void targetsChanged (const juce::StringArray& selected);
    bool isSourceConnected (const juce::String& source) const;
    bool isTargetUnipolar (const juce::String& target) const;
    juce::String amountParameterIdFor (const juce::String& target) const;

    // A tag's click: shows the buttons of the sources driving the target.
    void focusTarget (const juce::String& target);
    // A source button's click (run after the click: the rebuild deletes the button).
    void selectSource (const juce::String& source);

    // For the main panel's layout and for tests.
    MultiSelectDropdown& getSourcesDropdown() { return sourcesDropdown; }
    MultiSelectDropdown& getTargetsDropdown() { return targetsDropdown; }
    juce::Viewport& getTagsViewport() { return tagsViewport; }
    juce::Component& getTagsContent() { return tagsContent; }
    const std::vector<std::unique_ptr<MToggleButton>>& getTargetTags() const { return targetTags; }
    const std::vector<std::unique_ptr<MToggleButton>>& getSourceButtons() const { return sourceButtons; }
    juce::Rectangle<int> getSourceButtonArea() const { return sourceButtonArea; }
    const juce::String& getFocusedTarget() const { return focusedTarget; }
    const juce::StringArray& getSourceKeys() const { return sourceKeys; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}
    // Closes an open chooser after a press outside it, also outside the panel.
    void timerCallback() override;

private:
    class TargetTagsContent : public juce::Component
    {
    };

    const juce::String& currentSource() const { return processor.currentModSource; }
    void showStartingSource();
    void loadTargetsOfSource();
    void rebuildTargetTags();
    void rebuildSourceButtons (const juce::String& target);
    void layoutTags();
    void layoutSourceButtons (juce::Rectangle<int> area);
    bool isAmountKnobInUse() const;
    std::unique_ptr<MToggleButton> makeButton (const juce::String& name,
                                               std::vector<std::unique_ptr<LAFs::ButtonLAF>>& lookAndFeels);

    PluginProcessor& processor;
    MultiSelectDropdown sourcesDropdown{"Sources"};
    MultiSelectDropdown targetsDropdown{"Targets"};
    juce::StringArray sourceKeys;
    juce::Image background;
    // Each button goes before its look-and-feel (declared after it).
    std::vector<std::unique_ptr<LAFs::ButtonLAF>> tagLookAndFeels;
    std::vector<std::unique_ptr<MToggleButton>> targetTags;
    std::vector<std::unique_ptr<LAFs::ButtonLAF>> sourceButtonLookAndFeels;
    std::vector<std::unique_ptr<MToggleButton>> sourceButtons;
    juce::Rectangle<int> sourceButtonArea;
    juce::String focusedTarget;
    juce::Viewport tagsViewport;
    TargetTagsContent tagsContent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModMatrixComponent)
};
