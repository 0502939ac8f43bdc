#pragma once

#include "gui/widgets/InputState.h"

// Modifier keys and a pointer that the test sets, in use while it lives. The
// pointer is where the top-level component's bounds are measured (the screen,
// for a window) and starts far from every component.
class FakeInputState : public InputState
{
public:
    FakeInputState() : scope (*this) {}

    juce::ModifierKeys modifiers;
    juce::Point<float> pointer{-100000.0f, -100000.0f};

    juce::ModifierKeys getModifiers() const override { return modifiers; }
    juce::Point<float> getMousePosition (const juce::Component& component) const override;
    // Over a visible component where it shows: inside it and inside every
    // parent, all of them visible.
    bool isMouseOver (const juce::Component& component) const override;

private:
    InputState::Scope scope;
};
