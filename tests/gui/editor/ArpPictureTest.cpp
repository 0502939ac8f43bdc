#include "ArpTestSupport.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"

#include <BinaryData.h>

// The arpeggiator panel and its step display over their part of the
// background, in an editor of the design size and of twice it, written out
// for a person to look at (panels/ARP-WxH.png in the test output folder).
// Every control draws its picture; the mode zones draw nothing.

namespace
{
// The main panel as far as the arpeggiator sees it: the whole background,
// named as the main panel is (the value boxes take their size from it), with
// the panel and the display at their places.
class MainPanelStandIn : public juce::Component
{
public:
    MainPanelStandIn (ARP_GUI& p, ARP_Display& d) : juce::Component ("PGUI"), panel (p), display (d)
    {
        background =
            juce::ImageCache::getFromMemory (BinaryData::_TVR_background_png, BinaryData::_TVR_background_pngSize);
        addAndMakeVisible (panel);
        addAndMakeVisible (display);
    }

    void paint (juce::Graphics& g) override
    {
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    void resized() override
    {
        layOutForEditor (panel, getWidth(), getHeight());
        layOutForEditor (display, getWidth(), getHeight());
    }

    juce::Image picture() { return createComponentSnapshot (panel.getBounds(), true); }

    ARP_GUI& panel;
    ARP_Display& display;

private:
    juce::Image background;
};
} // namespace

TEST_F (PanelTest, TheArpeggiatorDrawsItsControlsAndLampsAndNothingOverItsModeNames)
{
    ScopedPixelFont font;
    // Away from the defaults, so that the picture shows more than the first
    // frame of each strip.
    for (const auto& [id, value] : {std::pair{"ol_tvr_arpon_b", 1.0f},
                                    {"ol_tvr_arpsync_b", 1.0f},
                                    {"ol_tvr_arprate_s", 6.0f},
                                    {"ol_tvr_arplaststep_s", 4.0f},
                                    {"ol_tvr_arpmode_s", 1.0f},
                                    {"ol_tvr_arpstep1_s", 2.0f},
                                    {"ol_tvr_arpstep2_s", 1.0f},
                                    {"ol_tvr_arpstep4_s", 2.0f}})
        setPlainValue (id, value);

    for (const auto& [w, h] : {std::pair{1033, 654}, {2066, 1308}})
    {
        auto panel = makeArp (processor);
        auto display = makeArpDisplay (processor);
        MainPanelStandIn mainPanel (*panel, *display);
        mainPanel.setSize (w, h);
        const auto label = "ARP-" + juce::String (panel->getWidth()) + "x" + juce::String (panel->getHeight());
        SCOPED_TRACE (label);
        const auto picture = mainPanel.picture();
        ASSERT_TRUE (
            ComponentImage::writePng (picture, TestOutput::folder().getChildFile ("panels/" + label + ".png")));

        // Once more with the rate's value box shown, as a pointer over the
        // knob would show it.
        valueBoxOf (panel->rateKnob)->setAlpha (1.0f);
        ASSERT_TRUE (ComponentImage::writePng (mainPanel.picture(),
                                               TestOutput::folder().getChildFile ("panels/" + label + "-values.png")));
        valueBoxOf (panel->rateKnob)->setAlpha (0.0f);

        panel->setVisible (false);
        display->setVisible (false);
        const auto bare = mainPanel.picture();
        panel->setVisible (true);
        display->setVisible (true);

        std::vector<juce::Rectangle<int>> controls;
        for (auto* child : panel->getChildren())
            if (child->getName().isNotEmpty())
            {
                controls.push_back (child->getBounds());
                EXPECT_TRUE (ComponentImage::differs (picture, bare, child->getBounds()))
                    << child->getName() << " draws nothing";
            }
        const auto lamps = display->getBounds() - panel->getPosition();
        EXPECT_TRUE (ComponentImage::differs (picture, bare, lamps)) << "the display draws nothing";
        controls.push_back (lamps);

        for (auto& zone : panel->modeButtons)
        {
            const auto area = zone.getBounds();
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const bool covered =
                        std::any_of (controls.begin(), controls.end(), [x, y] (auto r) { return r.contains (x, y); });
                    if (!covered && picture.getPixelAt (x, y) != bare.getPixelAt (x, y))
                    {
                        ADD_FAILURE() << "a mode zone draws at " << x << ", " << y;
                        y = area.getBottom();
                        break;
                    }
                }
        }
    }
}
