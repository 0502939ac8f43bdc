#include "DropdownFixture.h"
#include "WidgetTestSupport.h"
#include "gui/widgets/ToastMessage.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"

#include <gtest/gtest.h>

// Pictures of the open choosers and of a toast, for a person to look at
// (dropdowns-1x.png, dropdowns-2x.png, toast-1x.png, toast-2x.png in the
// test output folder), with checks that the parts are where they belong at
// both scales.

namespace
{
// The modulation panel's dark face behind the two choosers.
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2b2d31), 0.0f, juce::Colour (0xff17181b),
                                                           (float)getHeight()));
        g.fillAll();
    }
};

struct ModulationPanel : Backdrop
{
    ModulationPanel()
    {
        configureSources (sources);
        sources.isMarked = [] (const juce::String& key) { return key == "LFO" || key == "ENV2"; };
        sources.setItems (sourceItems());
        sources.setSelected ({"LFO"});
        configureTargets (targets, host);
        targets.setSelected ({"VCO1_PITCH", "VCO2_PW", "VCF1CUT"});
        for (const auto& [id, value] : {std::pair{"amt_VCO1_PITCH", 0.8f},
                                        {"amt_VCO2_PW", 0.3f},
                                        {"amt_VCF1CUT", 0.62f},
                                        {"amt_VCO3_PITCH", 0.5f}})
            host.state.getParameter (id)->setValueNotifyingHost (value);
        addAndMakeVisible (sources);
        addAndMakeVisible (targets);
    }

    void resized() override
    {
        const float w = (float)getWidth(), h = (float)getHeight();
        sources.setBounds (0, (int)(0.025f * h), (int)(0.4f * w), (int)(0.975f * h));
        targets.setBounds ((int)(0.4f * w), (int)(0.025f * h), (int)(0.6f * w), (int)(0.975f * h));
    }

    AmountHost host;
    MultiSelectDropdown sources{"Sources"};
    MultiSelectDropdown targets{"Targets"};
};

struct ToastOverPanel : Backdrop
{
    ToastOverPanel() { addAndMakeVisible (toast); }
    void resized() override { toast.setBounds (getLocalBounds()); }
    ToastMessage toast;
};

juce::File pictureFile (const juce::String& name)
{
    return TestOutput::folder().getChildFile (name + ".png");
}
} // namespace

// Both choosers open: the sources with a marked choice, the targets
// filtered by "o", three chosen, amount knobs at their values.
TEST (DropdownPicture, OpenChoosersAtBothScales)
{
    ScopedPixelFont pixelFont;
    FakeInputState input;
    ModulationPanel panel;
    panel.setBounds (0, 0, 560, 400);
    panel.setVisible (true);
    ASSERT_TRUE (openByHeader (panel.sources));
    ASSERT_TRUE (openByHeader (panel.targets));
    panel.targets.getSearchBox().setText ("o", true);
    MessagePump::runFor (30);
    panel.targets.setHighlightedIndex (2);
    panel.sources.setHighlightedIndex (3);
    ASSERT_EQ (panel.targets.getNumRows(), 10);
    // The pointer over the first row's knob: its value box has faded in.
    ComponentImage::render (panel, 560, 400);
    auto& hovered = panel.targets.getRow (0);
    hovered.knobLookAndFeel.mouseEnter (mouseEventAt (hovered.knob, {10.0f, 10.0f}));
    for (int i = 0; i < 5; ++i)
        hovered.knobLookAndFeel.timerCallback (LAFs::SliderLAF::fadeInTimer);
    ASSERT_NE (hovered.knobLookAndFeel.getValueLabel(), nullptr);
    ASSERT_EQ (hovered.knobLookAndFeel.getValueLabel()->getAlpha(), 1.0f);

    for (const int scale : {1, 2})
    {
        SCOPED_TRACE (scale);
        const auto image = ComponentImage::render (panel, 560, 400, (float)scale);
        ASSERT_TRUE (ComponentImage::writePng (image, pictureFile ("dropdowns-" + juce::String (scale) + "x")));
        ASSERT_EQ (image.getWidth(), 560 * scale);

        // A plain row's face at its right end, past the knob picture.
        auto& plainRow = panel.targets.getRow (8);
        ASSERT_FALSE (plainRow.selected || plainRow.highlighted);
        const auto plainFace = panel.getLocalPoint (&plainRow, juce::Point<int> (plainRow.getWidth() - 12, 4));
        EXPECT_TRUE (ComponentImage::pixelIs (image, plainFace * scale, juce::Colour (0xff333333), 2));
        // A knob picture stands in every row's knob rectangle.
        for (int i = 0; i < panel.targets.getNumRows(); ++i)
        {
            auto& knob = panel.targets.getRow (i).knob;
            const auto area = panel.getLocalArea (&knob, knob.getLocalBounds()) * scale;
            EXPECT_LT (minBrightness (image, area), 0.15f) << "row " << i << ": no knob picture";
        }
        // The search text and the header texts draw white on the dark face.
        const auto searchArea =
            panel.getLocalArea (&panel.targets.getSearchBox(), panel.targets.getSearchBox().getLocalBounds());
        EXPECT_GT (maxAlpha (image, searchArea * scale), 0);
        const auto header = panel.getLocalArea (&panel.sources.getHeader(), panel.sources.getHeader().getLocalBounds());
        int white = 0;
        for (int y = header.getY() * scale; y < header.getBottom() * scale; ++y)
            for (int x = header.getX() * scale; x < header.getRight() * scale; ++x)
                white += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
        EXPECT_GT (white, 20 * scale * scale);
    }
}

