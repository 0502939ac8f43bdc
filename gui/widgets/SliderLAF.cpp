#include "gui/widgets/SliderLAF.h"

#include "gui/widgets/FilmStrip.h"
#include "gui/widgets/InputState.h"

#include <BinaryData.h>
#include <cmath>

namespace LAFs
{
namespace
{
    // How a strip's picture is fitted into the slider and where the value
    // box stands.
    enum class Layout
    {
        fitWidthBoxBelow,  // picture at the top, as wide as the slider, box under it
        fitHeightBoxRight, // the small knob icons: picture at the left, box beside it
        fitWidthBoxRaised, // the fader: its box sits higher over the cap's lowest travel
    };

    struct StripStyle
    {
        int style;
        EmbeddedImage strip;
        int pictures;
        Layout layout;
    };

    // Every style drawn from one strip. A style not listed here (0, and the
    // selectors below) draws no strip.
    const std::vector<StripStyle>& stripStyles()
    {
        using L = Layout;
        static const std::vector<StripStyle> table{
            {1, TAVRO_EMBEDDED_IMAGE (R763_uniKNOB_png), 101, L::fitHeightBoxRight},
            {2, TAVRO_EMBEDDED_IMAGE (R763_biKNOB_png), 101, L::fitHeightBoxRight},
            {3, TAVRO_EMBEDDED_IMAGE (KNOB_mg_big_png), 161, L::fitWidthBoxBelow},
            {4, TAVRO_EMBEDDED_IMAGE (KNOB_mg_small_png), 141, L::fitWidthBoxBelow},
            {5, TAVRO_EMBEDDED_IMAGE (KNOB_mg_small_blk_png), 141, L::fitWidthBoxBelow},
            {6, TAVRO_EMBEDDED_IMAGE (KNOB_chkn_range_5st_png), 5, L::fitWidthBoxBelow},
            {7, TAVRO_EMBEDDED_IMAGE (KNOB_screw_png), 81, L::fitWidthBoxBelow},
            {8, TAVRO_EMBEDDED_IMAGE (KNOB_screw_PW_png), 81, L::fitWidthBoxBelow},
            {9, TAVRO_EMBEDDED_IMAGE (FLIP_wht_2st_png), 2, L::fitWidthBoxBelow},
            {10, TAVRO_EMBEDDED_IMAGE (FLIP_wht_3st_png), 3, L::fitWidthBoxBelow},
            {11, TAVRO_EMBEDDED_IMAGE (FLIP_blk_2st_png), 2, L::fitWidthBoxBelow},
            {12, TAVRO_EMBEDDED_IMAGE (FLIP_blk_3st_png), 3, L::fitWidthBoxBelow},
            {13, TAVRO_EMBEDDED_IMAGE (FLIP_wht_3st_png), 3, L::fitWidthBoxBelow},
            {14, TAVRO_EMBEDDED_IMAGE (KNOB_chkn_3st_png), 3, L::fitWidthBoxBelow},
            {15, TAVRO_EMBEDDED_IMAGE (KNOB_chkn_4st_png), 4, L::fitWidthBoxBelow},
            {16, TAVRO_EMBEDDED_IMAGE (KNOB_chkn_range_4st_png), 4, L::fitWidthBoxBelow},
            {17, TAVRO_EMBEDDED_IMAGE (KNOB_chkn_range_5st_png), 5, L::fitWidthBoxBelow},
            {18, TAVRO_EMBEDDED_IMAGE (KNOB_chkn_range_6st_png), 5, L::fitWidthBoxBelow},
            {19, TAVRO_EMBEDDED_IMAGE (FADER_png), 121, L::fitWidthBoxRaised},
            {20, TAVRO_EMBEDDED_IMAGE (BTN_rstng_ARP_png), 3, L::fitWidthBoxBelow},
        };
        return table;
    }

    // The selectors: one two-picture image (off above, on below) per
    // segment, the segments side by side.
    struct SegmentStyle
    {
        int style;
        std::vector<EmbeddedImage> segments;
    };

