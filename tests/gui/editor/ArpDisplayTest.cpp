#include "ArpTestSupport.h"
#include "support/gui/MessagePump.h"
#include "support/gui/RepaintCounter.h"

#include <set>

// The step display against the real engine: the processor renders with the
// arpeggiator on and a key held, and the display lights the lamp of the step
// the engine reports, and repaints only when that step changes.

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
} // namespace

class ArpDisplayTest : public PanelTest
{
public:
    void SetUp() override
    {
        processor.prepareToPlay (sampleRate, blockSize);
        // Twelve steps a second, every step sounding.
        setPlainValue ("ol_tvr_arprate_s", 12.0f);
        for (int i = 1; i <= 5; ++i)
            setPlainValue ("ol_tvr_arpstep" + juce::String (i) + "_s", 2.0f);
    }

    void TearDown() override { processor.releaseResources(); }

    int engineStep() { return processor.getSynth().getEngine().getArpStep(); }

    // Switching on lets go of the keys held before, so the key goes down
    // again with the next block.
    void switchArpeggiator (bool on)
    {
        setPlainValue ("ol_tvr_arpon_b", on ? 1.0f : 0.0f);
        if (on)
            keyDown = false;
    }

    // One block, the key going down first when it is up.
    void renderBlock()
    {
        juce::MidiBuffer midi;
        if (!keyDown)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
        keyDown = true;
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    // Renders until the engine reports another step than `from`, at most a
    // second; the step it reports then.
    int renderToNextStep (int from)
    {
        for (int block = 0; block < (int)(sampleRate / blockSize) && engineStep() == from; ++block)
            renderBlock();
        return engineStep();
    }

    // Which lamps show their lit half: the display's picture compared, lamp
    // by lamp, with each half drawn alone into a lamp's area. A lamp that
    // matches neither fails the test.
    std::vector<int> litLamps (ARP_Display& display)
    {
        const auto picture = display.createComponentSnapshot (display.getLocalBounds(), true);
        std::vector<int> lit;
        for (int i = 0; i < ARP_Display::numLamps; ++i)
        {
            const auto area = display.lampArea (i).toNearestInt();
            const auto& whole = display.ledImages[(size_t)i];
            const int half = whole.getHeight() / 2;
            const auto shows = [&] (int top)
            {
                juce::Image alone (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
                {
                    juce::Graphics g (alone);
                    g.drawImage (whole.getClippedImage ({0, top, whole.getWidth(), half}), alone.getBounds().toFloat(),
                                 juce::RectanglePlacement::stretchToFit);
                }
                for (int y = 0; y < area.getHeight(); ++y)
                    for (int x = 0; x < area.getWidth(); ++x)
                        if (picture.getPixelAt (area.getX() + x, y) != alone.getPixelAt (x, y))
                            return false;
                return true;
            };
            if (shows (half))
                lit.push_back (i);
            else
                EXPECT_TRUE (shows (0)) << "lamp " << i << " shows neither half";
        }
        return lit;
    }

    juce::AudioBuffer<float> buffer{2, blockSize};
    bool keyDown = false;
};

// Each step lights its own lamp and only that one, as the engine reports it:
// with the last step at 3 only the first three lamps ever light.
TEST_F (ArpDisplayTest, TheLampOfTheStepTheEnginePlaysIsLit)
{
    for (const auto& [editorWidth, editorHeight] : {std::pair{1033, 654}, {2066, 1308}})
        for (const int lastStep : {5, 3})
        {
            SCOPED_TRACE (std::to_string (editorWidth) + " wide, last step " + std::to_string (lastStep));
            setPlainValue ("ol_tvr_arplaststep_s", (float)lastStep);
            switchArpeggiator (true);
            auto display = makeArpDisplay (processor);
            layOutForEditor (*display, editorWidth, editorHeight);

            std::set<int> seen;
            int step = engineStep();
            for (int n = 0; n < 2 * lastStep + 1; ++n)
            {
                display->timerCallback (ARP_Display::stepTimerId);
                EXPECT_EQ (display->getShownStep(), step);
                EXPECT_EQ (litLamps (*display), std::vector<int>{step});
                seen.insert (step);
                const int next = renderToNextStep (step);
                ASSERT_NE (next, step) << "the arpeggiator stopped";
                step = next;
            }
            std::set<int> all;
            for (int i = 0; i < lastStep; ++i)
                all.insert (i);
            EXPECT_EQ (seen, all);
            switchArpeggiator (false);
            renderToNextStep (step);
        }
}

// The engine reports step 0 while the arpeggiator is off, before it has
// started and after it was switched off mid-pattern: the first lamp is lit.
TEST_F (ArpDisplayTest, WithTheArpeggiatorOffTheFirstLampIsLit)
{
    auto display = makeArpDisplay (processor);
    layOutForEditor (*display, 1033, 654);
    renderBlock();
    display->timerCallback (ARP_Display::stepTimerId);
    EXPECT_EQ (litLamps (*display), std::vector<int>{0}) << "never started";

    setPlainValue ("ol_tvr_arplaststep_s", 5.0f);
    switchArpeggiator (true);
    int step = 0;
    while (step < 3)
    {
        const int next = renderToNextStep (step);
        ASSERT_NE (next, step) << "the arpeggiator stopped";
        step = next;
    }
    display->timerCallback (ARP_Display::stepTimerId);
    ASSERT_EQ (litLamps (*display), std::vector<int>{step});

    switchArpeggiator (false);
    EXPECT_EQ (renderToNextStep (step), 0);
    display->timerCallback (ARP_Display::stepTimerId);
    EXPECT_EQ (litLamps (*display), std::vector<int>{0}) << "switched off";
}

// Shown and running on its timer: a second without a step change costs no
// repaint at all, and each change exactly one.
TEST_F (ArpDisplayTest, TheDisplayRepaintsOnlyWhenTheStepChanges)
{
    auto display = makeArpDisplay (processor);
    layOutForEditor (*display, 1033, 654);
    display->setVisible (true);
    auto& repaints = RepaintCounter::installOn (*display);

    MessagePump::runFor (1000);
    EXPECT_EQ (repaints.count(), 0) << "the arpeggiator is off";

    setPlainValue ("ol_tvr_arplaststep_s", 5.0f);
    switchArpeggiator (true);
    int step = engineStep();
    for (int change = 1; change <= 3; ++change)
    {
        const int next = renderToNextStep (step);
        ASSERT_NE (next, step) << "the arpeggiator stopped";
        step = next;
        MessagePump::runFor (100);
        EXPECT_EQ (repaints.count(), change) << "step " << step;
        EXPECT_EQ (display->getShownStep(), step);
    }
    // The arpeggiator runs on but the step stays: the key is held and no
    // block is rendered.
    MessagePump::runFor (1000);
    EXPECT_EQ (repaints.count(), 3);
}
