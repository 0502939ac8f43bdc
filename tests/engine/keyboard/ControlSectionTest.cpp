/*
 * Drives the keyboard's control signals chunk by chunk and compares their sample buffers with
 * values worked out by hand. The fixture prepares 16 voices; a test then sets a controller or
 * sends a note, advances with runChunk and reads the buffers. Asking the section for a signal
 * registers a user for the kinds that count them, and a wheel runs only while it has one, whereas
 * the lookups on kb() leave the count alone. Buffer pointers are fetched once and read again after
 * later chunks.
 */
#include "engine/keyboard/ControlSection.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kChunk = 44;

class ControlSignals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cs.prepare (kRate, kChunk, 16);
        for (int v = 0; v < 16; ++v)
            kb().addVoice (v);
        kb().setKeyRange (12, 127, -1);
        kb().setPlayingMode (KeyboardController::modePoly, 1, 1);
    }

    KeyboardController& kb() { return cs.keyboard(); }

    // The controller's part of one chunk: signals, pressure, end of chunk.
    void runChunk()
    {
        // cs.tick() is not called here, so the tests advance the controller and pressure smoothing
        // directly.
        kb().processControllerSignals();
        kb().processPolyPressure();
        cs.endBlock();
    }

    // Distance left after one chunk of a one-pole glide with time constant ms.
    static double chunkDecay (double ms) { return std::exp (-kChunk / (ms * kRate / 1000.0)); }

    ControlSection cs;
};
} // namespace

TEST_F (ControlSignals, PitchBendJumpUsesTheFastCoefficientUntilHalfway)
{
    struct Case
    {
        float target;
        // From 1.0 the distance shrinks by exp(-44/441), about 0.905, per chunk: 0.550 after six
        // chunks and 0.497 after seven, so the seventh is the last fast one. From 0.3 the distance
        // is below 0.5 at once and no chunk is fast.
        int fastChunks; // chunks started with a distance above 0.5
    };
    for (const Case c : {Case{1.0f, 7}, Case{0.3f, 0}})
    {
        // The expected curve starts from a bend of 0, so each case needs a section prepared anew.
        SetUp();
        auto* bend = cs.getVoiceSignal (12, -1, 0);
        ASSERT_NE (bend, nullptr);
        kb().setPitchBend (c.target, -1);

        double distance = c.target;
        int fast = 0;
        for (int chunk = 0; chunk < 40; ++chunk)
        {
            // The coefficient is chosen once per chunk from the distance at its start.
            const bool isFast = distance > 0.5;
            fast += isFast ? 1 : 0;
            // The fast time constant is 10 ms and the slow one 50 ms, which leaves about 0.980 of
            // the distance per chunk.
            distance *= chunkDecay (isFast ? 10.0 : 50.0);
            runChunk();
            ASSERT_NEAR (bend->samples[kChunk - 1], c.target - distance, 2e-4) << "chunk " << chunk;
        }
        EXPECT_EQ (fast, c.fastChunks);
    }
}

TEST_F (ControlSignals, UnusedWheelKeepsItsValueUntilARouteReturns)
{
    auto* wheel = cs.getVoiceSignal (10, 0, 0);
    kb().setModWheel (0.2f, -1);
    for (int i = 0; i < 600; ++i) // 0.6 s, twenty time constants
        runChunk();
    ASSERT_NEAR (wheel->first(), 0.2f, 1e-4);

    // The last user leaves: the buffer is zeroed after the next chunk and stays so.
    cs.releaseVoiceSignal (10, 0, 0);
    runChunk();
    for (float s : wheel->samples)
        ASSERT_EQ (s, 0.0f);
    kb().setModWheel (0.8f, -1);
    // Had the value moved unseen during these ten chunks, it would stand near 0.37 and the restart
    // from 0.2 below would fail.
    for (int i = 0; i < 10; ++i)
        runChunk();
    for (float s : wheel->samples)
        ASSERT_EQ (s, 0.0f);

    // A new route starts from 0.2 and moves towards 0.8 with the 30 ms coefficient.
    cs.getVoiceSignal (10, 0, 0);
    runChunk();
    const double c30 = 1.0 - std::exp (-1.0 / (30.0 * kRate / 1000.0));
    // The first sample already holds one smoothing step, about 0.2005; after all 44 steps the last
    // one is near 0.2196.
    EXPECT_NEAR (wheel->first(), 0.2 + 0.6 * c30, 1e-5);
    EXPECT_NEAR (wheel->samples[kChunk - 1], 0.8 - 0.6 * chunkDecay (30.0), 1e-4);
}