    const std::vector<SegmentStyle>& segmentStyles()
    {
        const auto lamp = TAVRO_EMBEDDED_IMAGE (LED_red_png);
        static const std::vector<SegmentStyle> table{
            {21, {lamp, lamp, lamp, lamp, lamp}},
            {22,
             {TAVRO_EMBEDDED_IMAGE (BTN_sqr_1_png), TAVRO_EMBEDDED_IMAGE (BTN_sqr_2_png),
              TAVRO_EMBEDDED_IMAGE (BTN_sqr_3_png)}},
            {23,
             {TAVRO_EMBEDDED_IMAGE (BTN_sqr_1_reg_png), TAVRO_EMBEDDED_IMAGE (BTN_sqr_2_reg_png),
              TAVRO_EMBEDDED_IMAGE (BTN_sqr_3_reg_png)}},
            {24, {TAVRO_EMBEDDED_IMAGE (BTN_sqr_1_reg_png), TAVRO_EMBEDDED_IMAGE (BTN_sqr_2_reg_png)}},
        };
        return table;
    }

    const StripStyle* findStripStyle (int style)
    {
        for (const auto& entry : stripStyles())
            if (entry.style == style)
                return &entry;
        return nullptr;
    }

    const SegmentStyle* findSegmentStyle (int style)
    {
        for (const auto& entry : segmentStyles())
            if (entry.style == style)
                return &entry;
        return nullptr;
    }

    Layout layoutOf (int style)
    {
        const auto* entry = findStripStyle (style);
        return entry != nullptr ? entry->layout : Layout::fitWidthBoxBelow;
    }

    // A style without a strip keeps this count and has no pictures.
    constexpr int noStripFrameCount = 100;

    // The value box's size is a fraction of the main panel (the component
    // named "PGUI"), so that every box of the editor has one size at any
    // editor size; without a parent it is this many pixels square.
    const juce::String referenceName{"PGUI"};
    constexpr float boxWidthOfReference = 0.06f;
    constexpr float boxHeightOfReference = 0.03f;
    constexpr float boxSizeWithoutParent = 100.0f;
    // The icons' box: right of the picture, over the slider's right 55 %.
    constexpr float besideBoxWidth = 0.55f;
    constexpr float besideBoxCentreX = 0.725f;
    // Box centre above the slider's bottom edge, in box heights.
    constexpr float boxCentreAboveBottom = 0.5f;
    constexpr float raisedBoxCentreAboveBottom = 0.8f;
    constexpr float boxFontHeight = 0.9f; // of the box height
    constexpr float boxFontHorizontalScale = 0.8f;

    // Value box fade: opacity steps per tick, tick periods in milliseconds.
    constexpr float fadeInStep = 0.2f;
    constexpr float fadeOutStep = 0.1f;
    constexpr int fadeInPeriodMs = 25;
    constexpr int fadeOutPeriodMs = 50;
    constexpr int leaveCheckPeriodMs = 1000;
    // Below this opacity the box cannot be clicked into.
    constexpr float clickableOpacity = 0.01f;

    const juce::Colour boxText{0xffffffff};
    const juce::Colour boxBackground{0x99000000};
    const juce::Colour boxBackgroundEditing{0xff000000};
    const juce::Colour boxOutline{0x00000000};

    // Fine adjustment by a right drag or a Ctrl + left drag.
    constexpr double fineSensitivity = 0.01;
    constexpr int fineThreshold = 0;
    constexpr double fineOffset = 0.1;

