#include "dsp/effects/EffectSection.h"
#include "platform/WinRandom.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// A silent block the owner does not hand over moves the plate on as
// processing the same zeros would. Raised afterwards and fed, the plate must
// sound the same to the bit whichever way the silence went.
namespace
{
constexpr double rate = 88200.0;

// Silence until the plate has fallen silent, then `blocks` silent blocks of
// `length` samples passed or processed, then the plate raised and a burst.
std::vector<double> render (int length, int blocks, bool passing)
{
    juce::ScopedNoDenormals noDenormals;
    platform::srand (3);
    EffectSection effect;
    effect.prepare ({rate, 1024, 2});
    juce::AudioBuffer<double> block (2, length);
    // The plate looks a few times a second.
    for (int done = 0; done < static_cast<int> (rate) && !effect.getPlate().passesSilence(); done += length)
    {
        block.clear();
        effect.process (block);
    }
    EXPECT_TRUE (effect.getPlate().passesSilence());

    for (int b = 0; b < blocks; ++b)
        if (passing)
            EXPECT_TRUE (effect.passSilence (2, length));
        else
        {
            block.clear();
            effect.process (block);
        }

    effect.setPlateAmount (80.0f);
    std::vector<double> out;
    for (int start = 0; start < 20000; start += length)
    {
        for (int i = 0; i < length; ++i)
        {
            const double x = start + i < 3000 ? 0.4 * std::sin (0.03 * (start + i)) : 0.0;
            block.setSample (0, i, x);
            block.setSample (1, i, -0.5 * x);
        }
        effect.process (block);
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), block.getReadPointer (c), block.getReadPointer (c) + length);
    }
    out.push_back (static_cast<double> (platform::rand()));
    return out;
}
} // namespace

TEST (OutputEffectPassingSilence, SoundsAsProcessedSilenceAfterwards)
{
    struct Case
    {
        int length, blocks;
    };
    // A block at 2x; one longer than the plate's pieces and not a multiple
    // of them; a few samples; blocks adding up past a modulator's cycle.
    for (const Case c : {Case{1024, 3}, Case{1000, 5}, Case{3, 7}, Case{1024, 50}})
    {
        const auto passed = render (c.length, c.blocks, true);
        const auto processed = render (c.length, c.blocks, false);
        ASSERT_EQ (passed.size(), processed.size());
        double loudest = 0.0;
        for (size_t i = 0; i < passed.size(); ++i)
        {
            ASSERT_EQ (std::memcmp (&passed[i], &processed[i], sizeof (double)), 0)
                << c.length << " x " << c.blocks << ", value " << i << ": " << passed[i] << " vs " << processed[i];
            if (i + 1 < passed.size()) // the last is the random generator's next draw
                loudest = std::max (loudest, std::abs (passed[i]));
        }
        EXPECT_GT (loudest, 0.05); // the burst was heard
    }
}
