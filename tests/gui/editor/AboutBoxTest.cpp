#include "PanelTestSupport.h"
#include "gui/editor/VersionWindowGui.h"
#include "platform/FileOpener.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/MessagePump.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
class AboutBoxTest : public PanelTest
{
protected:
    // The base fixture is constructed first, so its processor exists by the time the box is built
    // on it.
    VersionWindowGui box{processor};
};

// A picture with one sharp edge: black left half, white right half.
class HalfAndHalf : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        // The halving rounds down, so an odd width gives black the extra column: at 1033 the white
        // half is 516 wide and starts at x = 517.
        g.fillRect (getLocalBounds().removeFromRight (getWidth() / 2));
    }
};

// The plain mean of the three colour channels. Alpha is left out, so translucent black still
// counts as 0.
int brightness (juce::Colour c)
{
    return (c.getRed() + c.getGreen() + c.getBlue()) / 3;
}

// Goes two levels up from the test data folder, then into the build tree: with data in
// root/tests/data the result is root/build/review.
juce::File reviewFolder()
{
    return juce::File (TAVRO_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile ("build/review");
}
} // namespace

TEST_F (AboutBoxTest, LayoutScalesWithTheBox)
{
    // The box at its design size, at the editor's design size (206, 130,
    // 619, 392) and at twice that.
    struct Case
    {
        int w, h;
        float font;
        juce::Rectangle<int> link, text;
        juce::Rectangle<float> logo;
    };
    // The numbers follow from width and height. The font is 15 * h / 250, so 392 gives 23.52. The
    // link starts at a fifth of the width and spans three fifths, rounded: 619 gives 124 and 371.
    // The text takes the right w / 2, rounded down, so 619 gives 309 from x = 310. The logo is a
    // square of 0.3 * w, starting at 0.15 * w and centred vertically: (392 - 185.7) / 2 = 103.15.
    const Case cases[] = {
        {450, 250, 15.0f, {90, 229, 270, 17}, {225, 0, 225, 250}, {67.5f, 57.5f, 135.0f, 135.0f}},
        {619, 392, 23.52f, {124, 359, 371, 27}, {310, 0, 309, 392}, {92.85f, 103.15f, 185.7f, 185.7f}},
        {1239, 784, 47.04f, {248, 717, 743, 54}, {620, 0, 619, 784}, {185.85f, 206.15f, 371.7f, 371.7f}},
    };
    // Read before any setSize, so this is the size the box gives itself.
    EXPECT_EQ (box.getWidth(), 450);
    EXPECT_EQ (box.getHeight(), 250);
    for (const auto& c : cases)
    {
        box.setSize (c.w, c.h);
        EXPECT_NEAR (box.getFontHeight(), c.font, 1e-4) << c.w;
        EXPECT_EQ (box.makerLink.getBounds(), c.link) << c.w;
        EXPECT_EQ (box.getTextArea(), c.text) << c.w;
        const auto logo = box.getLogoArea();
        EXPECT_NEAR (logo.getX(), c.logo.getX(), 0.01) << c.w;
        EXPECT_NEAR (logo.getY(), c.logo.getY(), 0.01) << c.w;
        EXPECT_NEAR (logo.getWidth(), c.logo.getWidth(), 0.01) << c.w;
        EXPECT_NEAR (logo.getHeight(), c.logo.getHeight(), 0.01) << c.w;
    }
}

TEST_F (AboutBoxTest, TextNamesProductVersionBuildAndFormat)
{
    const auto lines = box.getTextLines();
    ASSERT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[0], "Tavro");
    EXPECT_EQ (lines[1], "Version 1.0.8");
    // The compiler's date: "Mmm dd yyyy", the day padded with a space.
    EXPECT_EQ (lines[2], juce::String (__DATE__));
    EXPECT_EQ (lines[2].length(), 11);
    EXPECT_TRUE (lines[2].substring (7).containsOnly ("0123456789")) << lines[2];
    EXPECT_EQ (lines[4], "(C) " + lines[2].getLastCharacters (4) + " Orvane Labs");
    // At most seven characters of the system's name are kept: "Windows 11" becomes "Windows",
    // while a shorter name stays whole.
    EXPECT_EQ (lines[6], processor.wrapperTypeName + " plug-in for " + processor.operatingSystemName.substring (0, 7));
}