    juce::Font makeBoxFont (float height)
    {
        return juce::Font (height).withHorizontalScale (boxFontHorizontalScale);
    }
} // namespace

SliderLAF::SliderLAF (int styleNumber, int modeNumber) : mode (modeNumber), style (styleNumber)
{
    loadKnobImage (styleNumber);
}

SliderLAF::~SliderLAF()
{
    for (const int id : {fadeInTimer, fadeOutTimer, leaveCheckTimer})
        stopTimer (id);
    if (owner != nullptr)
        owner->removeMouseListener (this);
}

void SliderLAF::loadKnobImage (int styleNumber)
{
    frames.clear();
    frameCount = noStripFrameCount;
    for (auto& images : segmentImages)
        images.clear();

    if (const auto* entry = findStripStyle (styleNumber))
    {
        frameCount = entry->pictures;
        frames = FilmStrip::cut (FilmStrip::load (entry->strip), frameCount);
    }
    else if (const auto* selector = findSegmentStyle (styleNumber))
    {
        for (size_t k = 0; k < selector->segments.size(); ++k)
        {
            const auto& segment = selector->segments[k];
            segmentImages[k] = FilmStrip::cut (FilmStrip::load (segment), 2);
        }
    }
}

void SliderLAF::setImageBounds (float width, float height, float newSecondWidth, float newSecondHeight, float newPivotX,
                                float newPivotY)
{
    drawWidth = width;
    drawHeight = height;
    if (newSecondWidth > 0.0f)
        secondWidth = newSecondWidth;
    if (newSecondHeight > 0.0f)
        secondHeight = newSecondHeight;
    if (newPivotX > 0.0f)
        pivotX = newPivotX;
    if (newPivotY > 0.0f)
        pivotY = newPivotY;
    bindPending = true;
}

const std::vector<juce::Image>& SliderLAF::getSegmentImages (int segment) const
{
    static const std::vector<juce::Image> none;
    return juce::isPositiveAndBelow (segment, maxSegments) ? segmentImages[(size_t)segment] : none;
}

juce::Rectangle<float> SliderLAF::getSegmentArea (int segment) const
{
    return juce::isPositiveAndBelow (segment, maxSegments) ? segmentAreas[(size_t)segment] : juce::Rectangle<float>();
}

int SliderLAF::segmentCount() const
{
    const auto* selector = findSegmentStyle (style);
    return selector != nullptr ? (int)selector->segments.size() : 0;
}

//==============================================================================
void SliderLAF::bind (juce::Slider& slider)
{
    // Cleared first: the text box set-up below lays the slider out again and
    // asks for a repaint, and nothing it sets off may bind a second time.
    bindPending = false;
    getSliderLayout (slider); // for the value box font

    if (owner != &slider)
    {
        if (owner != nullptr)
            owner->removeMouseListener (this);
        owner = &slider;
    }
    slider.addMouseListener (this, true); // a listener already there is not added twice

    if (mode == knob)
    {
        // Recreates the value box (through createSliderTextBox) only when
        // something changed.
        slider.setTextBoxStyle (showTextBox ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox, false,
                                slider.getTextBoxWidth(), slider.getTextBoxHeight());
    }
    else
    {
        // Stepped and selector controls change only by the clicks handled in
        // mouseDown: the first drag start disables the slider's own dragging.
        juce::Component::SafePointer<juce::Slider> safeSlider (&slider);
        slider.onDragStart = [safeSlider]
        {
            if (safeSlider != nullptr)
                safeSlider->setEnabled (false);
        };
        if (showTextBox && valueLabel != nullptr)
            valueLabel->setVisible (false);
    }

    if (showTextBox && valueLabel != nullptr)
    {
        valueLabel->setAlpha (0.0f);
        updateValueBoxEditing();
    }
}

void SliderLAF::placePicture()
{
    if (frames.empty() || !frames.front().isValid())
    {
        pictureArea = {};
        return;
    }
    const float pictureWidth = (float)frames.front().getWidth();
    const float pictureHeight = (float)frames.front().getHeight();

    if (pivotX > 0.0f || pivotY > 0.0f || secondWidth > 0.0f || secondHeight > 0.0f)
    {
        // A trimmer: a picture of its own width, not the slider's, standing
        // at the pivot. A pivot left unset is derived once and then kept.
        const float height = secondWidth * pictureHeight / pictureWidth;
        if (height <= 0.0f)
        {
            pictureArea = {};
            return;
        }
        if (pivotX <= 0.0f)
            pivotX = 0.5f * secondWidth / drawWidth;
        if (pivotY <= 0.0f)
            pivotY = 0.5f * secondHeight / height;
        pictureArea = {(pivotX - 0.5f) * secondWidth, (pivotY - 0.5f) * height, secondWidth, height};
        return;
    }

    if (layoutOf (style) == Layout::fitHeightBoxRight)
        pictureArea = {0.0f, 0.0f, drawHeight * pictureWidth / pictureHeight, drawHeight};
    else
        pictureArea = {0.0f, 0.0f, drawWidth, drawWidth * pictureHeight / pictureWidth};
}

void SliderLAF::drawPicture (juce::Graphics& g, int index) const
{
    if (!juce::isPositiveAndBelow (index, (int)frames.size()) || !frames[(size_t)index].isValid())
        return;
    g.drawImage (frames[(size_t)index], pictureArea);
}

void SliderLAF::drawSegments (juce::Graphics& g, int value)
{
    const int count = segmentCount();
    const float width = drawWidth / (float)count;
    for (int k = 0; k < maxSegments; ++k)
        segmentAreas[(size_t)k] =
            k < count ? juce::Rectangle<float> ((float)k * width, 0.0f, width, drawHeight) : juce::Rectangle<float>();

    const auto draw = [&] (int k, int picture)
    {
        const auto& images = segmentImages[(size_t)k];
        if (picture < (int)images.size() && images[(size_t)picture].isValid())
            g.drawImage (images[(size_t)picture], segmentAreas[(size_t)k]);
    };
    for (int k = 0; k < count; ++k)
        draw (k, 0);
    // Values count from 1; anything outside 1 .. count lights nothing.
    if (value >= 1 && value <= count)
        draw (value - 1, 1);
}

void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                  juce::Slider& slider)
{
    if (bindPending)
        bind (slider);

    placePicture();
    if (mode == segmentSelector && segmentCount() > 0)
        drawSegments (g, (int)slider.getValue());
    else if (mode == steppedSwitch)
        drawPicture (g, (int)slider.getValue());
    else
        drawPicture (g, (int)std::round ((float)(frameCount - 1) * sliderPos));
}

