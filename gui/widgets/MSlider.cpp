#include "gui/widgets/MSlider.h"

#include "gui/widgets/InputState.h"

MSlider::MSlider (const juce::String& name) : juce::Slider (name) {}

bool MSlider::usesWheel() const
{
    // What the framework's slider checks before taking a wheel movement; when
    // it does not take one it passes it up itself, which here would deliver
    // it twice.
    const auto style = getSliderStyle();
    const bool twoValue = style == TwoValueHorizontal || style == TwoValueVertical;
    return wheelMovesValue && isEnabled() && isScrollWheelEnabled() && !twoValue;
}

juce::Component* MSlider::wheelTarget() const
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::Viewport*> (c) != nullptr)
            return c;
    return getParentComponent();
}

void MSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The handler may change the value, and a listener may then delete the slider.
    juce::Component::SafePointer<juce::Component> target (wheelTarget());
    juce::Component::BailOutChecker checker (this);
    if (usesWheel())
        juce::Slider::mouseWheelMove (e, wheel);
    if (!checker.shouldBailOut() && target != nullptr)
        target->mouseWheelMove (e.getEventRelativeTo (target), wheel);
}

bool MSlider::hitTest (int x, int y)
{
    if (rightClickPassThrough && InputState::current().getModifiers().isRightButtonDown())
        return false;
    return juce::Slider::hitTest (x, y);
}
