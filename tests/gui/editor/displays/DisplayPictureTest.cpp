#include "DisplayTestSupport.h"
#include "gui/editor/displays/Responscope.h"
#include "gui/editor/displays/StaticADSROscope.h"
#include "gui/editor/displays/StaticNoiseScope.h"
#include "gui/editor/displays/StaticOscope.h"

#include <gtest/gtest.h>

// Pictures of every display for a person to look at (displays-1x.png and
// displays-2x.png in the test output folder): each over a dark panel at the
// size it has in a 1033 x 654 editor and in one twice as large.

namespace
{
struct Sheet : juce::Component
{
    explicit Sheet (PluginProcessor& p) : vcf1 (p, "ol_tvr_vcf1freq_s", "ol_tvr_vcf1res_s", "ol_tvr_vcf1type_s")
    {
        for (auto* c : displays())
            addAndMakeVisible (*c);
    }

    std::vector<juce::Component*> displays()
    {
        return {&saw, &pulse, &triangle, &sine, &lfoNoise, &envelope, &white, &pink, &ether, &fray, &silent, &vcf1};
    }

    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff3a3d42), 0.0f, juce::Colour (0xff1d1e21),
                                                           (float)getHeight()));
        g.fillAll();
    }

    void resized() override
    {
        // Three columns of display-sized cells with a margin.
        const int w = displayWidth, h = displayHeight, m = w / 10;
        int i = 0;
        for (auto* c : displays())
        {
            c->setBounds (m + (i % 3) * (w + m), m + (i / 3) * (h + m), w, h);
            ++i;
        }
    }

    int displayWidth = 93, displayHeight = 24;
    StaticOscope saw, pulse, triangle, sine, lfoNoise;
    StaticADSROscope envelope;
    StaticNoiseScope white, pink, ether, fray, silent;
    Responscope vcf1;
};
} // namespace

TEST (DisplayPicture, EveryDisplayAtBothEditorSizes)
{
    ScopedEditorFont font;
    PluginProcessor processor;
    for (const auto& [id, value] : {std::pair{"ol_tvr_vcf1freq_s", 800.0f}, {"ol_tvr_vcf1res_s", 0.7f}})
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    Sheet sheet (processor);
    sheet.saw.setShape (1.0f, 0.8f, 0.0f, 0.5f);
    sheet.pulse.setShape (1.0f, 0.8f, 0.33f, 0.3f);
    sheet.triangle.setShape (1.0f, 0.8f, 0.5f, 0.5f); // half-way from rectangle to triangle
    sheet.sine.setShape (2.0f, 0.4f, 0.0f, 0.5f);
    sheet.sine.setMode (1);
    sheet.lfoNoise.setRandomSeed (2);
    sheet.lfoNoise.setShape (8.0f, 0.6f, 0.0f, 0.5f);
    sheet.lfoNoise.setMode (3);
    sheet.envelope.setEnvelope (40.0f, 900.0f, 0.55f, 2500.0f);
    sheet.pink.random.setSeed (4);
    sheet.pink.noiseType = 1;
    sheet.pink.lowPassCutoff = 6000.0f;
    sheet.pink.lowPassQ = 3.0f;
    sheet.white.random.setSeed (6);
    sheet.ether.random.setSeed (7);
    sheet.ether.noiseType = 2;
    sheet.silent.noiseType = 2;
    sheet.silent.level = 0.0f;
    sheet.fray.random.setSeed (5);
    sheet.fray.noiseType = 3;
    sheet.fray.highPassCutoff = 150.0f;
    sheet.fray.level = 0.9f;
    for (int tick = 0; tick < 40; ++tick)
    {
        for (auto* noise : {&sheet.white, &sheet.pink, &sheet.ether, &sheet.fray, &sheet.silent})
            noise->updateBins();
    }
    sheet.vcf1.timerCallback();

    for (const int scale : {1, 2})
    {
        sheet.displayWidth = 93 * scale + (scale - 1); // 93 x 24 and 187 x 49
        sheet.displayHeight = 24 * scale + (scale - 1);
        const int m = sheet.displayWidth / 10;
        const auto image =
            ComponentImage::render (sheet, m + 3 * (sheet.displayWidth + m), m + 4 * (sheet.displayHeight + m), 2.0f);
        const auto file = TestOutput::folder().getChildFile ("displays-" + juce::String (scale) + "x.png");
        EXPECT_TRUE (ComponentImage::writePng (image, file)) << file.getFullPathName();
        // Every display draws its shade over the panel: the middle of each
        // cell is darker than the panel beside it.
        for (auto* c : sheet.displays())
        {
            if (c == &sheet.silent)
                continue; // a silent noise display draws only its caption and base line
            const auto inside = image.getPixelAt (2 * c->getX() + 2, 2 * c->getY() + 2);
            const auto beside = image.getPixelAt (2 * c->getX() - 2, 2 * c->getY() + 2);
            EXPECT_LT (inside.getBrightness(), beside.getBrightness()) << c->getX() << "," << c->getY();
        }
    }
}