TEST_F (AboutBoxTest, LinkOpensTheMakersPageThroughThePlatformOpener)
{
    EXPECT_EQ (box.makerLink.getButtonText(), "www.orvanelabs.com");
    EXPECT_EQ (box.makerLink.getTooltip(), "https://www.orvanelabs.com/");
    EXPECT_TRUE (box.makerLink.isVisible());
    EXPECT_EQ (box.makerLink.getParentComponent(), &box);

    // Created before the click, so that it is already there when the opener is called.
    platform::FileOpenerRecorder opener;
    box.makerLink.triggerClick();
    // triggerClick only posts a message; the button's handler runs once the message loop does,
    // hence the wait of up to a second.
    ASSERT_TRUE (MessagePump::runUntil ([&opener] { return !opener.getCommandLines().isEmpty(); }, 1000));
    ASSERT_EQ (opener.getCommandLines().size(), 1);
    EXPECT_EQ (opener.getCommandLines().getReference (0).joinIntoString (" "), "xdg-open https://www.orvanelabs.com/");
}

TEST_F (AboutBoxTest, PointerOverTheLinkIsTheOnlyPlaceThatKeepsTheBoxOpen)
{
    // The editor asks this in its mouseDown.
    juce::Component editor;
    editor.setSize (1033, 654);
    editor.setVisible (true);
    editor.addAndMakeVisible (box);
    box.setBounds (206, 130, 619, 392);
    // The pointer is set in the editor's coordinates, so the box's position is added to the link's
    // centre: (206 + 309, 130 + 372) = (515, 502). The next point is the box's own centre, inside
    // the box but above the link.
    input.pointer = (box.getPosition() + box.makerLink.getBounds().getCentre()).toFloat();
    EXPECT_TRUE (box.isPointerOverLink());
    input.pointer = (box.getPosition() + box.getLocalBounds().getCentre()).toFloat();
    EXPECT_FALSE (box.isPointerOverLink());
    input.pointer = {5.0f, 5.0f};
    EXPECT_FALSE (box.isPointerOverLink());
}

TEST_F (AboutBoxTest, PaintsVeiledBoxLogoAndText)
{
    ScopedPixelFont font;
    const auto image = ComponentImage::render (box, 619, 392);
    ComponentImage::writePng (image, reviewFolder().getChildFile ("about_box.png"));

    // Rounded corners: the very corner stays clear; the body is black at 0.8.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // A spot of bare body: left of the text, which starts at x = 310, and above the logo, which
    // starts near y = 103. It also serves as the reference colour for finding logo pixels. Alpha
    // 0.8 * 255 is 204.
    const auto body = image.getPixelAt (300, 20);
    EXPECT_NEAR (body.getAlpha(), 204, 1);
    EXPECT_EQ (brightness (body), 0);

    // The logo fills part of its square, and nothing of it spills to the right half.
    const auto logo = box.getLogoArea().toNearestInt();
    int logoPixels = 0;
    for (int y = logo.getY(); y < logo.getBottom(); y += 2)
        for (int x = logo.getX(); x < logo.getRight(); x += 2)
            logoPixels += image.getPixelAt (x, y) != body ? 1 : 0;
    // The loops sample every second pixel both ways, a quarter of the square, so a fortieth of its
    // area means about one sample in ten must differ from the body.
    EXPECT_GT (logoPixels, logo.getWidth() * logo.getHeight() / 40);

    // White text lies in the right half, in rows for at least five lines.
    const auto text = box.getTextArea();
    int rowsWithText = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool white = false;
        // The scan of a row ends at its first white pixel, since only the number of such rows
        // matters.
        for (int x = text.getX(); x < text.getRight() && !white; ++x)
            white = brightness (image.getPixelAt (x, y)) > 200;
        rowsWithText += white ? 1 : 0;
    }
    // Five lines with ten rows each, well below the font height of 23.52 at this size.
    EXPECT_GT (rowsWithText, 5 * 10);
}