//==============================================================================
juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    valueLabel = label;
    label->setJustificationType (juce::Justification::centred);
    label->setFont (font);
    label->setColour (juce::Label::textColourId, boxText);
    label->setColour (juce::Label::textWhenEditingColourId, boxText);
    label->setColour (juce::Label::backgroundColourId, boxBackground);
    label->setColour (juce::Label::backgroundWhenEditingColourId, boxBackgroundEditing);
    label->setColour (juce::Label::outlineColourId, boxOutline);
    // Starts invisible and so not clickable; the fade brings it in.
    label->setAlpha (0.0f);
    updateValueBoxEditing();
    return label;
}

juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& slider)
{
    const juce::Component* reference = nullptr;
    for (auto* c = slider.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        reference = c;
        if (c->getName().equalsIgnoreCase (referenceName))
            break;
    }
    const float boxWidth =
        reference != nullptr ? boxWidthOfReference * (float)reference->getWidth() : boxSizeWithoutParent;
    const float boxHeight =
        reference != nullptr ? boxHeightOfReference * (float)reference->getHeight() : boxSizeWithoutParent;

    juce::Rectangle<int> box;
    const auto layout = layoutOf (style);
    if (layout == Layout::fitHeightBoxRight)
    {
        const int w = (int)(drawWidth * besideBoxWidth);
        const int h = (int)drawHeight;
        box = {(int)(drawWidth * besideBoxCentreX) - w / 2, (int)(drawHeight * 0.5f) - h / 2, w, h};
    }
    else
    {
        const int w = (int)boxWidth;
        const int h = (int)boxHeight;
        const float above = layout == Layout::fitWidthBoxRaised ? raisedBoxCentreAboveBottom : boxCentreAboveBottom;
        const int centreY = (int)((float)slider.getHeight() - above * (float)h);
        box = {(int)((float)slider.getWidth() * 0.5f) - w / 2, centreY - h / 2, w, h};
    }

    font = makeBoxFont (boxFontHeight * (float)box.getHeight());
    // A box made before this layout (at another editor size) follows it.
    if (valueLabel != nullptr && valueLabel->getFont() != font)
        valueLabel->setFont (font);

    juce::Slider::SliderLayout result;
    result.textBoxBounds = box;
    return result;
}

void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
{
    // Only on a change: applying a font repaints the editor, which would
    // bring it back here at once.
    if (editor.getJustificationType() != juce::Justification::centred)
        editor.setJustification (juce::Justification::centred);
    const auto editorFont = makeBoxFont (font.getHeight());
    if (editor.getFont() != editorFont)
        editor.applyFontToAllText (editorFont);
}

void SliderLAF::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

