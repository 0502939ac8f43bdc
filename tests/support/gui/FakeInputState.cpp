/*
 * Answers pointer queries from the position the test has set, converted to each component's own
 * coordinates.
 */
#include "support/gui/FakeInputState.h"

juce::Point<float> FakeInputState::getMousePosition (const juce::Component& component) const
{
    // A null source means the position is in screen coordinates.
    return component.getLocalPoint (nullptr, pointer);
}

bool FakeInputState::isMouseOver (const juce::Component& component) const
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible() || !c->getLocalBounds().toFloat().contains (getMousePosition (*c)))
            return false;
    return true;
}
