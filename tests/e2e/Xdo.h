#pragma once

#include <juce_graphics/juce_graphics.h>

// Real input on one X display through xdotool: the pointer moves, the
// buttons go down and up and the keys are typed as a user's would, so the
// editor sees what it sees in a host (not a call into its handlers).
class Xdo
{
public:
    explicit Xdo (const juce::String& display);

    bool moveTo (juce::Point<int> at);
    // Moves there, then presses and releases the button (1 left, 3 right).
    bool click (juce::Point<int> at, int button = 1);
    // Presses the left button at `from`, moves to `to` in steps and releases.
    bool drag (juce::Point<int> from, juce::Point<int> to, int steps = 12);
    // Key names as xdotool knows them ("Right", "Return", "ctrl+a").
    bool key (const juce::String& keys);
    bool type (const juce::String& text);

    // xdotool's output of the last call that failed.
    const juce::String& getLastError() const { return lastError; }

private:
    bool run (const juce::StringArray& arguments);

    juce::String display, lastError;
};
