#include "gui/presets/SaveAsInlinePanel.h"

#include "gui/presets/InlinePanelLayout.h"

namespace
{
const juce::String confirmText = juce::String::fromUTF8 ("\xe2\x9c\x94"); // U+2714
const juce::String cancelText = juce::String::fromUTF8 ("\xe2\x9c\x98");  // U+2718
} // namespace

// The pair of buttons spans 0.3 to 0.7 of the width, cancel on the left.
const SaveAsInlinePanel::Layout SaveAsInlinePanel::layout{
    {0.2, 0.2, 0.6, 0.2},
    {0.3, 0.7, 0.2, 0.25},
    {0.5, 0.7, 0.2, 0.25},
};

SaveAsInlinePanel::SaveAsInlinePanel()
{
    nameEditor.setMultiLine (false);
    nameEditor.setTextToShowWhenEmpty ("Preset name", juce::Colour (hintColour));
    nameEditor.setSelectAllWhenFocused (true);
    // The name sits in the middle of its box, whatever the box's height.
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.onReturnKey = [this] { save(); };
    nameEditor.onEscapeKey = [this] { cancel(); };
    addAndMakeVisible (nameEditor);

    saveButton.setButtonText (confirmText);
    saveButton.setTooltip ("Save");
    saveButton.setLookAndFeel (&saveLAF);
    saveButton.onClick = [this] { save(); };
    addAndMakeVisible (saveButton);

    cancelButton.setButtonText (cancelText);
    cancelButton.setTooltip ("Cancel");
    cancelButton.setLookAndFeel (&cancelLAF);
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (cancelButton);

    setVisible (false);
}

SaveAsInlinePanel::~SaveAsInlinePanel()
{
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void SaveAsInlinePanel::save()
{
    // The text as typed: the callback trims and checks it.
    if (onSave)
        onSave (nameEditor.getText());
}

void SaveAsInlinePanel::cancel()
{
    if (onCancel)
        onCancel();
    else
        setVisible (false);
}

void SaveAsInlinePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    nameEditor.setBounds (InlinePanelLayout::place (layout.nameEditor, w, h));
    // Also for text typed before the resize.
    nameEditor.applyFontToAllText (juce::Font (editorFontFactor * (float)h));

    InlinePanelLayout::placeButton (cancelButton, cancelLAF, layout.cancelButton, w, h);
    InlinePanelLayout::placeButton (saveButton, saveLAF, layout.saveButton, w, h);
}

void SaveAsInlinePanel::paint (juce::Graphics& g)
{
    InlinePanelLayout::paintBackground (g);
    InlinePanelLayout::paintEdge (g, getWidth(), getHeight());
}