// The target chooser alone with every row, the search field empty (its
// hint shows) and the list scrolled a little: the scroll bar shows.
TEST (DropdownPicture, ScrolledTargetsAtBothScales)
{
    ScopedPixelFont pixelFont;
    FakeInputState input;
    AmountHost host;
    struct Face : Backdrop
    {
    } face;
    MultiSelectDropdown targets ("Targets");
    configureTargets (targets, host);
    targets.setSelected ({"NOISE", "AMP"});
    face.addAndMakeVisible (targets);
    face.setBounds (0, 0, 336, 400);
    targets.setBounds (0, 10, 336, 390);
    face.setVisible (true);
    ASSERT_TRUE (openByHeader (targets));
    EXPECT_TRUE (targets.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_TRUE (targets.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    ASSERT_GT (targets.getListViewport().getViewPositionY(), 0);
    ASSERT_TRUE (targets.getListViewport().getVerticalScrollBar().isVisible());
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE (scale);
        const auto image = ComponentImage::render (face, 336, 400, (float)scale);
        ASSERT_TRUE (ComponentImage::writePng (image, pictureFile ("targets-" + juce::String (scale) + "x")));
        // The hint in the empty field: faint white over the field's face.
        const auto field = face.getLocalArea (&targets.getSearchBox(), targets.getSearchBox().getLocalBounds());
        EXPECT_GT (maxAlpha (image, field * scale), 0);
    }
}

TEST (DropdownPicture, ToastAtBothScales)
{
    ScopedPixelFont pixelFont;
    ToastOverPanel panel;
    panel.setBounds (0, 0, 400, 120);
    panel.toast.show ("Preset saved");
    for (int i = 0; i < 5; ++i)
        panel.toast.timerCallback (ToastMessage::fadeInTimer);
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE (scale);
        const auto image = ComponentImage::render (panel, 400, 120, (float)scale);
        ASSERT_TRUE (ComponentImage::writePng (image, pictureFile ("toast-" + juce::String (scale) + "x")));
        const auto box = panel.toast.getBox() * scale;
        EXPECT_LT (image.getPixelAt (box.getX() + scale, box.getCentreY()).getBrightness(), 0.1f);
        EXPECT_GT (image.getPixelAt (box.getX() - 2 * scale, box.getCentreY()).getBrightness(), 0.05f)
            << "the panel shows around the box";
    }
}