TEST_F (ControlSignals, BipolarWheelRunsTheWheelToo)
{
    auto* bipolar = cs.getVoiceSignal (11, -1, 0);
    auto* wheel = kb().getControllerSignal (10);
    // Only kind 11 was requested, yet the wheel it is derived from gains a user, because the
    // bipolar signal has nothing to follow unless the wheel runs.
    EXPECT_EQ (wheel->users, 1);
    kb().setModWheel (1.0f, -1);
    for (int i = 0; i < 600; ++i)
        runChunk();
    EXPECT_NEAR (wheel->first(), 1.0f, 1e-4);
    EXPECT_NEAR (bipolar->first(), 1.0f, 2e-4);
    kb().setModWheel (0.25f, -1);
    for (int i = 0; i < 600; ++i)
        runChunk();
    // The bipolar value is twice the wheel minus 1, so 0.25 gives -0.5. The doubling also doubles
    // the error, hence the wider tolerance.
    EXPECT_NEAR (bipolar->first(), -0.5f, 2e-4);

    cs.releaseVoiceSignal (11, -1, 0);
    EXPECT_EQ (wheel->users, 0);
    runChunk();
    EXPECT_EQ (bipolar->first(), 0.0f);
    EXPECT_EQ (wheel->first(), 0.0f);
}

TEST_F (ControlSignals, SignalRequestsFollowTheKindTable)
{
    EXPECT_EQ (cs.getVoiceSignal (16, 0, 0), nullptr);
    EXPECT_EQ (cs.getVoiceSignal (18, 0, 0), nullptr);
    EXPECT_EQ (cs.getVoiceSignal (25, 0, 0), nullptr);
    EXPECT_EQ (cs.getVoiceSignal (12, 1, 0), nullptr) << "there is only one controller";
    EXPECT_EQ (cs.getVoiceSignal (4, 0, 16), nullptr);
    // For the controller index, -1 and 0 name the same one, so both requests return the same
    // buffer.
    EXPECT_EQ (cs.getVoiceSignal (4, 0, 3), cs.getVoiceSignal (4, -1, 3));
    EXPECT_NE (cs.getVoiceSignal (4, 0, 3), cs.getVoiceSignal (4, 0, 4));

    // Only pressure counts users among the per-voice kinds; counts stop at 0.
    EXPECT_EQ (cs.getVoiceSignal (4, 0, 3)->users, 0);
    // The request inside this expectation is itself the one user counted.
    EXPECT_EQ (cs.getVoiceSignal (0, 0, 3)->users, 1);
    cs.releaseVoiceSignal (0, 0, 3);
    // One release more than there were requests: the count must stay at 0, or the next request
    // would not bring it to 1.
    cs.releaseVoiceSignal (0, 0, 3);
    EXPECT_EQ (kb().getVoiceSignal (0, 3)->users, 0);
    cs.releaseVoiceSignal (13, 0, 0);
    EXPECT_EQ (kb().getControllerSignal (13)->users, 0);
}

TEST (ControlSignalKinds, PolarityMatchesTheSignalTable)
{
    // Polarity 2 is bipolar, 1 unipolar and 0 unset. Kinds 16 to 18 appear in none of the lists.
    const int bipolar[] = {5, 6, 7, 8, 11, 12, 20};
    const int unipolar[] = {0, 1, 2, 9, 10, 13, 14, 15, 21, 23, 24};
    const int unset[] = {3, 4, 19, 22};
    for (int k : bipolar)
        EXPECT_EQ (ControlSignalKinds::polarity (k), 2) << k;
    for (int k : unipolar)
        EXPECT_EQ (ControlSignalKinds::polarity (k), 1) << k;
    for (int k : unset)
        EXPECT_EQ (ControlSignalKinds::polarity (k), 0) << k;
}

TEST_F (ControlSignals, VoiceTriggerLastsExactlyOneChunk)
{
    kb().handleNoteEvent ({60, 1, 100, 0});
    // The first note on a freshly prepared poly keyboard lands on voice 1, not 0; the pressure
    // test relies on the same order.
    const int voice = 1;
    auto* trigger = cs.getVoiceSignal (3, 0, voice);
    auto* gate = cs.getVoiceSignal (4, 0, voice);
    auto* anyTrigger = cs.getVoiceSignal (19, 0, 0);
    EXPECT_EQ (trigger->first(), 1.0f);
    EXPECT_EQ (anyTrigger->first(), 1.0f);
    for (float s : gate->samples)
        EXPECT_EQ (s, 1.0f);

    int chunksWithTrigger = 0;
    for (int i = 0; i < 5; ++i)
    {
        // Read before the chunk runs: the note event raised the trigger at once, so the first pass
        // counts it and the four later ones must not.
        chunksWithTrigger += trigger->first() == 1.0f ? 1 : 0;
        runChunk();
    }
    EXPECT_EQ (chunksWithTrigger, 1);
    EXPECT_EQ (anyTrigger->first(), 0.0f);
    EXPECT_EQ (gate->first(), 1.0f);
    EXPECT_EQ (cs.getVoiceSignal (22, 0, 0)->first(), 1.0f) << "a note sounds";

    kb().handleNoteEvent ({60, 0, 0, 0});
    // The note-off takes effect inside the event call, with no chunk in between.
    EXPECT_EQ (gate->first(), 0.0f);
    EXPECT_EQ (cs.getVoiceSignal (22, 0, 0)->first(), 0.0f) << "no note sounds";
}

