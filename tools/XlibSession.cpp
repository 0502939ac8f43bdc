#include "tools/XlibSession.h"

#include <X11/Xlib.h>
#include <atomic>
#include <cstdint>
#include <cstdio>

namespace
{
// Written by the error handler on whichever thread Xlib reports on (JUCE's
// connection and the plug-in's are used from different threads); read by
// anyone.
std::atomic<int> ignoredErrors{0};
// One bit per error code and request code pair already logged: without a
// window manager the same error comes for every window made.
std::atomic<uint64_t> logged[256 * 256 / 64];

int logAndIgnore (Display* display, XErrorEvent* event)
{
    ignoredErrors.fetch_add (1);
    const unsigned kind = (unsigned)event->error_code * 256u + (unsigned)event->request_code;
    const uint64_t bit = uint64_t (1) << (kind % 64);
    if ((logged[kind / 64].fetch_or (bit) & bit) != 0)
        return 0;

    char text[256] = {};
    XGetErrorText (display, event->error_code, text, (int)sizeof (text));
    std::fprintf (stderr, "warning: ignored X error: %s (request %d.%d, resource 0x%lx); not shown again\n", text,
                  (int)event->request_code, (int)event->minor_code, event->resourceid);
    return 0;
}
} // namespace

void XlibSession::prepare()
{
    static const bool done = []
    {
        XInitThreads();
        XSetErrorHandler (logAndIgnore);
        return true;
    }();
    (void)done;
}

bool XlibSession::canOpenDisplay()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}

int XlibSession::getNumIgnoredErrors()
{
    return ignoredErrors.load();
}
