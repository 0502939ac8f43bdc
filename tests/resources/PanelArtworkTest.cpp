#include "gui/editor/layout/MainPanelLayout.h"
#include "resources/ResourceManifest.h"
#include "resources/generator/ArpeggiatorPlaces.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <optional>

// The printed panel face against the layout tables the panels are placed
// from: every mark, scale and name lies where its control is, every frame
// and title where its module is, and nothing is printed under a control
// that would hide it or show through it.

namespace
{
using namespace PanelLayout;
namespace A = Artwork::ArpeggiatorPlaces;

juce::Rectangle<float> toRect (CanvasRect r)
{
    return {r.x, r.y, r.w, r.h};
}

// Printed labels, scales and marks are light on the darker panel; the
// module frames and the panel itself stay below this brightness.
constexpr float inkBrightness = 0.52f;

class PanelArtworkTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image background = decoded (imageResource ("_TVR_background_png")).convertedToFormat (juce::Image::ARGB);

    // The background with an overlay drawn over it as the editor draws it:
    // from the top left corner, stretched over `drawn` canvas units.
    juce::Image withOverlay (const char* name, float drawnWidth, float drawnHeight) const
    {
        auto composite = background.createCopy();
        juce::Graphics g (composite);
        g.drawImage (decoded (imageResource (name)), {0.0f, 0.0f, drawnWidth, drawnHeight},
                     juce::RectanglePlacement::stretchToFit);
        return composite;
    }
    juce::Image vco2() const { return withOverlay ("_TVR_overlay_VCO2_png", 708.0f, 568.0f); }
    juce::Image vco3() const { return withOverlay ("_TVR_overlay_VCO3_png", 708.0f, 568.0f); }
    juce::Image vcf2() const { return withOverlay ("_TVR_overlay_VCF2_png", 1356.0f, 572.0f); }
};

float brightnessAt (const juce::Image& image, float x, float y)
{
    return brightness (image.getPixelAt ((int)x, (int)y).getPixelARGB());
}

struct Ink
{
    int count = 0;
    juce::Point<float> centre;     // the mean of the lit pixels
    juce::Rectangle<float> extent; // the smallest rectangle around them
    float brightest = 0.0f;
};

Ink inkIn (const juce::Image& image, juce::Rectangle<float> area)
{
    const auto pixels = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
    Ink ink;
    juce::Point<float> sum;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        {
            const float b = brightness (image.getPixelAt (x, y).getPixelARGB());
            if (b < inkBrightness)
                continue;
            ++ink.count;
            sum += {(float)x + 0.5f, (float)y + 0.5f};
            const juce::Rectangle<float> pixel ((float)x, (float)y, 1.0f, 1.0f);
            ink.extent = ink.count == 1 ? pixel : ink.extent.getUnion (pixel);
            ink.brightest = juce::jmax (ink.brightest, b);
        }
    if (ink.count > 0)
        ink.centre = sum / (float)ink.count;
    return ink;
}

// Enough lit pixels for a printed character or symbol.
constexpr int printedInk = 30;

struct KnobCase
{
    const char* name;
    SliderPlace place;
};

// Every round knob of the main panel and its module panels; each draws its
// picture across its width at its top.
const KnobCase roundKnobs[] = {
    {"oscillator gain", OscillatorLayout::gainKnob},
    {"oscillator tune", OscillatorLayout::tuneKnob},
    {"oscillator wave", OscillatorLayout::waveKnob},
    {"filter cut-off", FilterLayout::freqKnob},
    {"filter resonance", FilterLayout::resKnob},
    {"filter pan", FilterLayout::panKnob},
    {"noise low-pass", NoiseLayout::lowPassKnob},
    {"noise high-pass", NoiseLayout::highPassKnob},
    {"noise pan", NoiseLayout::panKnob},
    {"noise level", NoiseLayout::levelKnob},
    {"LFO rate", LfoLayout::rateKnob},
    {"LFO delay", LfoLayout::delayKnob},
    {"LFO depth", LfoLayout::depthKnob},
    {"arpeggiator rate", {A::rateKnob}},
    {"output", MainPanelLayout::outputKnob},
    {"plate", MainPanelLayout::plateKnob},
    {"master tune", MainPanelLayout::masterTuneKnob},
    {"pitch-bend range", MainPanelLayout::pitchBendRangeKnob},
    {"glide time", MainPanelLayout::glideTimeKnob},
};

