#pragma once

#include "gui/presets/MTreeView.h"

// The folder tree's look: its open/close boxes are white chevrons, pointing
// down for an open folder and right for a closed one, brighter under the
// mouse. Draws no connecting lines.
class LookAndFeel_MTree : public juce::LookAndFeel_V4, public MTreeView::LookAndFeelMethods
{
public:
    static constexpr juce::uint32 chevronColour = 0xffffffff;
    static constexpr juce::uint8 chevronAlpha = 0xe6;
    static constexpr juce::uint8 chevronAlphaUnderMouse = 0xff;
    static constexpr int indentSize = 18;

    // One body serves both interfaces, which declare it alike.
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;

    using juce::LookAndFeel_V4::areLinesDrawnForTreeView;
    using juce::LookAndFeel_V4::getTreeViewIndentSize;
    bool areLinesDrawnForTreeView (MTreeView&) override { return false; }
    int getTreeViewIndentSize (MTreeView&) override { return indentSize; }
};
