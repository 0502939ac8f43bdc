#pragma once

// The geometry shared by the main panel, its module panels and the artwork
// generator that prints the background under them. Plain data and arithmetic
// only, no JUCE, so that the generator can read the same tables the panels
// lay out from: a printed mark and the control over it cannot drift apart.

namespace PanelLayout
{
// The main panel is laid out in a canvas of 2066 x 1308 units, twice the
// editor's 1033 x 654 design frame.
inline constexpr float canvasWidth = 2066.0f;
inline constexpr float canvasHeight = 1308.0f;
inline constexpr float designWidth = 1033.0f;
inline constexpr float designHeight = 654.0f;

// A rectangle in canvas units.
struct CanvasRect
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

// A rectangle in pixels of the component that holds it.
struct PixelRect
{
    int x = 0, y = 0, w = 0, h = 0;

    constexpr bool operator== (const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    constexpr bool operator!= (const PixelRect& o) const { return !(*this == o); }
};

// Where a slider goes. The small trimmers also give the size of their square
// picture (canvas units) and its pivot (fractions of the slider), so that the
// picture keeps its shape instead of being stretched over the slider; 0 means
// "the slider's own size and centre".
struct SliderPlace
{
    CanvasRect rect;
    float secondWidth = 0.0f, secondHeight = 0.0f, pivotX = 0.0f, pivotY = 0.0f;
};

// The trimmers' picture: 51 canvas units wide, a quarter of that in from the
// slider's left edge, at its top.
inline constexpr float trimmerPictureWidth = 51.0f;
inline constexpr float trimmerPivotX = 0.75f;
inline constexpr float trimmerPivotY = 0.5f;

constexpr SliderPlace trimmerAt (CanvasRect rect, float pictureHeight)
{
    return {rect, trimmerPictureWidth, pictureHeight, trimmerPivotX, trimmerPivotY};
}

// An invisible click area over a mark printed on the background next to a
// knob. A click sets the knob to `value`; an area with `setsValue` false lies
// over a mark the knob cannot reach and changes nothing. `label` names what
// the background prints there.
struct Mark
{
    CanvasRect rect;
    float value = 0.0f;
    const char* label = "";
    bool setsValue = true;
};

// A child of a module panel. The panel, whose canvas rectangle is `panel`,
// is pw x ph pixels; each value is worked out in single precision,
// multiplication first, and truncated toward zero.
constexpr PixelRect childToPixels (CanvasRect child, CanvasRect panel, int pw, int ph)
{
    const auto fw = (float)pw, fh = (float)ph;
    return {(int)((child.x - panel.x) * fw / panel.w), (int)((child.y - panel.y) * fh / panel.h),
            (int)(fw * child.w / panel.w), (int)(fh * child.h / panel.h)};
}

// A size given in canvas units, for a panel of pw x ph pixels whose canvas
// rectangle is `panel` (a trimmer's picture size).
constexpr float widthToPixels (float canvasUnits, CanvasRect panel, int pw)
{
    return canvasUnits * (float)pw / panel.w;
}
constexpr float heightToPixels (float canvasUnits, CanvasRect panel, int ph)
{
    return canvasUnits * (float)ph / panel.h;
}

// A child of the main panel, which is W x H pixels: c becomes
// trunc (c x 0.5 x W / 1033) across and trunc (c x 0.5 x H / 654) down.
constexpr int canvasXToPixels (float c, int width)
{
    return (int)(c * 0.5f * (float)width / designWidth);
}
constexpr int canvasYToPixels (float c, int height)
{
    return (int)(c * 0.5f * (float)height / designHeight);
}
constexpr PixelRect canvasToPixels (CanvasRect r, int width, int height)
{
    return {canvasXToPixels (r.x, width), canvasYToPixels (r.y, height), canvasXToPixels (r.w, width),
            canvasYToPixels (r.h, height)};
}
} // namespace PanelLayout
