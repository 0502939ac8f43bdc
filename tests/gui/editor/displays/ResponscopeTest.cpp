/*
 * Checks the filter response display against a real processor: the tests write filter parameters,
 * then read back the display's Q, its curve path and its counts of rebuilds and repaints. The
 * processor is shared, so the fixture puts the same VCF1 filter back before each test. The tests
 * call timerCallback themselves instead of waiting for the message loop, which makes the order
 * plain: parameters first, then the tick, then the path.
 */
#include "gui/editor/displays/Responscope.h"

#include "DisplayTestSupport.h"
#include "support/gui/RepaintCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Keeps the start and the line ends and skips other elements, so a point's index is its place
// along the drawn line.
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

// One processor for the suite: building it is the slow part.
class ResponscopeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<PluginProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override { setFilter (1000.0f, 0.1f, 0.0f); }

    // Takes the value in the parameter's own unit; setValueNotifyingHost expects 0..1, hence the
    // conversion. A failed ASSERT_NE leaves only this function, before the null pointer is used,
    // and the calling test goes on.
    static void set (const juce::String& id, float plainValue)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }
    static void setFilter (float hz, float resonance, float type)
    {
        set ("ol_tvr_vcf1freq_s", hz);
        set ("ol_tvr_vcf1res_s", resonance);
        set ("ol_tvr_vcf1type_s", type);
    }
    static std::unique_ptr<Responscope> makeScope()
    {
        return std::make_unique<Responscope> (*processor, "ol_tvr_vcf1freq_s", "ol_tvr_vcf1res_s", "ol_tvr_vcf1type_s");
    }

    static inline std::unique_ptr<PluginProcessor> processor;
};
} // namespace

TEST_F (ResponscopeTest, QFollowsTheResonanceInvertedForTheNotch)
{
    struct Case
    {
        float resonance, type, q;
    };
    // Q runs from 0.1 to 6 as 0.1 + 5.9 x resonance: 0.25 gives 1.575. For type 3, the notch, 1 -
    // resonance takes its place, so the same 0.25 gives 0.1 + 5.9 x 0.75 = 4.525.
    const Case cases[] = {
        {0.0f, 0.0f, 0.1f}, {1.0f, 0.0f, 6.0f}, {0.5f, 1.0f, 3.05f},   {0.25f, 2.0f, 1.575f},
        {1.0f, 3.0f, 0.1f}, {0.0f, 3.0f, 6.0f}, {0.25f, 3.0f, 4.525f},
    };
    // Made once and not ticked between the cases, so getQ has to follow the parameters by itself.
    auto scope = makeScope();
    for (const auto& c : cases)
    {
        setFilter (1000.0f, c.resonance, c.type);
        EXPECT_NEAR (scope->getQ(), c.q, 1e-4f) << c.resonance << " type " << c.type;
    }
}

// Every point of the curve is the magnitude of the framework's coefficients
// for the same filter at 96 kHz, on a log axis from 5 Hz, -24 dB on the
// bottom margin line, +24 dB on the top one.
TEST_F (ResponscopeTest, CurveFollowsTheCoefficientsOfEachType)
{
    using C = juce::dsp::IIR::Coefficients<float>;
    struct Case
    {
        const char* what;
        float hz, resonance, type;
        juce::ReferenceCountedObjectPtr<C> expected;
    };
    // The Q passed to each filter is the one the display should derive from the resonance beside
    // it: 0.1 gives 0.69, and so does 0.9 for the notch.
    const Case cases[] = {
        {"low-pass", 1000.0f, 0.1f, 0.0f, C::makeLowPass (96000.0, 1000.0f, 0.69f)},
        {"band-pass", 3000.0f, 0.5f, 1.0f, C::makeBandPass (96000.0, 3000.0f, 3.05f)},
        {"high-pass", 200.0f, 1.0f, 2.0f, C::makeHighPass (96000.0, 200.0f, 6.0f)},
        {"notch", 5000.0f, 0.9f, 3.0f, C::makeNotch (96000.0, 5000.0f, 0.69f)},
    };
    for (const auto& c : cases)
    {
        setFilter (c.hz, c.resonance, c.type);
        auto scope = makeScope();
        scope->setSize (200, 100);
        scope->timerCallback();
        const auto points = pointsOf (scope->getResponsePath());
        // Fatal, because the loop below indexes the points.
        ASSERT_EQ (points.size(), 200u) << c.what;
        for (size_t i = 0; i < points.size(); i += 7)
        {
            // Point i stands at the share i / 200 of the way from 5 Hz to 48 kHz, half the sample
            // rate: 5 Hz at i = 0, about 40 kHz at i = 196, the last one looked at.
            const double f = 5.0 * std::pow (48000.0 / 5.0, (double)i / 200.0);
            const double magnitude = c.expected->getMagnitudeForFrequency (f, 96000.0);
            // A magnitude of zero has no logarithm, so the level stops at -100 dB.
            const double db = magnitude > 0.0 ? std::max (20.0 * std::log10 (magnitude), -100.0) : -100.0;
            EXPECT_FLOAT_EQ (points[i].x, 10.0f + (float)i) << c.what;
            // At height 100 the margin lines stand at y 90 and y 10, so 0 dB falls on 90 - 24 / 48
            // x 80 = 50. Levels below -24 dB are not held at the line but go on past y 90.
            EXPECT_NEAR (points[i].y, 90.0 - (db + 24.0) / 48.0 * 80.0, 0.01) << c.what << " at " << f << " Hz";
        }
    }
}

