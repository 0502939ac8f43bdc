#pragma once

#include "gui/widgets/ButtonLAF.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// The preset browser's name question, asked inside the browser: a name entry
// with a confirm (✔) and a cancel (✘) button. It knows nothing of presets:
// Return or ✔ hand the text as typed to onSave, Escape or ✘ call onCancel
// (or, without one, hide the panel). Starts hidden. Message thread.
struct SaveAsInlinePanel : public juce::Component, public juce::TextEditor::Listener
{
    static constexpr juce::uint32 hintColour = 0xff808080;

    // Fractions of the panel's width and height: x, y, width, height.
    struct Layout
    {
        juce::Rectangle<double> nameEditor, cancelButton, saveButton;
    };
    static const Layout layout;
    // Of the panel's height.
    static constexpr float editorFontFactor = 0.15f;

    SaveAsInlinePanel();
    ~SaveAsInlinePanel() override;

    juce::TextEditor nameEditor;
    LAFs::ButtonLAF saveLAF{22, false};
    LAFs::ButtonLAF cancelLAF{22, false};
    juce::ToggleButton saveButton;
    juce::ToggleButton cancelButton;
    std::function<void (const juce::String&)> onSave;
    std::function<void()> onCancel;

    void save();
    void cancel();

    void resized() override;
    void paint (juce::Graphics&) override;
};
