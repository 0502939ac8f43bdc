#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One line of text in a dark rounded box over whatever lies behind it: it
// fades in, holds for a second and fades out. It never takes a click, so
// the controls under it stay usable while it shows. Message thread only.
class ToastMessage : public juce::Component, public juce::MultiTimer
{
public:
    enum TimerId
    {
        fadeInTimer = 5,
        fadeOutTimer = 6,
        holdTimer = 7,
    };

    // The fade-in's step every this many ms, unless the caller says otherwise.
    static constexpr int defaultFadeInStepMs = 30;

    ToastMessage();

    // Shows `text` from invisible: five fade-in steps, `fadeInStepMs` apart,
    // then the hold and the fade-out. A toast already showing starts over.
    void show (const juce::String& text, int fadeInStepMs = defaultFadeInStepMs);

    bool isMessageShowing() const { return showingMessage; }
    // The fade level, 0 to 1.
    float getFadeLevel() const { return alpha; }
    const juce::String& getMessage() const { return message; }
    // Where the box was last drawn, in this component's coordinates.
    juce::Rectangle<int> getBox() const { return box; }

    void paintOverChildren (juce::Graphics&) override;
    void timerCallback (int timerId) override;

private:
    // Named so as not to hide Component::isShowing.
    bool showingMessage = false;
    float alpha = 0.0f;
    juce::String message;
    juce::Rectangle<int> box;
};
