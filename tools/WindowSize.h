#pragma once

#include "tools/CommandLine.h"

#include <juce_core/juce_core.h>
#include <optional>

// A window size as the commands write it ("1033x654"), and the --size option
// that asks for one: within what the screen of our own Xvfb holds.
struct WindowSize
{
    int width = 0, height = 0;

    // The smallest side --size accepts.
    static constexpr int minimumSide = 16;

    juce::String toString() const { return juce::String (width) + "x" + juce::String (height); }
    bool operator== (const WindowSize& other) const { return width == other.width && height == other.height; }
    bool operator!= (const WindowSize& other) const { return !(*this == other); }

    // "WxH" within the accepted range; false for anything else.
    static bool parse (const juce::String& text, WindowSize& size);

    // The --size option's entry in a command's table, and the message for a
    // size that does not parse, naming what asked for it ("--size", "size").
    static CommandLine::Option option();
    static juce::String parseError (const juce::String& askedBy, const juce::String& text);

    // What a command's --size asks for, none without the option; false with
    // the error message when its text is no accepted size.
    static bool fromOptions (const CommandLine& options, std::optional<WindowSize>& asked, juce::String& error);
};
