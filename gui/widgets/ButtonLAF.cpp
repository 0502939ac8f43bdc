#include "gui/widgets/ButtonLAF.h"

#include "gui/widgets/FilmStrip.h"
#include "gui/widgets/InputState.h"

#include <BinaryData.h>
#include <cmath>

namespace LAFs
{
namespace
{
    struct StripStyle
    {
        int style;
        EmbeddedImage strip;
        int pictures;
    };

    // Every style drawn from a strip. Styles 0, 17 and 34 draw nothing (click
    // areas), like any number not listed here or below.
    const std::vector<StripStyle>& stripStyles()
    {
        static const std::vector<StripStyle> table{
            {1, TAVRO_EMBEDDED_IMAGE (ICON_Close_BTN_png), 2},
            {3, TAVRO_EMBEDDED_IMAGE (ICON_01_bypass_png), 2},
            {6, TAVRO_EMBEDDED_IMAGE (BTN_sqr_OS_png), 2},
            {9, TAVRO_EMBEDDED_IMAGE (BTN_AB_switch_png), 2},
            // Copy to B (off, on), then copy to A (off, on).
            {10, TAVRO_EMBEDDED_IMAGE (BTN_AB_copy_png), 4},
            {11, TAVRO_EMBEDDED_IMAGE (ICON_20_menu_png), 2},
            {24, TAVRO_EMBEDDED_IMAGE (BTN_rstng_VCF1_png), 2},
            {25, TAVRO_EMBEDDED_IMAGE (BTN_rstng_VCF2_png), 2},
            {26, TAVRO_EMBEDDED_IMAGE (BTN_circ_png), 2},
            {27, TAVRO_EMBEDDED_IMAGE (BTN_rstng_DAW_png), 2},
            {28, TAVRO_EMBEDDED_IMAGE (BTN_rstng_MONO_png), 2},
            {29, TAVRO_EMBEDDED_IMAGE (BTN_sqr_ON_png), 2},
            {30, TAVRO_EMBEDDED_IMAGE (BTN_rstng_UNISON_png), 2},
            {31, TAVRO_EMBEDDED_IMAGE (BTN_circ_LOCK_png), 2},
            {32, TAVRO_EMBEDDED_IMAGE (BTN_gear_png), 2},
            {33, TAVRO_EMBEDDED_IMAGE (BTN_panic_png), 2},
            {35, TAVRO_EMBEDDED_IMAGE (LED_red_blk_png), 2},
            {36, TAVRO_EMBEDDED_IMAGE (LED_blk_png), 2},
            {37, TAVRO_EMBEDDED_IMAGE (BTN_arp_hold_png), 2},
        };
        return table;
    }

    // The text colour of a text style: black on a box (dimmed when the button
    // is disabled), or white dimmed while the button is pressed.
    enum class Ink
    {
        darkOnBox,
        whitePressable,
    };

    // A text style; sizes are fractions of the button's height (font, box
    // corner) or of its width and height (the text's box).
    struct TextStyle
    {
        int style;
        const char* fixedText; // null: the button's own text
        float fontHeight;
        bool bold;
        float horizontalScale;
        float corner; // 0: no box behind the text
        juce::uint32 fill, selectedFill;
        Ink ink;
        float textX, textWidth, textHeight;
    };

    const std::vector<TextStyle>& textStyles()
    {
        using I = Ink;
        static const std::vector<TextStyle> table{
            // Light grey box (grey when selected), black text.
            {21, nullptr, 0.8f, false, 1.0f, 0.3f, 0xe6d3d3d3, 0xe6808080, I::darkOnBox, 0.025f, 0.95f, 1.0f},
            // White text alone.
            {22, nullptr, 0.8f, false, 1.0f, 0.0f, 0, 0, I::whitePressable, 0.025f, 0.95f, 1.0f},
            // Translucent white box, bold black text squeezed to 90 %.
            {23, nullptr, 1.3f, true, 0.9f, 0.25f, 0xb2ffffff, 0xb2ffffff, I::darkOnBox, 0.05f, 0.94f, 0.98f},
            // The preset manager's previous and next arrows.
            {15, "<", 1.5f, false, 1.0f, 0.0f, 0, 0, I::whitePressable, 0.025f, 0.95f, 1.0f},
            {16, ">", 1.5f, false, 1.0f, 0.0f, 0, 0, I::whitePressable, 0.025f, 0.95f, 1.0f},
        };
        return table;
    }

    template <typename Entry> const Entry* find (const std::vector<Entry>& table, int style)
    {
        for (const auto& entry : table)
            if (entry.style == style)
                return &entry;
        return nullptr;
    }

