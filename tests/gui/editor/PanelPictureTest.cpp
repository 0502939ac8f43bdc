#include "PanelTestSupport.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"

#include <BinaryData.h>

// Each panel drawn over its part of the background in an editor of the
// design size and of twice it, written out for a person to look at (panels/NAME-WxH.png in the
// test output folder). Every control draws its film strip; the click areas
// draw nothing.

namespace
{
// The main panel as far as a module panel sees it: the whole background,
// named as the main panel is (the value boxes take their size from it), with
// the panel at its place.
class MainPanelStandIn : public juce::Component
{
public:
    explicit MainPanelStandIn (ModulePanel& p) : juce::Component ("PGUI"), panel (p)
    {
        background =
            juce::ImageCache::getFromMemory (BinaryData::_TVR_background_png, BinaryData::_TVR_background_pngSize);
        addAndMakeVisible (panel);
    }

    void paint (juce::Graphics& g) override
    {
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    void resized() override { layOutForEditor (panel, getWidth(), getHeight()); }

    // The panel's part of the whole.
    juce::Image picture() { return createComponentSnapshot (panel.getBounds(), true); }

private:
    ModulePanel& panel;
    juce::Image background;
};

struct PictureCase
{
    const char* name;
    std::function<std::unique_ptr<ModulePanel> (PluginProcessor&)> make;
};
} // namespace

TEST_F (PanelTest, EveryPanelDrawsItsControlsAndNothingOverItsMarks)
{
    ScopedPixelFont font;
    const PictureCase cases[] = {
        {"VCO1", makeVco1},
        {"VCO2", makeVco2},
        {"VCO3", makeVco3},
        {"VCF1", makeVcf1},
        {"VCF2", makeVcf2},
        {"EG1", [] (PluginProcessor& p) { return makeEnvelope (p, 1); }},
        {"Noise", makeNoise},
        {"LFO1", [] (PluginProcessor& p) { return makeLfo (p, 1); }},
        {"LFO2", [] (PluginProcessor& p) { return makeLfo (p, 2); }},
    };
    // Some settings away from the defaults, so that the pictures show more
    // than the first frame of each strip.
    for (const auto& [id, value] : {std::pair{"ol_tvr_vco1range_s", 2.0f},
                                    {"ol_tvr_vco1wave_s", 0.4f},
                                    {"ol_tvr_vco1tof1_b", 1.0f},
                                    {"ol_tvr_vco2sync_b", 1.0f},
                                    {"ol_tvr_vcf1tof2_s", 1.0f},
                                    {"ol_tvr_vcf1type_s", 1.0f},
                                    {"ol_tvr_eg1stn_s", 0.6f},
                                    {"ol_tvr_eg1atck_s", 300.0f},
                                    {"ol_tvr_noitype_s", 2.0f},
                                    {"ol_tvr_lfo2mono_b", 1.0f}})
        setPlainValue (id, value);

    for (const auto& c : cases)
        for (const auto& [w, h] : {std::pair{1033, 654}, {2066, 1308}})
        {
            auto panel = c.make (processor);
            MainPanelStandIn mainPanel (*panel);
            mainPanel.setSize (w, h);
            const auto label = juce::String (c.name) + "-" + juce::String (panel->getWidth()) + "x" +
                               juce::String (panel->getHeight());
            SCOPED_TRACE (label);
            const auto picture = mainPanel.picture();
            ASSERT_TRUE (
                ComponentImage::writePng (picture, TestOutput::folder().getChildFile ("panels/" + label + ".png")));

            // Once more with every value box shown, as a pointer over each
            // knob would show it, to see that none is clipped or overlaps.
            for (auto* child : panel->getChildren())
                if (auto* slider = dynamic_cast<juce::Slider*> (child))
                    if (auto* box = valueBoxOf (*slider); box != nullptr && box->isVisible())
                        box->setAlpha (1.0f);
            ASSERT_TRUE (ComponentImage::writePng (
                mainPanel.picture(), TestOutput::folder().getChildFile ("panels/" + label + "-values.png")));
            for (auto* child : panel->getChildren())
                if (auto* slider = dynamic_cast<juce::Slider*> (child))
                    if (auto* box = valueBoxOf (*slider))
                        box->setAlpha (0.0f);

            panel->setVisible (false);
            const auto bare = mainPanel.picture();
            panel->setVisible (true);

            std::vector<juce::Rectangle<int>> controls;
            for (auto* child : panel->getChildren())
                if (child->getName().isNotEmpty())
                {
                    controls.push_back (child->getBounds());
                    EXPECT_TRUE (ComponentImage::differs (picture, bare, child->getBounds()))
                        << child->getName() << " draws nothing";
                }
            for (auto* child : panel->getChildren())
                if (child->getName().isEmpty())
                {
                    // The part of the area that no control covers shows the
                    // background as it is.
                    const auto area = child->getBounds();
                    for (int y = area.getY(); y < area.getBottom(); ++y)
                        for (int x = area.getX(); x < area.getRight(); ++x)
                        {
                            const bool covered = std::any_of (controls.begin(), controls.end(),
                                                              [x, y] (auto r) { return r.contains (x, y); });
                            if (!covered && picture.getPixelAt (x, y) != bare.getPixelAt (x, y))
                            {
                                ADD_FAILURE() << "a click area draws at " << x << ", " << y;
                                y = area.getBottom();
                                break;
                            }
                        }
                }
        }
}
