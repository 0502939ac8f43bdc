#pragma once

#include "gui/widgets/ButtonLAF.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// The preset browser's yes-or-no question or notice, shown inside the
// browser: one line of text over a cancel (✘) and a confirm (✔) button, or
// over ✔ alone when infoOnly. It reports the answer through its callbacks;
// ✘ without onCancel hides the panel. Starts hidden. Message thread.
struct WarningInlinePanel : public juce::Component
{
    static constexpr juce::uint32 messageColour = 0xffffffff;

    // Fractions of the panel's width and height.
    struct Layout
    {
        juce::Rectangle<double> message, cancelButton, confirmButton, confirmAlone;
    };
    static const Layout layout;
    // Of the panel's height.
    static constexpr float messageFontFactor = 0.18f;

    WarningInlinePanel();
    ~WarningInlinePanel() override;

    LAFs::ButtonLAF confirmLAF{22, false};
    LAFs::ButtonLAF cancelLAF{22, false};
    juce::ToggleButton confirmButton;
    juce::ToggleButton cancelButton;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    juce::String message;
    bool infoOnly = false;

    void showMessage (const juce::String& text);
    void setInfoOnly (bool onlyConfirm);

    void confirm();
    void cancel();

    void resized() override;
    void paint (juce::Graphics&) override;
};