    constexpr float pressedAlpha = 0.7f;
    const juce::Colour darkInk{0xff000000};
    const juce::Colour disabledDarkInk{0x66000000};
    const juce::Colour whiteInk{0xffffffff};
    // The framework's bounds for a font height.
    constexpr float minFontHeight = 0.1f;
    constexpr float maxFontHeight = 10000.0f;
} // namespace

ButtonLAF::ButtonLAF (int styleNumber, bool isMomentary) : style (styleNumber), momentary (isMomentary)
{
    loadStrip();
}

ButtonLAF::~ButtonLAF()
{
    stopTimer (releaseTimer);
    if (owner != nullptr)
        owner->removeMouseListener (this);
}

void ButtonLAF::loadStrip()
{
    const auto* entry = find (stripStyles(), style);
    frameCount = entry != nullptr ? entry->pictures : 2;
    strip = entry != nullptr ? FilmStrip::load (entry->strip) : juce::Image();
    frames = FilmStrip::cut (strip, frameCount);
    offImage = frames.size() > 0 ? frames[0] : juce::Image();
    onImage = frames.size() > 1 ? frames[1] : juce::Image();
}

void ButtonLAF::setImageBounds (float, float, float, float, float, float)
{
    bindPending = true;
}

void ButtonLAF::selectImageSet (bool secondPair)
{
    if (style != 10)
        return;
    frames = FilmStrip::cut (strip, frameCount);
    const size_t first = secondPair ? 2 : 0;
    offImage = frames.size() > first ? frames[first] : juce::Image();
    onImage = frames.size() > first + 1 ? frames[first + 1] : juce::Image();
}

void ButtonLAF::bind (juce::Button& button)
{
    bindPending = false;
    if (owner != &button)
    {
        if (owner != nullptr)
            owner->removeMouseListener (this);
        owner = &button;
    }
    button.addMouseListener (this, true); // a listener already there is not added twice
}

void ButtonLAF::drawText (juce::Graphics& g, juce::Button& button) const
{
    const auto* text = find (textStyles(), style);
    if (text == nullptr)
        return;
    const float w = (float)button.getWidth();
    const float h = (float)button.getHeight();

    if (text->corner > 0.0f)
    {
        g.setColour (juce::Colour (selected ? text->selectedFill : text->fill));
        g.fillRoundedRectangle ({0.0f, 0.0f, w, h}, text->corner * h);
    }

    const float fontHeight = juce::jlimit (minFontHeight, maxFontHeight, text->fontHeight * h);
    g.setFont (juce::Font (fontHeight, text->bold ? juce::Font::bold : juce::Font::plain)
                   .withHorizontalScale (text->horizontalScale));
    if (text->ink == Ink::darkOnBox)
        g.setColour (button.isEnabled() ? darkInk : disabledDarkInk);
    else
        g.setColour (whiteInk.withAlpha (pressAlpha));

    const juce::Rectangle<int> box ((int)(text->textX * w), 0, (int)(text->textWidth * w), (int)(text->textHeight * h));
    g.drawFittedText (text->fixedText != nullptr ? juce::String (text->fixedText) : button.getButtonText(), box,
                      juce::Justification::centred, 1, 0.0f);
}

void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    if (bindPending)
        bind (button);

    drawText (g, button);

    const auto& input = InputState::current();
    const bool on =
        stateFromMouseButton ? input.isAnyMouseButtonDown() && input.isMouseOver (button) : button.getToggleState();
    const auto& picture = on ? onImage : offImage;
    if (picture.isValid())
        g.drawImage (picture, button.getLocalBounds().toFloat());
}

void ButtonLAF::mouseDown (const juce::MouseEvent&)
{
    if (owner != nullptr && style != 0)
        owner->repaint();
    pressAlpha = pressedAlpha;
}

void ButtonLAF::mouseUp (const juce::MouseEvent&)
{
    if (momentary)
    {
        releasedAtMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (releaseTimer, releaseDelayMs);
    }
    pressAlpha = 1.0f;
    if (owner != nullptr && style != 0)
        owner->repaint();
}

void ButtonLAF::timerCallback (int timerId)
{
    if (timerId != releaseTimer)
        return;
    // The framework's timer thread charges a timer started during one of its
    // waits with the time already waited, so the first tick can come up to
    // 100 ms early: wait out what is left.
    const double left = (double)releaseDelayMs - (juce::Time::getMillisecondCounterHiRes() - releasedAtMs);
    if (left >= 1.0)
    {
        startTimer (releaseTimer, (int)std::ceil (left));
        return;
    }
    // Off without a notification: the owner saw the click that turned it on
    // and must not see a second one.
    if (owner != nullptr)
        owner->setToggleState (false, juce::dontSendNotification);
    stopTimer (releaseTimer);
}
} // namespace LAFs
