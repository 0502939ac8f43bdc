#include "gui/widgets/InputState.h"

namespace
{
// The real thing: JUCE's queries, answered by the window system.
class LiveInputState final : public InputState
{
public:
    juce::ModifierKeys getModifiers() const override { return juce::ModifierKeys::getCurrentModifiersRealtime(); }

    juce::Point<float> getMousePosition (const juce::Component& component) const override
    {
        // For a mouse JUCE asks the window system where the pointer is now.
        const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        return component.getLocalPoint (nullptr, screen);
    }

    bool isMouseOver (const juce::Component& component) const override { return component.isMouseOver (true); }
};

const LiveInputState live;
// The state a Scope put in, or null for the live one. Message thread only.
const InputState* installed = nullptr;
} // namespace

const InputState& InputState::current()
{
    return installed != nullptr ? *installed : live;
}

InputState::Scope::Scope (const InputState& state) : previous (installed)
{
    installed = &state;
}

InputState::Scope::~Scope()
{
    installed = previous;
}
