#include "MatrixTestSupport.h"
#include "processor/FixedParameterTable.h"
#include "support/SpectrumAnalyser.h"

#include <cmath>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

void setPlain (PluginProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.getValueTreeState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// One saw at A4 through an open filter, no noise, LFO1 swinging slowly.
void setVibratoReadyPatch (PluginProcessor& p)
{
    using P = FixedParameter;
    setPlain (p, specOf (P::vco1ToF1).id, 1.0f);
    setPlain (p, specOf (P::vco1Range).id, 2.0f);
    setPlain (p, specOf (P::noiseLevel).id, -90.0f);
    setPlain (p, specOf (P::vcf1Freq).id, 2000.0f);
    setPlain (p, specOf (P::lfo1Depth).id, 1.0f);
    setPlain (p, specOf (P::lfo1Rate).id, 2.0f);
}

// A held A4 for a second and a half, then how far its pitch moves, in
// semitones between the lowest and the highest 2048-sample window.
double pitchSwingSemitones (PluginProcessor& p)
{
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> left;
    for (int block = 0; block < 130; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8)100), 0);
        buffer.clear();
        p.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    float peak = 0.0f;
    for (const float x : left)
    {
        EXPECT_TRUE (std::isfinite (x));
        peak = std::max (peak, std::abs (x));
    }
    EXPECT_GT (peak, 0.01f) << "the note sounds";
    double low = 1.0e9, high = 0.0;
    for (size_t start = 8192; start + 2048 <= left.size(); start += 1024)
    {
        const std::vector<float> window (left.begin() + (long)start, left.begin() + (long)start + 2048);
        // The strongest line between 50 Hz and 5 kHz, to the nearest bin.
        const SpectrumAnalyser spectrum (window, rate);
        int best = spectrum.binOf (50.0);
        for (int b = best; b <= spectrum.binOf (5000.0); ++b)
            if (spectrum.getMagnitude (b) > spectrum.getMagnitude (best))
                best = b;
        const double hz = best * spectrum.getBinHz();
        low = std::min (low, hz);
        high = std::max (high, hz);
    }
    return 12.0 * std::log2 (high / low);
}
} // namespace

// A routing made in the panel is heard: LFO1 chosen onto VCO1's tune with
// the row's knob at half its amount makes a steady A4 swing in pitch.
TEST_F (MatrixTest, ARouteMadeInThePanelIsHeard)
{
    setVibratoReadyPatch (processor);
    clickRow (targets(), "VCO1 Tune");
    rowOf (targets(), "VCO1 Tune")->knob.setValue (500.0, juce::sendNotificationSync);
    ASSERT_TRUE (processor.routesDirty.load());
    const double routed = pitchSwingSemitones (processor);

    PluginProcessor plain;
    setVibratoReadyPatch (plain);
    setPlain (plain, "tvr_amt_LFO1__VCO1_Tune", 500.0f); // the amount alone, not connected
    const double unrouted = pitchSwingSemitones (plain);

    EXPECT_LT (unrouted, 0.3) << "a held note without the route keeps its pitch";
    EXPECT_GT (routed, 2.0) << "the route swings the pitch";
}
