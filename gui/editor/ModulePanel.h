#pragma once

#include "gui/editor/layout/CanvasLayout.h"
#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/MSlider.h"
#include "gui/widgets/MToggleButton.h"
#include "gui/widgets/SliderLAF.h"

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

class PluginProcessor;

// The frame every module panel is built on: a transparent component over one
// module area of the main panel's background, holding only controls, each
// named with its parameter's ID and attached to that parameter, and the
// invisible click areas over the marks the background prints beside them.
//
// A panel knows its canvas rectangle (`canvasBounds`, in the main panel's
// 2066 x 1308 canvas) and gives every child's rectangle in the same canvas
// units, from its table in gui/editor/layout/. The main panel places the
// panel from `canvasBounds`; the panel's `resized` places its children with
// placeSlider and placeButton, which scale by the panel's own pixel size.
//
// How a derived panel is built:
//   1. Members: each look-and-feel before the controls it draws, then the
//      controls (public, so that the main panel can read them), then a
//      PanelAttachments, declared last so that it is destroyed first.
//   2. Constructor: name the controls, attach them (PanelAttachments::attach),
//      then bind them with attachSliderLookAndFeel / attachButtonLookAndFeel,
//      sliders first, then buttons, click areas last so that they lie above
//      the knobs they overlap.
//   3. resized: placeSlider / placeButton for every control.
//   4. buttonClicked: setFromMark for a click area (see markIndex).
// This base has already made the panel its own mouse listener (the mouse
// callbacks do nothing) and started timer 2 (50 ms), which does nothing
// unless a panel overrides timerCallback.
//
// Message thread only.
class ModulePanel : public juce::AudioProcessorEditor,
                    public juce::Button::Listener,
                    public juce::Slider::Listener,
                    public juce::MultiTimer
{
public:
    ~ModulePanel() override;

    // The timer every module panel runs; only the first filter's does work.
    static constexpr int frameTimerId = 2;
    static constexpr int frameTimerPeriodMs = 50;

    // The panel's rectangle in the main panel's canvas.
    const PanelLayout::CanvasRect canvasBounds;

    // A panel paints nothing: the background shows through it.
    void paint (juce::Graphics&) override {}

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int) override {}

    // A canvas rectangle in this panel's pixels at its present size.
    PanelLayout::PixelRect toPixels (PanelLayout::CanvasRect r) const;

protected:
    ModulePanel (PluginProcessor& processor, PanelLayout::CanvasRect canvasBounds);

    // Hides the framework editor's AudioProcessor& of the same name.
    PluginProcessor& processor;

    // Binding: the panel listens to the control, gives a slider its value box
    // below it, turns a knob into a rotary control with the look-and-feel
    // installed (a style 0 look leaves the framework's vertical slider), makes
    // a button a toggle, and adds the control as a visible child.
    void attachSliderLookAndFeel (juce::Slider& slider, LAFs::SliderLAF& look);
    void attachButtonLookAndFeel (juce::Button& button, LAFs::ButtonLAF& look);

    // Layout: places the control and sizes its look-and-feel. A flip switch
    // (styles 9 to 12) is dragged horizontally only, across its whole range
    // by a drag as long as it is wide (a panel that wants another distance
    // sets it after this call).
    void placeSlider (const PanelLayout::SliderPlace& place, juce::Slider& slider, LAFs::SliderLAF& look);
    void placeButton (PanelLayout::CanvasRect rect, juce::Button& button, LAFs::ButtonLAF& look);

    // Click areas: the index of `button` among `areas`, -1 when it is none of
    // them.
    template <size_t N> static int markIndex (const juce::Button* button, const std::array<MToggleButton, N>& areas)
    {
        for (size_t i = 0; i < N; ++i)
            if (button == &areas[i])
                return (int)i;
        return -1;
    }

    // Sets the knob to the mark's value with an asynchronous notification:
    // the knob moves at once and its attachment writes the parameter shortly
    // after, on the message thread. A mark the knob cannot reach does nothing.
    static void setFromMark (juce::Slider& knob, const PanelLayout::Mark& mark);

    // The click areas of one mark table, bound with the shared look-and-feel,
    // in table order or (`reversed`) backwards.
    template <size_t N>
    void attachMarks (std::array<MToggleButton, N>& areas, LAFs::ButtonLAF& look, bool reversed = false)
    {
        for (size_t i = 0; i < N; ++i)
            attachButtonLookAndFeel (areas[reversed ? N - 1 - i : i], look);
    }

    template <size_t N>
    void placeMarks (const std::array<PanelLayout::Mark, N>& marks, std::array<MToggleButton, N>& areas,
                     LAFs::ButtonLAF& look)
    {
        for (size_t i = 0; i < N; ++i)
            placeButton (marks[i].rect, areas[i], look);
    }

    // The mark of a table that `button` is, or null.
    template <size_t N>
    static const PanelLayout::Mark* markOf (const juce::Button* button, const std::array<MToggleButton, N>& areas,
                                            const std::array<PanelLayout::Mark, N>& marks)
    {
        const auto i = markIndex (button, areas);
        return i < 0 ? nullptr : &marks[(size_t)i];
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePanel)
};

// The parameter attachments of one panel's controls, each found by the
// control's name (its parameter's ID) in the processor's parameter tree and
// made with the tree's undo manager. A name the tree does not hold gives no
// attachment: the control still moves but changes nothing. The panel
// declares this last, so that the attachments go before their controls.
class PanelAttachments
{
public:
    explicit PanelAttachments (juce::AudioProcessorValueTreeState& tree) : tree (tree) {}

    // True when an attachment was made. A slider attachment gives the slider
    // the parameter's range, value texts and double-click default.
    bool attach (juce::Slider& slider);
    bool attach (juce::Button& button);

    int size() const { return (int)(sliders.size() + buttons.size()); }

private:
    juce::AudioProcessorValueTreeState& tree;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliders;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttons;
};
