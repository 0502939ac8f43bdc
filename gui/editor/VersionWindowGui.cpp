/*
 * Draws the about box, scaled from its design size, and makes the blurred picture that the editor
 * shows behind it. Text, font, logo and link positions are all computed from the current bounds,
 * so nothing has to be updated on a resize except the link's rectangle. The blur functions are
 * static and use no state of the box: makeBlurredSnapshot limits the picture's size and passes it
 * to blur.
 */
#include "gui/editor/VersionWindowGui.h"

#include "gui/widgets/InputState.h"
#include "platform/FileOpener.h"
#include "processor/Consts.h"
#include "processor/PluginProcessor.h"

#include <BinaryData.h>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// Shares of the box's size.
constexpr float cornerPerWidth = 0.02f;
constexpr float linkWidthShare = 0.6f;
constexpr float linkHeightShare = 0.07f;
constexpr float linkCentreHeightShare = 0.95f;
constexpr float logoSideShare = 0.3f; // of the width
constexpr float logoCentreXShare = 0.3f;
constexpr float fontDesignHeight = 15.0f; // at the box's design height
constexpr float backgroundOpacity = 0.8f;
// The system's name is cut to its first word-sized piece ("Windows 11" -> "Windows").
constexpr int systemNameLength = 7;
} // namespace

void VersionWindowGui::MakerLink::clicked()
{
    platform::openWebPage (makerHomePage);
}

VersionWindowGui::VersionWindowGui (PluginProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    // This already calls resized, which places makerLink before setUpLink adds it as a child; the
    // bounds are kept.
    setSize (designWidth, designHeight);
    logo = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);
    setUpLink (makerLink, makerHomePage, makerHostName);
}

VersionWindowGui::~VersionWindowGui() = default;

void VersionWindowGui::setUpLink (juce::HyperlinkButton& button, const juce::String& address, const juce::String& text)
{
    button.setURL (juce::URL (address));
    button.setTooltip (address);
    button.setButtonText (text);
    addAndMakeVisible (button);
}

bool VersionWindowGui::isPointerOverLink() const
{
    return InputState::current().isMouseOver (makerLink);
}

void VersionWindowGui::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int lw = (int)(linkWidthShare * (float)w);
    const int lh = (int)(linkHeightShare * (float)h);
    // At 450 x 250 the link is 270 x 17 at (90, 229): 225 - 135 across, and 237 - 8 down after
    // truncation.
    makerLink.setBounds ((int)(0.5f * (float)w) - lw / 2, (int)(linkCentreHeightShare * (float)h) - lh / 2, lw, lh);
}

juce::StringArray VersionWindowGui::getTextLines() const
{
    // The empty strings are blank rows and count as lines: paint passes the size, seven, as the
    // limit for fitting the text.
    return {
        Consts::productName,
        "Version " + version,
        buildDate,
        juce::String(),
        "(C) " + buildYear + " " + makerName,
        juce::String(),
        processor.wrapperTypeName + " plug-in for " + processor.operatingSystemName.substring (0, systemNameLength),
    };
}

juce::Rectangle<int> VersionWindowGui::getTextArea() const
{
    // getLocalBounds returns a copy, so cutting the strip off it leaves the component's bounds
    // alone.
    return getLocalBounds().removeFromRight (getWidth() / 2);
}

float VersionWindowGui::getFontHeight() const
{
    // Follows the height only: a box 500 high gets a 30 pixel font.
    return fontDesignHeight * (float)getHeight() / (float)designHeight;
}

juce::Rectangle<float> VersionWindowGui::getLogoArea() const
{
    const float w = (float)getWidth();
    const float side = logoSideShare * w;
    // The square's side depends on the width alone. At 450 wide it is 135, reaching from 67.5 to
    // 202.5, which leaves it clear of the text that starts at 225.
    return juce::Rectangle<float> (side, side).withCentre ({logoCentreXShare * w, 0.5f * (float)getHeight()});
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (backgroundOpacity));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerPerWidth * (float)getWidth());

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (getFontHeight()));
    const auto lines = getTextLines();
    g.drawFittedText (lines.joinIntoString ("\n"), getTextArea(), juce::Justification::centred, lines.size());

    if (logo.isValid())
        g.drawImage (logo, getLogoArea(), juce::RectanglePlacement::stretchToFit);
}

