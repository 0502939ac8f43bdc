#pragma once

#include "gui/editor/layout/CanvasLayout.h"

// The editor window's own children, over the main panel: in the window's
// 1033 x 654 design frame, not the main panel's canvas.
namespace PanelLayout
{
// A rectangle in design-frame units.
struct DesignRect
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

struct EditorLayout
{
    static constexpr DesignRect aboutBox{206.5f, 130.5f, 619.5f, 392.0f};
    // The gear button, which opens the main menu.
    static constexpr DesignRect menuButton{975.5f, 5.5f, 22.5f, 24.0f};
};

// A design rectangle in a window of width x height pixels: multiplication
// first, then division, in single precision; truncated.
constexpr PixelRect designToPixels (DesignRect r, int width, int height)
{
    const auto fw = (float)width, fh = (float)height;
    return {(int)(r.x * fw / designWidth), (int)(r.y * fh / designHeight), (int)(r.w * fw / designWidth),
            (int)(r.h * fh / designHeight)};
}
} // namespace PanelLayout
