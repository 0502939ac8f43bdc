/*
 * Checks that a DSPUnit does only the work of the mode it was built for, and what a second prepare
 * keeps or resets. The tests prepare their units before processing, then judge them by the samples
 * they change in place or leave alone, and by the sections they expose.
 */
#include "dsp/DSPUnit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
juce::dsp::ProcessSpec voiceSpec (double rate)
{
    // In the spec's order: the rate, blocks of at most 44 samples, one channel.
    return {rate, 44, 1};
}

// Receives one sample of each waveform. The starting 7 marks a value nobody wrote, so an untouched
// set adds up to exactly 28.
struct Waves
{
    double saw = 7.0, tri = 7.0, sine = 7.0, square = 7.0;
};
} // namespace

TEST (DSPUnit, CallsForAnotherModeAreIgnored)
{
    DSPUnit filterUnit (DSPUnit::filterMode), oscUnit (DSPUnit::oscillatorMode), fxUnit (DSPUnit::effectMode);
    for (auto* unit : {&filterUnit, &oscUnit, &fxUnit})
        unit->prepare (voiceSpec (44100.0));

    Waves w;
    filterUnit.processOscillator (440.0f, w.saw, w.tri, w.sine, w.square);
    fxUnit.processOscillator (440.0f, w.saw, w.tri, w.sine, w.square);
    EXPECT_EQ (w.saw + w.tri + w.sine + w.square, 28.0);
    EXPECT_FALSE (filterUnit.takeCycleWrapped());
    EXPECT_EQ (filterUnit.getSquareWidth(), 0.0f);

    double sample = 0.5;
    oscUnit.processFilter (sample);
    fxUnit.processFilter (sample);
    EXPECT_EQ (sample, 0.5);

    juce::AudioBuffer<double> block (2, 64);
    block.clear();
    // One sample on one channel: a change of level shows in the first check below, a leak between
    // channels in the second.
    block.setSample (0, 0, 0.25);
    oscUnit.processEffect (block);
    filterUnit.processEffect (block);
    EXPECT_EQ (block.getSample (0, 0), 0.25);
    EXPECT_EQ (block.getSample (1, 0), 0.0);

    // Only the section of the mode exists.
    EXPECT_NE (oscUnit.getOscillatorSection(), nullptr);
    EXPECT_EQ (oscUnit.getFilterSection(), nullptr);
    EXPECT_EQ (filterUnit.getEffectSection(), nullptr);
    EXPECT_NE (fxUnit.getEffectSection(), nullptr);
}

TEST (DSPUnit, EachModeDoesItsJob)
{
    DSPUnit osc (DSPUnit::oscillatorMode);
    osc.prepare (voiceSpec (44100.0));
    int wraps = 0;
    double peak = 0.0;
    // At 441 Hz a cycle lasts 100 samples, so one second holds 441 wraps. Asking after each sample
    // counts them as they come, and the tolerance of 2 allows for the start and for rounding.
    for (int n = 0; n < 44100; ++n)
    {
        Waves w;
        osc.processOscillator (441.0f, w.saw, w.tri, w.sine, w.square);
        peak = std::max (peak, std::abs (w.saw));
        wraps += osc.takeCycleWrapped() ? 1 : 0;
    }
    EXPECT_NEAR (wraps, 441, 2);
    EXPECT_GT (peak, 0.5);

    // A low-pass at 200 Hz takes most of a 10 kHz tone away.
    DSPUnit filter (DSPUnit::filterMode);
    filter.prepare (voiceSpec (44100.0));
    filter.setFilterMode (0);
    filter.setCutoff (200.0f);
    filter.setResonance (0.0f);
    filter.resetFilter();
    double in = 0.0, out = 0.0;
    for (int n = 0; n < 44100; ++n)
    {
        double x = 0.1 * std::sin (2.0 * M_PI * 10000.0 * n / 44100.0);
        in += x * x;
        // The filter overwrites x, so the input's energy has to be summed before this call and the
        // output's after it.
        filter.processFilter (x);
        // The first tenth of a second is left out, so the filter's settling doesn't count as
        // output.
        if (n > 4410)
            out += x * x;
    }
    // A thousandth of the energy is a drop of 30 dB.
    EXPECT_LT (out, in * 1e-3);

    // The output effect changes the block (saturation runs whatever the plate says).
    DSPUnit fx (DSPUnit::effectMode);
    fx.prepare ({44100.0, 512, 2});
    juce::AudioBuffer<double> block (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 512; ++n)
            block.setSample (ch, n, 0.5);
    fx.processEffect (block);
    EXPECT_NE (block.getSample (0, 511), 0.5);
}

TEST (DSPUnit, FilterRateIsTruncatedEffectRateIsExact)
{
    DSPUnit filter (DSPUnit::filterMode), fx (DSPUnit::effectMode);
    filter.prepare (voiceSpec (44100.7));
    fx.prepare ({44100.7, 512, 2});
    // 44100.7 must arrive as 44100, where rounding would give 44101. The effect's host keeps the
    // fraction.
    EXPECT_EQ (filter.getFilterSection()->getHost().getSampleRate(), 44100.0);
    EXPECT_EQ (filter.getFilterSection()->getHost().getRateDivisor(), 1u);
    EXPECT_EQ (fx.getEffectSection()->getHost().getSampleRate(), 44100.7);
}

TEST (DSPUnit, PreparingAgainRestartsOscillatorsButNotFilters)
{
    DSPUnit osc (DSPUnit::oscillatorMode);
    osc.prepare (voiceSpec (48000.0));
    Waves first, again;
    osc.processOscillator (300.0f, first.saw, first.tri, first.sine, first.square);
    for (int n = 0; n < 1000; ++n)
    {
        Waves w;
        osc.processOscillator (300.0f, w.saw, w.tri, w.sine, w.square);
    }
    // At 300 Hz a cycle lasts 160 samples, so after 1001 samples the oscillator is 41 samples into
    // its seventh cycle. Only a restart brings back the first saw value.
    osc.prepare (voiceSpec (48000.0));
    osc.processOscillator (300.0f, again.saw, again.tri, again.sine, again.square);
    EXPECT_EQ (again.saw, first.saw); // the phase starts over

    // A filter prepared again at its rate carries on as if nothing happened.
    DSPUnit a (DSPUnit::filterMode), b (DSPUnit::filterMode);
    for (auto* f : {&a, &b})
    {
        f->prepare (voiceSpec (48000.0));
        f->setCutoff (800.0f);
        f->setResonance (0.5f);
    }
    for (int n = 0; n < 2000; ++n)
    {
        // Only b is prepared again, halfway through and without setting its cutoff or resonance
        // anew. Exact equality with a from here on needs both the settings and the filter's memory
        // to survive.
        if (n == 1000)
            b.prepare (voiceSpec (48000.0));
        double x = std::sin (n * 0.05), y = x;
        a.processFilter (x);
        b.processFilter (y);
        // Stops at the first sample that differs and prints its index; 1000 or just after points
        // to the second prepare.
        ASSERT_EQ (x, y) << n;
    }
}