juce::Point<float> knobCentre (SliderPlace place)
{
    return {place.rect.x + 0.5f * place.rect.w, place.rect.y + 0.5f * place.rect.w};
}

juce::Point<float> along (juce::Point<float> centre, float degrees, float distance)
{
    const float radians = juce::degreesToRadians (degrees);
    return centre + juce::Point<float> (std::sin (radians), -std::cos (radians)) * distance;
}

juce::Rectangle<float> around (juce::Point<float> p, float half)
{
    return {p.x - half, p.y - half, 2.0f * half, 2.0f * half};
}
} // namespace

TEST_F (PanelArtworkTest, EveryMarkIsPrintedInsideItsClickArea)
{
    struct MarkCase
    {
        juce::String where;
        Mark mark;
        juce::Image image;
    };
    std::vector<MarkCase> cases;
    const auto add = [&cases] (const char* where, const auto& marks, const juce::Image& image)
    {
        for (const auto& mark : marks)
            cases.push_back ({juce::String (where) + " " + mark.label, mark, image});
    };
    add ("oscillator 1 wave", OscillatorLayout::waveMarks, background);
    add ("oscillator 1 range", OscillatorLayout::rangeMarks, background);
    add ("oscillator 2 wave", OscillatorLayout::waveMarks, vco2());
    add ("oscillator 2 range", OscillatorLayout::rangeMarks, vco2());
    add ("oscillator 3 shape", Vco3Layout::shapeMarks, vco3());
    add ("oscillator 3 range", Vco3Layout::rangeMarks, vco3());
    add ("filter 1 type", FilterLayout::typeMarks, background);
    add ("filter 2 type", FilterLayout::typeMarks, vcf2());
    add ("noise type", NoiseLayout::typeMarks, background);
    add ("LFO shape", LfoLayout::shapeMarks, background);
    add ("arpeggiator mode", (std::array<Mark, 3>{{{A::modeZones[0]}, {A::modeZones[1]}, {A::modeZones[2]}}}),
         background);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        const auto area = toRect (c.mark.rect);
        // The mark's own ink, looked for a little beyond its area too: a
        // mark that spills out or stands beside its area fails.
        const auto ink = inkIn (c.image, area.expanded (12.0f));
        ASSERT_GE (ink.count, printedInk);
        EXPECT_TRUE (area.contains (ink.centre)) << ink.centre.toString();
        // A mark the knob cannot reach is printed dimmer than the others.
        if (c.mark.setsValue)
            EXPECT_GT (ink.brightest, 0.8f);
        else
            EXPECT_LT (ink.brightest, 0.7f);
    }
}

TEST_F (PanelArtworkTest, EveryKnobHasItsScaleAndItsNameUnderIt)
{
    for (const auto& knob : roundKnobs)
    {
        SCOPED_TRACE (knob.name);
        const auto centre = knobCentre (knob.place);
        const float rim = 0.4f * knob.place.rect.w; // the knob picture's radius
        // The scale's end marks at the ends of the 300-degree travel, just
        // outside the rim; nothing below the knob, where the travel has a gap.
        for (float angle : {-150.0f, 150.0f})
            EXPECT_GE (inkIn (background, around (along (centre, angle, 1.14f * rim), 3.0f)).count, 4) << angle;
        EXPECT_EQ (inkIn (background, around (along (centre, 180.0f, 1.14f * rim), 3.0f)).count, 0);
        // Nothing printed under the knob itself.
        EXPECT_EQ (inkIn (background, around (centre, 0.6f * rim)).count, 0);

        // The name, centred in the strip below the picture (where the value
        // box shows while the pointer is over the knob); the strip's top
        // may hold the ends of marks printed beside the knob.
        const auto& r = knob.place.rect;
        const auto strip = juce::Rectangle<float> (r.x, r.y + r.w + 12.0f, r.w, r.h - r.w - 12.0f);
        const auto name = inkIn (background, strip);
        ASSERT_GE (name.count, printedInk);
        EXPECT_NEAR (name.extent.getCentreX(), centre.x, 2.0f);
    }
}

