#include "gui/widgets/ToastMessage.h"

namespace
{
// Per tick of the fades.
constexpr float fadeStep = 0.2f;
// The fade-out ends here rather than at 0: five steps down from 1 land near
// 0 but, in floats, not exactly on it.
constexpr float hiddenBelow = 0.1f;
constexpr int holdMs = 1000;
constexpr int fadeOutStepMs = 25;
// The box: 25 pixels high, as wide as twice the text, around the centre.
constexpr float boxHalfHeight = 12.5f;
constexpr int boxHeight = 25;
constexpr float boxCorner = 5.0f;
// The box is a little lighter than the text.
constexpr float boxOpacityOfText = 0.8f;
constexpr float textHeight = 17.5f;
} // namespace

ToastMessage::ToastMessage()
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
}

void ToastMessage::show (const juce::String& text, int fadeInStepMs)
{
    stopTimer (holdTimer);
    stopTimer (fadeOutTimer);
    message = text;
    showingMessage = true;
    alpha = 0.0f;
    startTimer (fadeInTimer, juce::jmax (1, fadeInStepMs));
    repaint();
}

void ToastMessage::paintOverChildren (juce::Graphics& g)
{
    if (!showingMessage)
        return;

    juce::TextLayout layout;
    layout.createLayout (juce::AttributedString (message), std::numeric_limits<float>::max());
    const float textWidth = layout.getWidth();
    box = {(int)((float)getWidth() * 0.5f - textWidth), (int)((float)getHeight() * 0.5f - boxHalfHeight),
           (int)(2.0f * textWidth), boxHeight};

    // The box in the colour the context came with (black in a fresh one).
    g.setOpacity (alpha * boxOpacityOfText);
    g.fillRoundedRectangle (box.toFloat(), boxCorner);

    g.setColour (juce::Colours::white);
    g.setOpacity (alpha);
    g.setFont (juce::Font (textHeight, juce::Font::plain));
    g.drawText (message, box, juce::Justification::centred, true);
}

void ToastMessage::timerCallback (int timerId)
{
    switch (timerId)
    {
        case fadeInTimer:
            alpha += fadeStep;
            if (alpha >= 1.0f)
            {
                stopTimer (fadeInTimer);
                startTimer (holdTimer, holdMs);
                alpha = 1.0f;
            }
            break;
        case holdTimer:
            stopTimer (holdTimer);
            startTimer (fadeOutTimer, fadeOutStepMs);
            break;
        case fadeOutTimer:
            alpha -= fadeStep;
            if (alpha <= hiddenBelow)
            {
                stopTimer (fadeOutTimer);
                showingMessage = false;
                message.clear();
                alpha = 0.0f;
            }
            break;
        default:
            return;
    }
    repaint (box);
}