TEST_F (ResponscopeTest, LowPassIsFlatOnTheLeftAndFallsAboveItsCutOff)
{
    setFilter (1000.0f, 0.1f, 0.0f); // Q 0.69
    auto scope = makeScope();
    scope->setSize (200, 100);
    scope->timerCallback();
    const auto points = pointsOf (scope->getResponsePath());
    EXPECT_NEAR (points.front().y, 50.0f, 0.05f) << "0 dB half-way up";
    // The inverse of the log axis: 200 x ln 200 / ln 9600 is 115.6, so point 116. Twenty points
    // further is 2.5 times the frequency, forty points about 6.3 times.
    const size_t cutOff = (size_t)std::lround (200.0 * std::log (1000.0 / 5.0) / std::log (48000.0 / 5.0));
    EXPECT_GT (points[cutOff + 20].y, points[cutOff].y + 10.0f) << "falling to the right of 1 kHz";
    EXPECT_GT (points[cutOff + 40].y, 90.0f) << "below -24 dB, under the bottom line, within an octave or two";
}

TEST_F (ResponscopeTest, UnchangedParametersCostNoRecomputationAndNoRepaint)
{
    auto scope = makeScope();
    scope->setBounds (0, 0, 187, 49);
    // JUCE drops a repaint of an invisible component, so without this the count would stay at 0
    // and prove nothing.
    scope->setVisible (true);
    auto& repaints = RepaintCounter::installOn (*scope);
    scope->timerCallback();
    const int builds = scope->getPathBuildCount();
    repaints.reset();
    for (int tick = 0; tick < 30; ++tick)
        scope->timerCallback();
    EXPECT_EQ (scope->getPathBuildCount(), builds);
    EXPECT_EQ (repaints.count(), 0);

    set ("ol_tvr_vcf1res_s", 0.4f);
    scope->timerCallback();
    // A second tick with nothing new: the change must cost one rebuild, not one per tick.
    scope->timerCallback();
    EXPECT_EQ (scope->getPathBuildCount(), builds + 1);
    EXPECT_EQ (repaints.count(), 1);

    // Another filter's parameters are not this display's business.
    set ("ol_tvr_vcf2freq_s", 300.0f);
    scope->timerCallback();
    EXPECT_EQ (scope->getPathBuildCount(), builds + 1);
    EXPECT_EQ (repaints.count(), 1);
}

// A display given an ID the tree lacks draws no curve and never reads it.
TEST_F (ResponscopeTest, AMissingParameterLeavesTheDisplayWithoutACurve)
{
    for (const int missing : {0, 1, 2})
    {
        juce::StringArray ids{"ol_tvr_vcf1freq_s", "ol_tvr_vcf1res_s", "ol_tvr_vcf1type_s"};
        // Each position in turn gets the unknown ID while the other two stay valid, so one missing
        // parameter alone must disconnect the display.
        ids.set (missing, "ol_tvr_vcf9freq_s");
        Responscope scope (*processor, ids[0], ids[1], ids[2]);
        EXPECT_FALSE (scope.isConnected());
        EXPECT_FALSE (scope.isTimerRunning());
        scope.timerCallback();
        // The Q of resonance 0. Where the resonance ID is valid its value of 0.1 would give 0.69,
        // so 0.1 shows that it is not used either.
        EXPECT_FLOAT_EQ (scope.getQ(), 0.1f);
        const auto image = ComponentImage::render (scope, 187, 49);
        EXPECT_TRUE (scope.getResponsePath().isEmpty());
        EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colour (0x4c000000), 1), 187 * 49) << "only the shade";
    }
}
