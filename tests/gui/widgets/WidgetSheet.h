#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// A picture of every film-strip slider and button style in its states, for a
// person to look at: one row per style, one cell per state, each control
// drawn on the panel face inside a main panel of the given editor size
// (1033 x 654 is the design size), laid out as an owner would at that size.
class WidgetSheet
{
public:
    struct Cell
    {
        juce::String caption;
        juce::Rectangle<int> area;  // the control's bounds in the sheet
        bool drawsSomething = true; // false for the styles that draw nothing
        juce::Image bare;           // the same place of the panel without the control
    };

    struct Row
    {
        juce::String title;
        std::vector<Cell> cells;
    };

    explicit WidgetSheet (juce::Point<int> editorSize);

    const juce::Image& getImage() const { return image; }
    const std::vector<Row>& getRows() const { return rows; }

private:
    int scale; // of the sheet's own captions and margins
    std::vector<Row> rows;
    juce::Image image;
};