TEST_F (AboutBoxTest, BlurOfALargeEditorWorksOnABoundedPicture)
{
    struct Case
    {
        int w, h;
    };
    // The design size, an odd size and 90 % of a 3456 x 2160 display.
    for (const auto c : {Case{1033, 654}, Case{1200, 760}, Case{3110, 1944}})
    {
        HalfAndHalf editor;
        editor.setSize (c.w, c.h);
        const auto blurred = VersionWindowGui::makeBlurredSnapshot (editor);
        ASSERT_TRUE (blurred.isValid()) << c.w;
        const int pixels = blurred.getWidth() * blurred.getHeight();
        // The slack of one width plus one height lets each side be rounded up by a pixel without
        // failing the bound.
        EXPECT_LE (pixels, VersionWindowGui::maxBlurPixels + blurred.getWidth() + blurred.getHeight()) << c.w;
        // The lower limit catches a picture shrunk much further than the bound asks for.
        EXPECT_GT (pixels, VersionWindowGui::maxBlurPixels / 2) << c.w;
        // Same shape as the editor.
        EXPECT_NEAR ((double)blurred.getWidth() / blurred.getHeight(), (double)c.w / c.h, 0.01) << c.w;
        if (c.w * c.h <= VersionWindowGui::maxBlurPixels)
        {
            EXPECT_EQ (blurred.getWidth(), c.w);
        }

        // Across the edge the picture ramps from black to white over a few
        // pixels; well away from it, it is untouched.
        const int y = blurred.getHeight() / 2;
        // With an odd width the sharp edge lies one pixel further right (517 for 1033, where this
        // gives 516), so the limits below are loose enough for either case.
        const int edge = blurred.getWidth() / 2;
        EXPECT_EQ (brightness (blurred.getPixelAt (edge / 2, y)), 0) << c.w;
        EXPECT_EQ (brightness (blurred.getPixelAt (edge + edge / 2, y)), 255) << c.w;
        const int justLeft = brightness (blurred.getPixelAt (edge - 1, y));
        const int justRight = brightness (blurred.getPixelAt (edge, y));
        EXPECT_GT (justLeft, 20) << c.w;
        EXPECT_LT (justRight, 235) << c.w;
        EXPECT_LT (justLeft, justRight) << c.w;
    }
}

