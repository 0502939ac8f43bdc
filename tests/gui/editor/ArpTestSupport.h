#pragma once

#include "PanelTestSupport.h"
#include "gui/editor/ARP_Display.h"
#include "gui/editor/ARP_GUI.h"

#include <memory>

// The arpeggiator panel and its step display with the main panel's canvas
// rectangles, and the display at its place in a main panel of a given size.

inline std::unique_ptr<ARP_GUI> makeArp (PluginProcessor& p)
{
    const auto r = ARP_GUI::Layout::panel;
    return std::make_unique<ARP_GUI> (p, r.x, r.y, r.w, r.h);
}

inline std::unique_ptr<ARP_Display> makeArpDisplay (PluginProcessor& p)
{
    const auto r = ARP_GUI::Layout::display;
    return std::make_unique<ARP_Display> (p, r.x, r.y, r.w, r.h);
}

inline void layOutForEditor (ARP_Display& display, int editorWidth, int editorHeight)
{
    const auto r = PanelLayout::canvasToPixels (display.canvasBounds, editorWidth, editorHeight);
    display.setBounds (r.x, r.y, r.w, r.h);
}