TEST_F (ControlSignals, SustainPedalSignalFollowsThePedalWhileUsed)
{
    auto* pedal = cs.getVoiceSignal (15, 0, 0);
    cs.setSustain (true, -1);
    runChunk();
    // The first sample is already exactly 1, so the pedal is not smoothed like the wheel.
    EXPECT_EQ (pedal->samples[0], 1.0f);
    EXPECT_EQ (pedal->samples[kChunk - 1], 1.0f);
    cs.setSustain (false, -1);
    runChunk();
    EXPECT_EQ (pedal->samples[kChunk - 1], 0.0f);
}

TEST_F (ControlSignals, PolyPressureReachesOnlyTheVoicesOfItsNote)
{
    kb().handleNoteEvent ({60, 1, 100, 0}); // voice 1
    kb().handleNoteEvent ({64, 1, 100, 0}); // voice 2
    auto* p1 = cs.getVoiceSignal (0, 0, 1);
    auto* p2 = cs.getVoiceSignal (0, 0, 2);
    cs.setPolyPressure (0.5f, 64, -1);
    for (int i = 0; i < 300; ++i)
        runChunk();
    EXPECT_EQ (p1->first(), 0.0f);
    EXPECT_NEAR (p2->samples[kChunk - 1], 0.5f, 1e-4);
    // Nobody has requested kind 9, so the target is checked instead of a smoothed value.
    EXPECT_EQ (kb().getControllerSignal (9)->target, 0.5f) << "also the channel pressure";

    // A note of -1 addresses the voices of both notes, so voice 1 rises from 0 while voice 2 falls
    // from 0.5.
    cs.setPolyPressure (0.25f, -1, -1);
    for (int i = 0; i < 300; ++i)
        runChunk();
    EXPECT_NEAR (p1->first(), 0.25f, 1e-4);
    EXPECT_NEAR (p2->first(), 0.25f, 1e-4);

    // Gate off drops the pressure with it.
    kb().handleNoteEvent ({64, 0, 0, 0});
    EXPECT_EQ (p2->target, 0.0f);
    // The smoothed value is cleared along with the target, so no pressure is left to fade out.
    EXPECT_EQ (p2->value, 0.0f);
}

TEST_F (ControlSignals, KeyboardOutputsSpanFourOctavesEitherSideOfMiddleC)
{
    struct Case
    {
        float pitch;
        float expected;
    };
    // The output is (pitch - 60) / 48, so 72 gives 12 / 48 = 0.25 and 12 gives -1.
    for (const Case c : {Case{60.0f, 0.0f}, Case{108.0f, 1.0f}, Case{12.0f, -1.0f}, Case{72.0f, 0.25f}})
    {
        // The current pitch varies while the target stays at 60, which is why output 1 must read 0
        // in each case.
        kb().startVoicePitch (c.pitch, 60.0f, 3);
        EXPECT_FLOAT_EQ (kb().getVoiceSignal (5, 3)->first(), c.expected) << c.pitch;
        EXPECT_FLOAT_EQ (kb().getControllerSignal (20)->first(), c.expected) << c.pitch;
        // Outputs 1..3 follow the target pitch, not the gliding one.
        EXPECT_FLOAT_EQ (kb().getVoiceSignal (6, 3)->first(), 0.0f) << c.pitch;
    }
}

TEST_F (ControlSignals, ResetSilencesEveryVoiceSignal)
{
    kb().handleNoteEvent ({60, 1, 100, 0});
    // A known non-zero level is written by hand, so the zero found below can only come from the
    // reset. No chunk runs in between.
    kb().getVoiceSignal (2, 1)->setFirst (0.8f);
    cs.resetVoices();
    for (int v = 0; v < 16; ++v)
    {
        EXPECT_EQ (kb().getVoiceSignal (4, v)->first(), 0.0f);
        EXPECT_EQ (kb().getVoiceSignal (3, v)->first(), 0.0f);
        EXPECT_EQ (kb().getVoiceSignal (2, v)->first(), 0.0f);
    }
    EXPECT_EQ (kb().getControllerSignal (19)->first(), 0.0f);
}
