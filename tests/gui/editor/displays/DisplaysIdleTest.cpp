#include "gui/editor/displays/Responscope.h"
#include "gui/editor/displays/StaticADSROscope.h"
#include "gui/editor/displays/StaticNoiseScope.h"
#include "gui/editor/displays/StaticOscope.h"
#include "support/gui/MessagePump.h"
#include "support/gui/RepaintCounter.h"

#include <gtest/gtest.h>

namespace
{
// The displays as the main panel holds them, fed every 30 ms with the same
// values, as its timer feeds them from the parameter mirrors while nothing
// moves.
struct DisplayRow : juce::Component, juce::Timer
{
    explicit DisplayRow (PluginProcessor& p)
        : vcf1 (p, "ol_tvr_vcf1freq_s", "ol_tvr_vcf1res_s", "ol_tvr_vcf1type_s"),
          vcf2 (p, "ol_tvr_vcf2freq_s", "ol_tvr_vcf2res_s", "ol_tvr_vcf2type_s")
    {
        int x = 0;
        for (auto* c : displays())
        {
            addAndMakeVisible (*c);
            c->setBounds (x, 0, 187, 49);
            x += 190;
        }
        setSize (x, 49);
        startTimer (30);
    }

    std::vector<juce::Component*> displays() { return {&vcoScope, &lfoScope, &envelope, &noise, &vcf1, &vcf2}; }

    void timerCallback() override
    {
        lfoScope.setShape (lfoRate, 0.8f * 0.5f, 0.0f, 0.5f);
        lfoScope.setMode (lfoWave);
        vcoScope.setShape (1.0f, 0.8f, 0.4f, 0.5f);
        envelope.setEnvelope (20.0f, 300.0f, 0.6f, 500.0f);
        noise.level = noiseLevel;
    }

    float lfoRate = 2.0f;
    int lfoWave = 1;
    float noiseLevel = 0.0f; // "ol_tvr_noilevel_s" at -90 dB
    StaticOscope vcoScope, lfoScope;
    StaticADSROscope envelope;
    StaticNoiseScope noise;
    Responscope vcf1, vcf2;
};
} // namespace

// With the displays open and nothing changing, their timers ask for no
// painting at all over a second; a change asks again, so the count can fail.
TEST (DisplaysIdle, NothingChangingCostsNoRepaintOverASecond)
{
    PluginProcessor processor;
    DisplayRow row (processor);
    row.setVisible (true);
    std::vector<RepaintCounter*> counters;
    for (auto* c : row.displays())
        counters.push_back (&RepaintCounter::installOn (*c));
    MessagePump::runFor (200); // the first pictures
    for (auto* counter : counters)
        counter->reset();

    MessagePump::runFor (1000);
    const char* names[] = {"oscillator", "LFO", "envelope", "noise", "VCF1 response", "VCF2 response"};
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ (counters[i]->count(), 0) << names[i];

    // Then something moves: each display that shows it repaints.
    row.lfoRate = 3.0f;
    auto* cutOff = processor.getValueTreeState().getParameter ("ol_tvr_vcf2freq_s");
    cutOff->setValueNotifyingHost (cutOff->getValue() * 0.5f);
    MessagePump::runFor (200);
    EXPECT_GT (counters[1]->count(), 0) << "LFO";
    EXPECT_GT (counters[5]->count(), 0) << "VCF2 response";
    EXPECT_EQ (counters[0]->count(), 0) << "oscillator";
    EXPECT_EQ (counters[4]->count(), 0) << "VCF1 response";
}
