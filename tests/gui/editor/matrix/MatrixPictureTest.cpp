#include "MatrixTestSupport.h"

// Pictures of the panel for a person to look at, over a dark panel face as
// the main panel shows it: matrix-<state>-1x.png at 251 x 295 (collapsed in
// a 1033 x 654 editor) and -2x.png at 502 x 590.

namespace
{
struct Face : juce::Component
{
    explicit Face (ModMatrixComponent& p) : panel (p) { addAndMakeVisible (panel); }
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff3a3d42), 0.0f, juce::Colour (0xff1d1e21),
                                                           (float)getHeight()));
        g.fillAll();
    }
    void resized() override { panel.setBounds (getLocalBounds()); }
    ModMatrixComponent& panel;
};
} // namespace

TEST_F (MatrixTest, PicturesAtBothSizes)
{
    for (const auto* t : {"VCO1 Tune", "VCF1 Freq", "VCO2 PWM", "Noise LPF", "LFO2 RATE"})
        processor.setModConnection ("LFO1", t, true);
    processor.setModConnection ("VELO", "VCF1 Freq", true);
    processor.setModConnection ("WHEEL", "VCF1 Freq", true);
    for (const auto& [id, amount] :
         {std::pair{"tvr_amt_LFO1__VCO1_Tune", 300.0f}, {"tvr_amt_LFO1__VCF1_Freq", -650.0f}})
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (amount));
    }
    panel->refreshFromProcessor();
    Face face (*panel);

    for (const int scale : {1, 2})
    {
        face.setSize (251 * scale, 295 * scale);
        // The tags and, for the focused tag, its sources.
        tagOf ("VCF1 Freq")->setToggleState (true, juce::sendNotificationSync);
        const auto closed = ComponentImage::render (face, face.getWidth(), face.getHeight());
        const auto name = "-" + juce::String (scale) + "x.png";
        EXPECT_TRUE (ComponentImage::writePng (closed, TestOutput::folder().getChildFile ("matrix-tags" + name)));
        // The background's frame covers the top 31 %; below it, with the
        // lists closed, the face shows through.
        panel->setVisible (false);
        const auto bare = ComponentImage::render (face, face.getWidth(), face.getHeight());
        panel->setVisible (true);
        const juce::Point<int> low (face.getWidth() / 2, (int)(0.9f * (float)face.getHeight()));
        const juce::Point<int> framed (face.getWidth() - 4 * scale, (int)(0.28f * (float)face.getHeight()));
        EXPECT_EQ (closed.getPixelAt (low.x, low.y), bare.getPixelAt (low.x, low.y));
        EXPECT_NE (closed.getPixelAt (framed.x, framed.y), bare.getPixelAt (framed.x, framed.y));
        ASSERT_EQ (panel->getSourceButtons().size(), 3u);

        // The target list open on its rows and knobs.
        targets().getHeader().triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([this] { return targets().isPopupVisible(); }, 1000));
        const auto open = ComponentImage::render (face, face.getWidth(), face.getHeight());
        EXPECT_TRUE (ComponentImage::writePng (open, TestOutput::folder().getChildFile ("matrix-targets" + name)));
        targets().hidePopup();
    }
}
