/*
 * Copies a window's on-screen pixels into a Picture and counts mapped windows, straight through
 * Xlib. Each public method opens a connection for the one call and closes it on return, so no
 * state is kept between calls; window ids from other connections work because the server shares
 * them among its clients.
 */
#include "tools/XWindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <memory>

namespace
{
// unique_ptr skips its deleter for a null pointer, so a failed XOpenDisplay never reaches
// XCloseDisplay.
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// A channel of a TrueColor pixel as 8 bits, whatever its mask.
uint32_t channel (unsigned long pixel, unsigned long mask)
{
    // A zero mask has no set bit, so the loop below would never end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long maximum = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    // Adding half the maximum rounds to the nearest step: mask 0xf800 gives shift 11 and maximum
    // 31, so a value of 16 becomes (4080 + 15) / 31 = 132.
    return (uint32_t)((value * 255 + maximum / 2) / maximum);
}

int countViewable (Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return 0;

    int count = 0;
    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes;
        // Adds the child itself and everything viewable below it. The subtree of an unmapped child
        // is skipped, since no window is viewable under an unmapped ancestor.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            count += 1 + countViewable (display, children[i]);
    }
    if (children != nullptr)
        XFree (children);
    return count;
}
} // namespace

bool XWindowCapture::capture (unsigned long window, Picture& picture, std::string& error)
{
    DisplayConnection display (XOpenDisplay (nullptr));
    if (display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }

    XWindowAttributes attributes;
    // A bad id also raises an X error, so this branch is reached only if the installed error
    // handler returns, as XlibSession's does.
    if (XGetWindowAttributes (display.get(), (Window)window, &attributes) == 0)
    {
        error = "no such window";
        return false;
    }
    if (attributes.map_state != IsViewable)
    {
        error = "the window is not on the screen";
        return false;
    }

    // The attributes give a position relative to the parent, so the window's origin is translated
    // to root coordinates, which the read below needs.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display.get(), (Window)window, attributes.root, 0, 0, &x, &y, &child);
    const int screenWidth = WidthOfScreen (attributes.screen);
    const int screenHeight = HeightOfScreen (attributes.screen);
    // XGetImage fails with an X error when the area leaves the root window. On a screen 4096 wide,
    // a window 1033 wide at x 3100 would end at 4133 and is refused here.
    if (x < 0 || y < 0 || x + attributes.width > screenWidth || y + attributes.height > screenHeight)
    {
        error = "the window (" + std::to_string (attributes.width) + "x" + std::to_string (attributes.height) + " at " +
                std::to_string (x) + "," + std::to_string (y) + ") does not fit on the screen (" +
                std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + ")";
        return false;
    }

    // The pixels are read from the root window, so the channel masks come from the screen's
    // default visual, not the window's own.
    const Visual* visual = DefaultVisualOfScreen (attributes.screen);
    if (visual->c_class != TrueColor)
    {
        error = "the screen has no true-colour visual";
        return false;
    }

    XImage* image = XGetImage (display.get(), attributes.root, x, y, (unsigned int)attributes.width,
                               (unsigned int)attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        error = "XGetImage failed";
        return false;
    }

    // The picture is first touched here, so a failed capture leaves the caller's previous one as
    // it was.
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.argb.resize ((size_t)picture.width * (size_t)picture.height);
    for (int row = 0; row < picture.height; ++row)
    {
        for (int column = 0; column < picture.width; ++column)
        {
            const unsigned long pixel = XGetPixel (image, column, row);
            picture.argb[(size_t)row * (size_t)picture.width + (size_t)column] =
                0xff000000u | (channel (pixel, visual->red_mask) << 16) | (channel (pixel, visual->green_mask) << 8) |
                channel (pixel, visual->blue_mask);
        }
    }
    XDestroyImage (image);
    return true;
}

int XWindowCapture::countViewableDescendants (unsigned long window)
{
    DisplayConnection display (XOpenDisplay (nullptr));
    // Zero can also mean that the display did not open.
    return display == nullptr ? 0 : countViewable (display.get(), (Window)window);
}

int XWindowCapture::countViewableTopLevelWindows()
{
    DisplayConnection display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;
    // Top-level windows are the root's direct children, so this looks one level down and does not
    // recurse.
    if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &root, &parent, &children, &numChildren) == 0)
        return 0;
    int count = 0;
    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display.get(), children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            ++count;
    }
    if (children != nullptr)
        XFree (children);
    return count;
}
