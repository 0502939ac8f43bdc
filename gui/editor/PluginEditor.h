#pragma once

#include "gui/editor/MainMenu.h"
#include "gui/editor/PluginGUI.h"
#include "gui/editor/VersionWindowGui.h"
#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/MToggleButton.h"
#include "gui/widgets/PopupMenuLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

class PluginProcessor;

// The plug-in's window. Lays its children out in the 1033 x 654 design frame
// and scales them with the window, restores the size saved in the state (and
// saves it on close), keeps resizing within limits at the design aspect,
// paints the panel background with the overlays of the oscillator and filter
// selectors behind the main panel, and shows the about box over a blurred
// picture of itself. The gear button opens the main menu.
//
// Built anew each time the host opens the window; the processor and its state
// outlive it. Message thread only.
class PluginEditor : public juce::AudioProcessorEditor, public juce::MultiTimer, public juce::Button::Listener
{
public:
    static constexpr int designWidth = 1033;
    static constexpr int designHeight = 654;
    // In single precision, as the constrainer is given it.
    static constexpr float designAspect = (float)designWidth / (float)designHeight;
    // The share of the displays' user area the window may grow to.
    static constexpr float maximumShare = 0.9f;

    // Stored as the EXTRA entry Consts::versionKey when the window opens.
    static constexpr const char* version = "1.0.8";

    // Both timers apply the about box's requested state.
    enum TimerId
    {
        aboutTimer = 0,
        aboutBackupTimer = 2,
    };
    static constexpr int aboutTimerMs = 30;
    static constexpr int aboutBackupTimerMs = 50;

    // The veil over the blurred picture while the about box shows.
    static constexpr juce::uint32 veilArgb = 0xff232323;
    static constexpr float veilOpacity = 0.2f;
    static constexpr float menuFontHeightAtStart = 18.0f;

    // What the window may be: where it starts and its limits.
    struct SizePlan
    {
        juce::Point<int> start, minimum, maximum;
    };
    // A saved size counts when both sides are positive and its width over its
    // height lies in the design frame's tenth (1.5 up to 1.6); the maximum is
    // 90 % of the user area, never below the design size.
    static SizePlan planSize (const juce::var& savedWidth, const juce::var& savedHeight, juce::Rectangle<int> userArea);
    // The bounding box of every display's user area (empty ones left out).
    static juce::Rectangle<int> displaysUserArea();
    static float aspectClass (float width, float height);

    // userArea stands in for the displays' (tests); by default the real ones.
    explicit PluginEditor (PluginProcessor& processor, std::optional<juce::Rectangle<int>> userArea = {});
    ~PluginEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    // The parameter a control stands for: its name as a parameter ID.
    int getControlParameterIndex (juce::Component&) override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button*) override;

    // Opens the about box over a blurred picture of the window as it is now.
    void showAbout();

    // Members in construction order.
    PopupMenuLookAndFeel popupMenuLaf;
    PluginGUI mainPanel;
    juce::Image blurredSnapshot;
    const juce::Colour veilColour{veilArgb};
    VersionWindowGui aboutBox;
    // Holds the six guide paths; its choices act through weak references, so
    // a choice made after the window closed does nothing.
    MainMenu mainMenu;
    LAFs::ButtonLAF menuButtonLaf{32, true};
    MToggleButton menuButton;

private:
    void applyInitialSize (juce::Rectangle<int> userArea);
    void loadStartUpPreset();
    void installPixelFont();
    void applyAboutState();
    void refreshAfterPresetSet();

    PluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