//==============================================================================
void SliderLAF::mouseEnter (const juce::MouseEvent&)
{
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, fadeInPeriodMs);
}

void SliderLAF::mouseMove (const juce::MouseEvent&)
{
    stopTimer (fadeOutTimer);
    if (!isTimerRunning (fadeInTimer))
        startTimer (fadeInTimer, fadeInPeriodMs);
}

void SliderLAF::mouseExit (const juce::MouseEvent&)
{
    startTimer (leaveCheckTimer, leaveCheckPeriodMs);
}

void SliderLAF::mouseDown (const juce::MouseEvent& e)
{
    if (owner == nullptr)
        return;
    const auto mods = e.mods;
    const bool left = mods.isLeftButtonDown();
    const bool right = mods.isRightButtonDown();

    if (left || right)
        owner->setVelocityModeParameters (fineSensitivity, fineThreshold, fineOffset, true,
                                          right && !left ? juce::ModifierKeys::rightButtonModifier
                                                         : juce::ModifierKeys::ctrlModifier);

    if (mode == steppedSwitch && (left || right))
    {
        int next = (int)owner->getValue() + (left ? 1 : -1);
        if (next >= frameCount)
            next = 0;
        else if (next < 0)
            next = frameCount - 1;
        setValueAsGesture (next);
    }
    else if (mode == segmentSelector && segmentCount() > 0)
    {
        const bool plainLeftClick = left && !right && !mods.isMiddleButtonDown() && !mods.isAnyModifierKeyDown();
        if (!plainLeftClick)
            return;
        const auto at = e.getEventRelativeTo (owner).getPosition().toFloat();
        for (int k = 0; k < segmentCount(); ++k)
            if (segmentAreas[(size_t)k].contains (at))
            {
                setValueAsGesture (k + 1);
                break;
            }
    }
}

void SliderLAF::setValueAsGesture (double value)
{
    if (owner == nullptr)
        return;
    // A press on a slider still enabled has opened the slider's own drag
    // gesture, which lasts until the release; a second one would nest.
    if (owner->getThumbBeingDragged() >= 0)
    {
        owner->setValue (value, juce::sendNotificationSync);
        return;
    }
    juce::Slider::ScopedDragNotification gesture (*owner);
    owner->setValue (value, juce::sendNotificationSync);
}

//==============================================================================
bool SliderLAF::hasValueBox() const
{
    return owner != nullptr && style != 0 && valueLabel != nullptr && showTextBox;
}

void SliderLAF::updateValueBoxEditing()
{
    if (valueLabel == nullptr)
        return;
    // An invisible box cannot be clicked into; a lost focus keeps what was typed.
    const bool clickable = valueLabel->getAlpha() >= clickableOpacity;
    if (valueLabel->isEditableOnSingleClick() != clickable || valueLabel->isEditableOnDoubleClick())
        valueLabel->setEditable (clickable, false, false);
}

void SliderLAF::timerCallback (int timerId)
{
    if (!hasValueBox())
    {
        // Nothing to fade: a timer left running would tick for ever.
        stopTimer (timerId);
        return;
    }
    auto& box = *valueLabel;

    switch (timerId)
    {
        case fadeInTimer:
        {
            // Judged on the opacity as stored, in 8 bits.
            box.setAlpha (juce::jmin (1.0f, box.getAlpha() + fadeInStep));
            if (box.getAlpha() >= 1.0f)
                stopTimer (fadeInTimer);
            break;
        }
        case fadeOutTimer:
        {
            box.setAlpha (juce::jmax (0.0f, box.getAlpha() - fadeOutStep));
            if (box.getAlpha() <= 0.0f)
            {
                stopTimer (fadeOutTimer);
                box.hideEditor (false);
            }
            break;
        }
        case leaveCheckTimer:
        {
            const auto& input = InputState::current();
            if (!input.isMouseOver (*owner) && !input.isMouseOver (box) && box.getCurrentTextEditor() == nullptr)
            {
                stopTimer (leaveCheckTimer);
                startTimer (fadeOutTimer, fadeOutPeriodMs);
            }
            break;
        }
        default:
            break;
    }
    // After the step, so that a box faded out to nothing is not left clickable.
    updateValueBoxEditing();
}
} // namespace LAFs
