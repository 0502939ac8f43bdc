#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads what the X display shows, on a connection of its own. Windows are
// named by their X id (what JUCE's peer gives as its native handle). Like
// XlibSession, this header includes neither Xlib nor JUCE.
class XWindowCapture
{
public:
    struct Picture
    {
        int width = 0, height = 0;
        // Row by row, 0xffRRGGBB.
        std::vector<uint32_t> argb;

        bool operator== (const Picture& other) const
        {
            return width == other.width && height == other.height && argb == other.argb;
        }

        // Pixels that differ; all of them when the sizes differ.
        size_t countDifferences (const Picture& other) const
        {
            if (width != other.width || height != other.height)
                return argb.size();
            size_t count = 0;
            for (size_t i = 0; i < argb.size(); ++i)
                count += argb[i] != other.argb[i] ? 1 : 0;
            return count;
        }
    };

    // The window's area as the screen shows it: the window with whatever its
    // children draw (a plug-in's own window inside the host's). Without a
    // compositor that is the frame buffer under the window, read from the root
    // window. False with a message when the window is not mapped or does not
    // lie wholly on the screen.
    static bool capture (unsigned long window, Picture& picture, std::string& error);

    // How many mapped windows lie inside this one, at any depth (the host's
    // embedding window, the plug-in's, and the plug-in's own children).
    static int countViewableDescendants (unsigned long window);

    // How many windows of the screen are mapped at the top (the host's
    // window, and each open popup menu of the plug-in's).
    static int countViewableTopLevelWindows();
};
