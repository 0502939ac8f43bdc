/*
 * Shows one line of text over a confirm and a cancel button, and passes a click on to the matching
 * callback. Both the button positions and whether cancel is visible are decided in the layout
 * step, so a mode change has to run it again. The text and the mode are set independently and
 * persist until set again.
 */
#include "gui/presets/WarningInlinePanel.h"

#include "gui/presets/InlinePanelLayout.h"

namespace
{
const juce::String confirmText = juce::String::fromUTF8 ("\xe2\x9c\x94"); // U+2714
const juce::String cancelText = juce::String::fromUTF8 ("\xe2\x9c\x98");  // U+2718
} // namespace

// Cancel left of confirm, the pair spanning 0.3 to 0.7 of the width; alone,
// confirm is centred.
const WarningInlinePanel::Layout WarningInlinePanel::layout{
    {0.0, 0.3, 1.0, 0.2},
    {0.3, 0.7, 0.2, 0.25},
    {0.5, 0.7, 0.2, 0.25},
    {0.4, 0.7, 0.2, 0.25},
};

WarningInlinePanel::WarningInlinePanel()
{
    // The same tooltip wherever the panel is used.
    confirmButton.setButtonText (confirmText);
    confirmButton.setTooltip ("Save");
    confirmButton.setLookAndFeel (&confirmLAF);
    confirmButton.onClick = [this] { confirm(); };
    addAndMakeVisible (confirmButton);

    cancelButton.setButtonText (cancelText);
    cancelButton.setTooltip ("Cancel");
    cancelButton.setLookAndFeel (&cancelLAF);
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (cancelButton);

    setVisible (false);
}

WarningInlinePanel::~WarningInlinePanel()
{
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

// Leaves infoOnly as it was, so a caller switching between question and notice also calls
// setInfoOnly.
void WarningInlinePanel::showMessage (const juce::String& text)
{
    setVisible (true);
    message = text;
    repaint();
}

void WarningInlinePanel::setInfoOnly (bool onlyConfirm)
{
    infoOnly = onlyConfirm;
    // The panel's size has not changed, so nothing else would trigger the new layout here.
    resized();
    repaint();
}

void WarningInlinePanel::confirm()
{
    // Unlike cancel, this has no fallback: without onConfirm the panel stays open.
    if (onConfirm)
        onConfirm();
}

void WarningInlinePanel::cancel()
{
    if (onCancel)
        onCancel();
    else
        setVisible (false);
}

void WarningInlinePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto place = [w, h] (juce::Button& button, LAFs::ButtonLAF& look, const juce::Rectangle<double>& fraction)
    { InlinePanelLayout::placeButton (button, look, fraction, w, h); };

    if (infoOnly)
    {
        cancelButton.setVisible (false);
        place (confirmButton, confirmLAF, layout.confirmAlone);
        return;
    }
    // Undoes the hiding left by an earlier infoOnly layout.
    cancelButton.setVisible (true);
    place (cancelButton, cancelLAF, layout.cancelButton);
    place (confirmButton, confirmLAF, layout.confirmButton);
}

void WarningInlinePanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    InlinePanelLayout::paintBackground (g);
    g.setColour (juce::Colour (messageColour));
    g.setFont (juce::Font (messageFontFactor * (float)h));
    // At a height of 200 the font is 36 high in a box of 40; text too wide for the single line is
    // squeezed, then cut with an ellipsis.
    g.drawFittedText (message, InlinePanelLayout::place (layout.message, w, h), juce::Justification::centred, 1);
    // Last, so that a long message never covers it.
    InlinePanelLayout::paintEdge (g, w, h);
}