juce::Image VersionWindowGui::makeBlurredSnapshot (juce::Component& editor)
{
    const auto area = editor.getLocalBounds();
    if (area.isEmpty())
        return {};

    // Multiplied as doubles so that a large editor cannot overflow an int.
    const double pixels = (double)area.getWidth() * (double)area.getHeight();
    // The scale applies to both axes, hence the square root: four times the permitted pixels gives
    // 0.5, not 0.25.
    const float scale = pixels > maxBlurPixels ? (float)std::sqrt (maxBlurPixels / pixels) : 1.0f;
    return blur (editor.createComponentSnapshot (area, true, scale));
}

juce::Image VersionWindowGui::blur (const juce::Image& source)
{
    auto blurred = source.convertedToFormat (juce::Image::ARGB);
    // convertedToFormat may return an image sharing the source's pixels when it is already ARGB,
    // and the result is written in place below.
    blurred.duplicateIfShared(); // never the caller's pixels
    const int w = blurred.getWidth();
    const int h = blurred.getHeight();
    if (w == 0 || h == 0)
        return blurred;

    // The 2-D kernel is the product of two of these.
    constexpr int centre = blurKernelSize / 2;
    std::array<float, blurKernelSize> taps{};
    float sum = 0.0f;
    for (int i = 0; i < blurKernelSize; ++i)
        sum += taps[(size_t)i] =
            (float)std::exp (-(double)((i - centre) * (i - centre)) / (2.0 * blurRadius * blurRadius));
    // Dividing by the sum keeps flat areas at their brightness. The centre tap becomes about 0.175
    // and the outermost ones about 0.106.
    for (auto& t : taps)
        t /= sum;

    constexpr int channels = 4;
    // The vector starts at zero, which the accumulation below relies on. Floats avoid rounding
    // between the two passes.
    std::vector<float> rows ((size_t)(w * h * channels)); // after the horizontal pass
    {
        // The read view ends with this block, before the same image is opened for writing.
        const juce::Image::BitmapData in (blurred, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
        {
            float* out = rows.data() + (size_t)(y * w * channels);
            for (int x = 0; x < w; ++x, out += channels)
                for (int k = 0; k < blurKernelSize; ++k)
                {
                    const int sx = x + k - centre;
                    // Skipped taps are not made up for, so borders fade: in the first column only
                    // about 0.588 of the weight remains, and a channel at 255 drops to about 150
                    // in this pass.
                    if (sx < 0 || sx >= w)
                        continue;
                    const juce::uint8* p = in.getPixelPointer (sx, y);
                    // ARGB pixels are stored premultiplied by alpha, so all four channels can be
                    // averaged alike.
                    for (int c = 0; c < channels; ++c)
                        out[c] += taps[(size_t)k] * (float)p[c];
                }
        }
    }
    const juce::Image::BitmapData out (blurred, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            std::array<float, channels> acc{};
            for (int k = 0; k < blurKernelSize; ++k)
            {
                const int sy = y + k - centre;
                if (sy < 0 || sy >= h)
                    continue;
                const float* p = rows.data() + (size_t)((sy * w + x) * channels);
                for (int c = 0; c < channels; ++c)
                    acc[(size_t)c] += taps[(size_t)k] * p[c];
            }
            juce::uint8* d = out.getPixelPointer (x, y);
            // The taps are positive, so only the upper end needs a limit.
            for (int c = 0; c < channels; ++c)
                d[c] = (juce::uint8)juce::jmin (0xff, juce::roundToInt (acc[(size_t)c]));
        }
    return blurred;
}