TEST_F (PanelArtworkTest, FadersAndTrimmersAreNamedUnderTheirPictures)
{
    struct Case
    {
        const char* name;
        SliderPlace place;
        juce::Image image;
    };
    const Case cases[] = {
        {"attack", EnvelopeLayout::attackFader, background},
        {"decay", EnvelopeLayout::decayFader, background},
        {"sustain", EnvelopeLayout::sustainFader, background},
        {"release", EnvelopeLayout::releaseFader, background},
        {"oscillator 1 width", Vco1Layout::widthKnob, background},
        {"oscillator 2 width", Vco2Layout::widthKnob, vco2()},
        {"FM amount", Vco1Layout::fmAmountKnob, background},
        {"filter keyboard", FilterLayout::keyboardKnob, background},
        {"filter envelope", FilterLayout::envKnob, background},
        {"filter 2 keyboard", FilterLayout::keyboardKnob, vcf2()},
        {"filter 2 envelope", FilterLayout::envKnob, vcf2()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& r = c.place.rect;
        // A fader's picture fills its rectangle but leaves its lowest tenth
        // empty; a trimmer's square picture stands at its pivot.
        const bool trimmer = c.place.secondWidth > 0.0f;
        const float pictureBottom = trimmer ? r.y + c.place.secondWidth : r.y + 0.94f * r.h;
        const float centreX = trimmer ? r.x + c.place.pivotX * c.place.secondWidth : r.x + 0.5f * r.w;
        const auto name = inkIn (c.image, {r.x, pictureBottom, r.w, r.y + r.h - pictureBottom});
        ASSERT_GE (name.count, printedInk);
        EXPECT_NEAR (name.extent.getCentreX(), centreX, 2.0f);
    }
}

TEST_F (PanelArtworkTest, ModuleFramesRunAlongTheirPanels)
{
    // A frame line is lighter than the panel face on both its sides.
    const auto isFrameLine = [this] (juce::Point<float> at, juce::Point<float> inwards)
    {
        const float line = brightnessAt (background, at.x, at.y);
        const auto inside = at + inwards * 8.0f, outside = at - inwards * 8.0f;
        return line > brightnessAt (background, inside.x, inside.y) + 0.05f &&
               line > brightnessAt (background, outside.x, outside.y) + 0.05f;
    };
    struct Case
    {
        const char* name;
        CanvasRect panel;
        float lowestChild; // the bottom of the lowest child, where it overflows
    };
    const Case cases[] = {
        {"oscillators", MainPanelLayout::oscillatorSlot, 0.0f},
        {"filters", MainPanelLayout::filterSlot, 0.0f},
        {"envelopes", MainPanelLayout::envelopeSlot,
         EnvelopeLayout::attackFader.rect.y + EnvelopeLayout::attackFader.rect.h},
        {"noise", MainPanelLayout::noiseSlot, 0.0f},
        {"LFOs", MainPanelLayout::lfoSlot, 0.0f},
        {"arpeggiator", MainPanelLayout::arpeggiatorSlot, A::modeSwitch.y + A::modeSwitch.h},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = toRect (c.panel);
        EXPECT_TRUE (isFrameLine ({r.getCentreX(), r.getY()}, {0.0f, 1.0f}));
        EXPECT_TRUE (isFrameLine ({r.getX(), r.getCentreY()}, {1.0f, 0.0f}));
        EXPECT_TRUE (isFrameLine ({r.getRight(), r.getCentreY()}, {-1.0f, 0.0f}));
        if (c.lowestChild <= r.getBottom())
        {
            EXPECT_TRUE (isFrameLine ({r.getCentreX(), r.getBottom()}, {0.0f, -1.0f}));
            continue;
        }
        // Children that overflow the panel keep the face under them: the
        // frame runs below them, not across them.
        EXPECT_FALSE (isFrameLine ({r.getX() + 0.5f * 141.0f, r.getBottom()}, {0.0f, -1.0f}));
        bool found = false;
        for (float y = c.lowestChild; y < c.lowestChild + 12.0f && !found; y += 1.0f)
            found = isFrameLine ({r.getCentreX(), y}, {0.0f, -1.0f});
        EXPECT_TRUE (found);
    }
}

TEST_F (PanelArtworkTest, TitlesStandInTheHeaderLeftOfTheSelectors)
{
    using M = MainPanelLayout;
    struct Case
    {
        const char* name;
        CanvasRect panel;
        CanvasRect nextInRow; // the selector, or the display where there is none
    };
    const Case cases[] = {
        {"VCO", M::oscillatorSlot, M::oscillatorSelector.rect},
        {"VCF", M::filterSlot, M::filterSelector.rect},
        {"EG", M::envelopeSlot, M::envelopeSelector.rect},
        {"LFO", M::lfoSlot, M::lfoSelector.rect},
        {"NOISE", M::noiseSlot, M::noiseScope},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto title = inkIn (background, {c.panel.x, c.nextInRow.y, c.nextInRow.x - c.panel.x, c.nextInRow.h});
        EXPECT_GE (title.count, 10 * printedInk);
    }
}

TEST_F (PanelArtworkTest, NothingIsPrintedUnderTheKeysDisplaysAndSelectors)
{
    using M = MainPanelLayout;
    std::vector<std::pair<juce::String, CanvasRect>> controls{
        {"oscillator selector", M::oscillatorSelector.rect},
        {"filter selector", M::filterSelector.rect},
        {"envelope selector", M::envelopeSelector.rect},
        {"LFO selector", M::lfoSelector.rect},
        {"oscillator display", M::oscillatorScope},
        {"filter display", M::filter1Response},
        {"envelope display", M::envelopeScope},
        {"noise display", M::noiseScope},
        {"LFO display", M::lfoScope},
        {"to filter 1", OscillatorLayout::toF1Button},
        {"to filter 2", OscillatorLayout::toF2Button},
        {"LFO trigger", LfoLayout::trigButton},
        {"LFO sync", LfoLayout::syncButton},
        {"LFO mono", LfoLayout::monoButton},
        {"unison", M::unisonButton},
        {"oversampling", M::oversamplingButton},
        {"A/B switch", M::abSwitch},
        {"A/B copy", M::abCopyButton},
        {"panic", M::panicButton},
        {"arpeggiator on", A::onSwitch},
        {"arpeggiator sync", A::syncSwitch},
        {"last step", A::lastStepSelector},
        {"step display", M::arpeggiatorDisplay},
    };
    for (int i = 0; i < 5; ++i)
        controls.push_back ({"step " + juce::String (i + 1),
                             {A::firstStepX + A::stepWidth * (float)i, A::stepY, A::stepWidth, A::stepHeight}});
    for (const auto& [name, rect] : controls)
        EXPECT_EQ (inkIn (background, toRect (rect).reduced (3.0f)).count, 0) << name;

    // The third oscillator's keys too, on its overlay.
    const auto third = vco3();
    EXPECT_EQ (inkIn (third, toRect (Vco3Layout::trigButton).reduced (3.0f)).count, 0);
}

TEST_F (PanelArtworkTest, OverlaysPrintWhatTheirPanelsHaveInsteadOfTheFirst)
{
    const auto second = vco2(), third = vco3(), filter2 = vcf2();
    // The names left of the second oscillator's keys and of the third's
    // trigger key, level with each key.
    const auto leftOf = [] (CanvasRect key)
    { return juce::Rectangle<float> (key.x - 130.0f, key.y + 0.5f * key.h - 11.0f, 128.0f, 22.0f); };
    struct Case
    {
        const char* name;
        juce::Rectangle<float> area;
        const juce::Image* printedOn;
        std::vector<const juce::Image*> absentFrom;
    };
    const Case cases[] = {
        {"trigger key", leftOf (Vco2Layout::trigButton), &second, {&background}},
        {"sync key", leftOf (Vco2Layout::syncButton), &second, {&background}},
        {"key-off key", leftOf (Vco2Layout::keyOffButton), &second, {&background}},
        {"third trigger key", leftOf (Vco3Layout::trigButton), &third, {&background}},
        {"range mark 64", toRect (Vco3Layout::rangeMarks[0].rect), &third, {&background, &second}},
        {"FM switch",
         toRect (Vco1Layout::fmSwitch.rect).withY (Vco1Layout::fmSwitch.rect.y - 28.0f).withHeight (22.0f),
         &background,
         {&second, &third}},
        {"FM amount", toRect (Vco1Layout::fmAmountKnob.rect).withTrimmedTop (52.0f), &background, {&second, &third}},
        {"width", toRect (Vco1Layout::widthKnob.rect).withTrimmedTop (52.0f).withHeight (26.0f), &second, {&third}},
        {"routing switch",
         toRect (Vcf1Layout::routingSwitch.rect).withY (Vcf1Layout::routingSwitch.rect.y - 30.0f).withHeight (28.0f),
         &background,
         {&filter2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto ink = inkIn (*c.printedOn, c.area);
        ASSERT_GE (ink.count, printedInk);
        EXPECT_TRUE (c.area.contains (ink.centre));
        for (const auto* other : c.absentFrom)
            EXPECT_LT (inkIn (*other, c.area).count, printedInk / 3);
    }
}

TEST_F (PanelArtworkTest, OverlaysCoverTheirModuleAndNothingElse)
{
    struct Case
    {
        const char* name;
        CanvasRect module;
        juce::Image composite;
    };
    const Case cases[] = {{"VCO2", OscillatorLayout::panel, vco2()},
                          {"VCO3", OscillatorLayout::panel, vco3()},
                          {"VCF2", FilterLayout::panel, vcf2()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto module = toRect (c.module);
        // Outside the module and its frame's margin the background shows
        // unchanged; inside, what both faces print is where it was.
        int changedOutside = 0;
        for (int y = 0; y < background.getHeight(); y += 3)
            for (int x = 0; x < background.getWidth(); x += 3)
                if (!module.expanded (12.0f).contains ((float)x, (float)y))
                    changedOutside += c.composite.getPixelAt (x, y) != background.getPixelAt (x, y);
        EXPECT_EQ (changedOutside, 0);

        const auto title = juce::Rectangle<float> (module.getX(), module.getY(), 120.0f, 70.0f);
        const auto bgTitle = inkIn (background, title), overTitle = inkIn (c.composite, title);
        EXPECT_NEAR (overTitle.centre.x, bgTitle.centre.x, 1.0f);
        EXPECT_NEAR (overTitle.centre.y, bgTitle.centre.y, 1.0f);
        EXPECT_NEAR ((float)overTitle.count, (float)bgTitle.count, 0.1f * (float)bgTitle.count);
    }
}

TEST_F (PanelArtworkTest, SteppedKnobsPointAtTheirPrintedMarks)
{
    struct Case
    {
        const char* name;
        const char* strip;
        SliderPlace knob;
        std::vector<Mark> marks;
    };
    const auto reachable = [] (const auto& marks)
    {
        std::vector<Mark> kept;
        for (const auto& m : marks)
            if (m.setsValue)
                kept.push_back (m);
        return kept;
    };
    const Case cases[] = {
        {"filter type", "KNOB_chkn_4st_png", FilterLayout::typeKnob, reachable (FilterLayout::typeMarks)},
        {"noise type", "KNOB_chkn_4st_png", NoiseLayout::typeKnob, reachable (NoiseLayout::typeMarks)},
        {"LFO shape", "KNOB_chkn_4st_png", LfoLayout::shapeKnob, reachable (LfoLayout::shapeMarks)},
        {"oscillator range", "KNOB_chkn_range_5st_png", OscillatorLayout::rangeKnob,
         reachable (OscillatorLayout::rangeMarks)},
        {"third oscillator range", "KNOB_chkn_range_6st_png", OscillatorLayout::rangeKnob,
         reachable (Vco3Layout::rangeMarks)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& strip = imageResource (c.strip);
        ASSERT_EQ ((size_t)strip.pictures, c.marks.size());
        const float size = (float)strip.pictureWidth;
        const juce::Point<float> pictureCentre (0.5f * size, 0.5f * size);
        const auto knobCentre = toRect (c.knob.rect).getCentre();
        for (int i = 0; i < strip.pictures; ++i)
        {
            SCOPED_TRACE (c.marks[(size_t)i].label);
            // Along the ray towards the mark, on the pointer's cream nose
            // either side of its index line: light in the picture for that
            // mark, the dark base in the others.
            const auto towards = toRect (c.marks[(size_t)i].rect).getCentre() - knobCentre;
            const float angle = juce::radiansToDegrees (std::atan2 (towards.x, -towards.y));
            const auto onNose = along (pictureCentre, angle, 0.3f * size);
            const auto noseAt = [&] (int k)
            {
                const auto image = picture (strip, k);
                const auto side = along ({}, angle + 90.0f, 5.0f);
                return juce::jmin (brightnessAt (image, onNose.x + side.x, onNose.y + side.y),
                                   brightnessAt (image, onNose.x - side.x, onNose.y - side.y));
            };
            const float lit = noseAt (i);
            EXPECT_GT (lit, 0.6f);
            for (int k = 0; k < strip.pictures; ++k)
            {
                if (k == i)
                    continue;
                EXPECT_LT (noseAt (k), lit - 0.2f) << k;
            }
        }
    }
}
