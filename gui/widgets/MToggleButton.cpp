/*
 * Reports a miss to hit tests during a right press when pass-through is on, otherwise asks the
 * framework's button.
 */
#include "gui/widgets/MToggleButton.h"

#include "gui/widgets/InputState.h"

MToggleButton::MToggleButton (const juce::String& name) : juce::ToggleButton (name) {}

bool MToggleButton::hitTest (int x, int y)
{
    if (rightClickPassThrough && InputState::current().getModifiers().isRightButtonDown())
        return false;
    return juce::ToggleButton::hitTest (x, y);
}
