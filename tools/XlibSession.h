#pragma once

// Xlib set up for a console program that opens windows (the host's snapshot,
// the GUI tests). Xlib's macros (None, Bool, Status ...) clash with JUCE's
// names, so this header includes neither and its source only Xlib.
class XlibSession
{
public:
    // Call before anything opens the display, JUCE's copy or the plug-in's:
    // turns on Xlib's thread support (the plug-in draws from the message
    // thread, JUCE's repaint timer runs on another) and installs an error
    // handler that logs and carries on. JUCE installs one only in a
    // standalone application; without it the first X error ends the process,
    // and with no window manager running (Xvfb) such errors are common.
    static void prepare();

    // True when an X server answers on $DISPLAY.
    static bool canOpenDisplay();

    // X errors logged and ignored so far.
    static int getNumIgnoredErrors();
};