TEST_F (AboutBoxTest, BlurMatchesTheFrameworksGaussianKernel)
{
    // Translucent noise with sharp edges, corners included, so that the taps
    // that fall outside the picture matter.
    juce::Image source (juce::Image::ARGB, 61, 37, true);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (31);
    for (int y = 0; y < source.getHeight(); ++y)
        for (int x = 0; x < source.getWidth(); ++x)
            source.setPixelAt (x, y, juce::Colour ((juce::uint32)random.nextInt()));
    // A juce::Image is a handle to shared pixels. Plain assignment would compare the source with
    // itself further down; createCopy gives pixels of their own.
    const auto untouched = source.createCopy();

    auto expected = source.createCopy();
    juce::ImageConvolutionKernel kernel (VersionWindowGui::blurKernelSize);
    kernel.createGaussianBlur (VersionWindowGui::blurRadius);
    kernel.applyToImage (expected, source, expected.getBounds());

    const auto blurred = VersionWindowGui::blur (source);
    // Must hold before the loops below, which read all images through raw pixel pointers at the
    // same coordinates.
    ASSERT_EQ (blurred.getBounds(), source.getBounds());
    const juce::Image::BitmapData a (blurred, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData s (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData u (untouched, juce::Image::BitmapData::readOnly);
    int worst = 0, changed = 0;
    for (int y = 0; y < source.getHeight(); ++y)
        for (int x = 0; x < source.getWidth(); ++x)
            for (int c = 0; c < 4; ++c)
            {
                // Compares the stored bytes, four per ARGB pixel, and keeps the largest
                // difference; one level is allowed for rounding.
                worst =
                    juce::jmax (worst, std::abs ((int)a.getPixelPointer (x, y)[c] - (int)b.getPixelPointer (x, y)[c]));
                changed += s.getPixelPointer (x, y)[c] != u.getPixelPointer (x, y)[c] ? 1 : 0;
            }
    EXPECT_LE (worst, 1);
    EXPECT_EQ (changed, 0) << "the source must stay as it was";
}

namespace
{
// What the editor shows while the box is open: the blurred picture of the
// window under a veil, the box on top (at the window's design rectangle).
class OpenAboutBox : public juce::Component
{
public:
    explicit OpenAboutBox (VersionWindowGui& b) : box (b) { addAndMakeVisible (box); }

    void paint (juce::Graphics& g) override
    {
        // The picture may be smaller than the window because of the pixel bound, so it is
        // stretched over the whole area.
        g.drawImage (blurred, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        g.setColour (juce::Colour (0xff232323).withAlpha (0.2f));
        g.fillAll();
    }
    void resized() override
    {
        const float sx = (float)getWidth() / 1033.0f, sy = (float)getHeight() / 654.0f;
        // The casts cut off the fractions: at 1033 x 654 this gives (206, 130, 619, 392), at 2066
        // x 1308 (413, 261, 1239, 784).
        box.setBounds ((int)(206.5f * sx), (int)(130.5f * sy), (int)(619.5f * sx), (int)(392.0f * sy));
    }

    // Belongs to the fixture and outlives this component.
    VersionWindowGui& box;
    juce::Image blurred;
};

// The panel background, as the editor paints it.
class Background : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.drawImage (
            juce::ImageCache::getFromMemory (BinaryData::_TVR_background_png, BinaryData::_TVR_background_pngSize),
            getLocalBounds().toFloat());
    }
};
} // namespace

TEST_F (AboutBoxTest, OpenBoxOverTheBlurredWindowPicture)
{
    ScopedPixelFont font;
    for (const auto& [w, h] : {std::pair<int, int>{1033, 654}, {2066, 1308}})
    {
        Background window;
        window.setSize (w, h);
        OpenAboutBox open (box);
        // Set before rendering, as paint draws whatever picture is held at that moment.
        open.blurred = VersionWindowGui::makeBlurredSnapshot (window);
        const auto picture = ComponentImage::render (open, w, h);
        ComponentImage::writePng (picture, reviewFolder().getChildFile ("about_open_" + juce::String (w) + ".png"));

        // Outside the box the picture is the window's, softened: neighbouring
        // pixels differ less than in the sharp picture.
        const auto sharp = ComponentImage::render (window, w, h);
        // Sums the brightness steps between neighbours along one row. It stops at a sixth of the
        // width, 172 of 1033, which stays left of the box at 206.
        const auto roughness = [] (const juce::Image& image, int y)
        {
            int sum = 0;
            for (int x = 1; x < image.getWidth() / 6; ++x)
                sum += std::abs (brightness (image.getPixelAt (x, y)) - brightness (image.getPixelAt (x - 1, y)));
            return sum;
        };
        int sharpTotal = 0, shownTotal = 0;
        for (int y = h / 20; y < h; y += h / 20)
        {
            sharpTotal += roughness (sharp, y);
            shownTotal += roughness (picture, y);
        }
        EXPECT_LT (shownTotal, sharpTotal) << w;
        EXPECT_EQ (box.getFontHeight(), 15.0f * (float)box.getHeight() / 250.0f);
        // The same box goes into the next round's parent, so it is taken out before this one is
        // destroyed.
        open.removeChildComponent (&box);
    }
}
