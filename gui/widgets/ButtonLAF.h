#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace LAFs
{
// The look of one toggle button, chosen by a style number: a two-picture
// film strip (off above, on below), a text in one of five text styles, or
// nothing at all (a click area over a mark printed on the panel). It dims
// the text styles while pressed and, for a momentary button, switches the
// button off again a while after the release, without telling its owner.
//
// One object per button, made by the owner before the button (so it
// outlives it) and installed with setLookAndFeel. It is a component only to
// listen to its button's mouse; it is never shown. It binds to its button at
// the first drawing after construction or setImageBounds. Message thread
// only.
class ButtonLAF : public juce::Component, public juce::LookAndFeel_V4, public juce::MultiTimer
{
public:
    enum TimerId
    {
        releaseTimer = 3,
    };

    ButtonLAF (int style, bool momentary);
    ~ButtonLAF() override;

    // Called from the owner's layout code whenever it places the button. The
    // drawing follows the button's own size; this re-arms the binding. The
    // further sizes and pivot are accepted for the owners' sake and unused.
    void setImageBounds (float width, float height, float secondWidth = 0.0f, float secondHeight = 0.0f,
                         float pivotX = 0.0f, float pivotY = 0.0f);

    // The A/B copy button (style 10) only: the copy-to-B pictures, or with
    // true the copy-to-A pair. Other styles ignore it.
    void selectImageSet (bool secondPair);

    // The picture then follows whether a mouse button is held on the button
    // rather than its toggle state (the preset manager's arrow keys).
    void setStateFromMouseButton() { stateFromMouseButton = true; }

    // Style 21: marks the chosen button of a group (a darker box).
    bool selected = false;
    // How long a momentary button stays on after its release, in ms.
    int releaseDelayMs = 300;

    int getStyle() const { return style; }
    bool isMomentary() const { return momentary; }
    int getFrameCount() const { return frameCount; }
    const std::vector<juce::Image>& getFrames() const { return frames; }
    const juce::Image& getOnImage() const { return onImage; }
    const juce::Image& getOffImage() const { return offImage; }
    float getPressAlpha() const { return pressAlpha; }

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // As the button's mouse listener; the button's own handling runs first.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void timerCallback (int timerId) override;

private:
    void loadStrip();
    void bind (juce::Button& button);
    void drawText (juce::Graphics& g, juce::Button& button) const;

    int style;
    float pressAlpha = 1.0f;
    bool stateFromMouseButton = false;
    // The button may go before this object; held so that it then reads null.
    juce::Component::SafePointer<juce::Button> owner;
    bool momentary;
    int frameCount = 2;
    std::vector<juce::Image> frames;
    juce::Image strip, onImage, offImage;
    bool bindPending = true;
    double releasedAtMs = 0.0; // of the last release, on the high-resolution millisecond counter
};
} // namespace LAFs
