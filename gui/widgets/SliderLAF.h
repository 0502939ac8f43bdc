#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace LAFs
{
// The look of one film-strip slider: a knob, fader, trimmer or flip switch
// drawn as one picture of an embedded strip chosen by the value, a stepped
// key that clicks through its pictures, or a row of keys or lamps of which
// the one for the value is lit. It also gives a knob its value box, a label
// under the picture that fades in while the pointer is over the control and
// out a second after it has left, and that takes a typed value.
//
// One object per slider, made by the slider's owner before the slider (so it
// outlives it), installed with setLookAndFeel and sized with setImageBounds
// from the owner's layout code. It is a component only to listen to its
// slider's mouse; it is never shown. It binds to its slider at the slider's
// first drawing after construction or setImageBounds. Message thread only.
class SliderLAF : public juce::Component, public juce::LookAndFeel_V4, public juce::MultiTimer
{
public:
    // How the value picks a picture and what a click does.
    enum Mode
    {
        knob = 0,            // picture by proportional position; the slider drags
        segmentSelector = 1, // keys or lamps side by side; a click picks one
        steppedSwitch = 2,   // picture by integer value; a click steps it
    };

    enum TimerId
    {
        fadeInTimer = 0,
        fadeOutTimer = 1,
        leaveCheckTimer = 2,
    };

    SliderLAF (int style, int mode);
    ~SliderLAF() override;

    // (Re)loads the pictures of a style number without changing `style`: the
    // modulation rows switch a knob between its one- and two-sided scales.
    void loadKnobImage (int style);

    // The slider's size, from the owner's layout. A trimmer placement adds
    // its picture width and height and its pivot (fractions); each of those
    // is taken only when above 0, so a later call with 0 keeps it.
    void setImageBounds (float width, float height, float secondWidth = 0.0f, float secondHeight = 0.0f,
                         float pivotX = 0.0f, float pivotY = 0.0f);

    // Set by the owner before the first drawing: false for a control that
    // has no value box.
    bool showTextBox = true;

    int getStyle() const { return style; }
    int getMode() const { return mode; }
    int getFrameCount() const { return frameCount; }
    const std::vector<juce::Image>& getFrames() const { return frames; }
    // Off (0) and on (1) picture of each segment of a selector style.
    const std::vector<juce::Image>& getSegmentImages (int segment) const;
    // Where the last drawing put the picture, in the slider's coordinates.
    juce::Rectangle<float> getPictureArea() const { return pictureArea; }
    // The segments of a selector as last drawn; a style has 2, 3 or 5.
    juce::Rectangle<float> getSegmentArea (int segment) const;
    juce::Point<float> getPivot() const { return {pivotX, pivotY}; }
    // The value box, while its slider has it.
    juce::Label* getValueLabel() const { return valueLabel.getComponent(); }
    juce::Font getValueFont() const { return font; }

    // Slider drawing and layout.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // The value box's in-place editor: its own black background shows.
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // As the slider's mouse listener; the slider's own handling runs first.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void timerCallback (int timerId) override;

private:
    void bind (juce::Slider& slider);
    void placePicture();
    void drawPicture (juce::Graphics& g, int index) const;
    void drawSegments (juce::Graphics& g, int value);
    int segmentCount() const;
    // Sets the value as one edit that hosts record: inside the slider's own
    // drag gesture when a press opened one, else inside a gesture of its own.
    void setValueAsGesture (double value);
    bool hasValueBox() const;
    void updateValueBoxEditing();

    int mode;
    int style;
    int frameCount = 0;
    std::vector<juce::Image> frames;
    juce::Rectangle<float> pictureArea;
    float drawWidth = 90.0f, drawHeight = 90.0f;
    float secondWidth = 0.0f, secondHeight = 0.0f, pivotX = 0.0f, pivotY = 0.0f;
    bool bindPending = true;
    // The slider owns both and may delete them (a new text box style, another
    // look-and-feel): held so that a deleted one reads as null.
    juce::Component::SafePointer<juce::Label> valueLabel;
    juce::Component::SafePointer<juce::Slider> owner;
    juce::Font font{17.0f};
    static constexpr int maxSegments = 5;
    std::array<juce::Rectangle<float>, maxSegments> segmentAreas;
    std::array<std::vector<juce::Image>, maxSegments> segmentImages;
};
} // namespace LAFs
