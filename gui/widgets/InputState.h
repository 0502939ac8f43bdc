#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the pointer and the modifier keys are doing at this moment, for code
// that cannot wait for the next mouse event (a drag that reads Shift as it
// goes, a hover that follows the pointer between events). JUCE's real-time
// queries go to the X server and crash without a display, so widgets ask here
// and tests put in a state of their own. Message thread only.
class InputState
{
public:
    virtual ~InputState() = default;

    virtual juce::ModifierKeys getModifiers() const = 0;
    // The pointer in the component's own coordinates.
    virtual juce::Point<float> getMousePosition (const juce::Component& component) const = 0;
    // True when the pointer is over the component or one of its children.
    virtual bool isMouseOver (const juce::Component& component) const = 0;

    bool isAnyMouseButtonDown() const { return getModifiers().isAnyMouseButtonDown(); }

    // The state in use: the live one unless a Scope has put another in.
    static const InputState& current();

    // Puts a state in use for the scope's lifetime; scopes nest.
    class Scope
    {
    public:
        explicit Scope (const InputState& state);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        const InputState* previous;
    };
};
