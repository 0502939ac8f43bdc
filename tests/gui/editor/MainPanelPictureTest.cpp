#include "MainPanelTestSupport.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"

#include <BinaryData.h>

// The whole main panel over the background, as the editor will paint it, at
// the design size and twice it, written out for a person to look at
// (main-panel-WxH.png in the test output folder). Every shown control and
// display draws something over the background.

namespace
{
// The editor as far as the main panel needs one: the background behind it.
class EditorStandIn : public juce::Component
{
public:
    explicit EditorStandIn (PluginGUI& g) : gui (g) { addAndMakeVisible (gui); }

    void paint (juce::Graphics& g) override
    {
        g.drawImage (gui.backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    void resized() override { gui.setBounds (getLocalBounds()); }

private:
    PluginGUI& gui;
};
} // namespace

TEST_F (MainPanelTest, WholePanelDrawsEveryShownControlOverTheBackground)
{
    ScopedPixelFont font;
    auto& g = open();
    ASSERT_TRUE (g.backgroundImage.isValid());
    EditorStandIn editor (g);

    for (auto [w, h] : {std::pair{1033, 654}, std::pair{2066, 1308}})
    {
        editor.setSize (w, h);
        tick (PluginGUI::displayTimer);
        // Let the displays draw their first pictures.
        MessagePump::runFor (120);
        const auto picture = ComponentImage::render (editor, w, h);
        juce::Image background (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics bg (background);
            bg.drawImage (g.backgroundImage, background.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        ComponentImage::writePng (picture, TestOutput::folder().getChildFile ("main-panel-" + juce::String (w) + "x" +
                                                                              juce::String (h) + ".png"));

        std::vector<juce::Component*> shown;
        for (auto* c : g.getChildren())
            if (c->isVisible())
                shown.push_back (c);
        for (auto* c : shown)
        {
            // A module panel draws through its controls.
            EXPECT_TRUE (ComponentImage::differs (picture, background, c->getBounds()))
                << c->getName() << " (" << c->getBounds().toString() << ") draws nothing at " << w << " x " << h;
        }
    }
}
