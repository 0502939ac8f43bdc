#include "engine/keyboard/ControlSection.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kTrigger = 3;
constexpr int kGate = 4;
constexpr int kArpLevel = 23;

// A prepared poly keyboard, as the engine sets it up, with an arpeggiator
// that steps 12 times a second unless a test says otherwise.
class Arp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cs.prepare (44100.0, 44, 16);
        for (int v = 0; v < 16; ++v)
            kb().addVoice (v);
        kb().setKeyRange (12, 127, -1);
        kb().setPlayingMode (KeyboardController::modePoly, 1, 1);
    }

    KeyboardController& kb() { return cs.keyboard(); }
    void on (int note, int velocity = 100) { kb().handleNoteEvent ({note, 1, velocity, 0}); }
    void off (int note) { kb().handleNoteEvent ({note, 0, 0, 0}); }
    void arp (bool enabled, ArpMode mode = ArpMode::up, int range = 0, double rate = 12.0, bool sync = false,
              double syncValue = 0.0)
    {
        kb().setArpeggiator (enabled, mode, range, rate, sync, syncValue);
    }

    // One engine chunk; returns the notes whose voices were triggered in it.
    std::vector<int> chunk()
    {
        cs.tick();
        std::vector<int> started;
        for (int v = 0; v < 16; ++v)
            if (kb().getVoiceSignal (kTrigger, v)->first() == 1.0f)
                started.push_back (kb().getVoiceNote (v));
        cs.endBlock();
        return started;
    }

    std::vector<int> play (size_t count)
    {
        std::vector<int> notes;
        for (int i = 0; i < 1000000 && notes.size() < count; ++i)
            for (int n : chunk())
                notes.push_back (n);
        return notes;
    }

    std::vector<int> sounding()
    {
        std::vector<int> notes;
        for (int v = 0; v < 16; ++v)
            if (kb().getVoiceSignal (kGate, v)->first() == 1.0f)
                notes.push_back (kb().getVoiceNote (v));
        return notes;
    }

    ControlSection cs;
};
} // namespace

//==============================================================================
// Note orders

TEST_F (Arp, NoteOrdersForEachModeAndRange)
{
    struct Case
    {
        ArpMode mode;
        int range;
        std::vector<int> keys;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {ArpMode::up, 0, {60}, {60, 60, 60}},
        {ArpMode::up, 1, {60}, {60, 72, 60, 72}},
        {ArpMode::up, 0, {60, 64, 67}, {60, 64, 67, 60, 64, 67}},
        {ArpMode::up, 1, {60, 64, 67}, {60, 64, 67, 72, 76, 79, 60}},
        {ArpMode::up, 3, {60, 64, 67}, {60, 64, 67, 72, 76, 79, 84, 88, 91, 96, 100, 103, 60}},
        {ArpMode::down, 0, {60, 64, 67}, {67, 64, 60, 67, 64}},
        {ArpMode::down, 1, {60, 64, 67}, {67, 64, 60, 79, 76, 72, 67}},
        {ArpMode::down, 2, {60, 64, 67}, {67, 64, 60, 91, 88, 84, 79, 76, 72, 67}},
        {ArpMode::upDown, 0, {60, 64, 67}, {60, 64, 67, 64, 60, 64, 67, 64}},
        // The bottom key of a turn already belongs to the next octave.
        {ArpMode::upDown, 1, {60, 64, 67}, {60, 64, 67, 64, 72, 76, 79, 76, 60, 64}},
        {ArpMode::upDown, 1, {60, 64}, {60, 64, 72, 76, 60, 64}},
        {ArpMode::upDown, 1, {60}, {60, 72, 60}},
    };
    for (const auto& c : cases)
    {
        SetUp();
        arp (true, c.mode, c.range);
        chunk();
        for (int k : c.keys)
            on (k);
        EXPECT_EQ (play (c.expected.size()), c.expected)
            << "mode " << static_cast<int> (c.mode) << " range " << c.range << " keys " << c.keys.size();
    }
}

// Four octaves over high keys would reach note 163: octaves above 127 are
// skipped, so every step still plays a note that exists.
TEST_F (Arp, OctavesAboveTheTopNoteAreSkipped)
{
    struct Case
    {
        ArpMode mode;
        std::vector<int> keys;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {ArpMode::up, {100, 120}, {100, 120, 112, 124, 100, 120, 112, 124}},
        {ArpMode::up, {127}, {127, 127, 127}},
        {ArpMode::down, {100, 120}, {120, 100, 124, 112, 120, 100}},
        {ArpMode::upDown, {120}, {120, 120, 120}},
    };
    for (const auto& c : cases)
    {
        SetUp();
        arp (true, c.mode, 3);
        chunk();
        for (int k : c.keys)
            on (k);
        EXPECT_EQ (play (c.expected.size()), c.expected) << "mode " << static_cast<int> (c.mode);
    }
}

TEST_F (Arp, ModeValuesOfTheEngineMapToOrders)
{
    EXPECT_EQ (Arpeggiator::modeFromInt (0), ArpMode::up);
    EXPECT_EQ (Arpeggiator::modeFromInt (1), ArpMode::down);
    EXPECT_EQ (Arpeggiator::modeFromInt (2), ArpMode::upDown);
    EXPECT_EQ (Arpeggiator::modeFromInt (3), ArpMode::up);
}

TEST_F (Arp, AddedKeyContinuesFromTheKeyItWasOn)
{
    arp (true);
    chunk();
    on (60);
    on (67);
    EXPECT_EQ (play (2), std::vector<int> ({60, 67}));
    on (62); // below the key it was on: the sequence wraps from 67
    EXPECT_EQ (play (3), std::vector<int> ({60, 62, 67}));
}

TEST_F (Arp, ReleasedKeyContinuesWithTheNextOne)
{
    arp (true);
    chunk();
    for (int k : {60, 64, 67})
        on (k);
    EXPECT_EQ (play (2), std::vector<int> ({60, 64}));
    off (64);
    EXPECT_EQ (play (3), std::vector<int> ({67, 60, 67}));
}

TEST_F (Arp, FirstKeyPlaysInTheChunkAfterThePress)
{
    arp (true);
    for (int i = 0; i < 37; ++i)
        EXPECT_TRUE (chunk().empty());
    on (64);
    EXPECT_EQ (chunk(), std::vector<int> ({64}));
    EXPECT_TRUE (kb().isArpRunning());
}

TEST_F (Arp, LastKeyUpEndsTheNoteAndRearmsTheClock)
{
    arp (true);
    chunk();
    on (60);
    EXPECT_EQ (chunk(), std::vector<int> ({60}));
    for (int i = 0; i < 20; ++i)
        chunk();
    off (60);
    chunk();
    EXPECT_TRUE (sounding().empty());
    on (62);
    EXPECT_EQ (chunk(), std::vector<int> ({62}));
}

//==============================================================================
// Clock

TEST_F (Arp, SyncedClockFollowsTempoAndDivision)
{
    struct Case
    {
        double bpm;
        double syncValue; // > 0 steps per beat, < 0 minus beats per step
        double stepMs;
    };
    for (const Case c : {Case{120.0, 1.0, 500.0}, Case{120.0, 2.0, 250.0}, Case{90.0, -2.0, 60000.0 * 2.0 / 90.0},
                         Case{140.0, 1.5, 60000.0 / (140.0 * 1.5)}, Case{300.0, 24.0, 60000.0 / (300.0 * 24.0)},
                         Case{60.0, -6.0, 6000.0}})
    {
        SetUp();
        kb().setTempo (c.bpm);
        // The free rate is ignored while synced.
        arp (true, ArpMode::up, 0, 3.0, true, c.syncValue);
        EXPECT_NEAR (kb().getArpeggiator().getStepLengthMs(), c.stepMs, 1e-6 * c.stepMs) << c.bpm << " BPM";
        chunk();
        on (60);

        // Twenty seconds of chunks: the steps land on the grid, one chunk at most late.
        const double chunkMs = 44.0 / 44.1;
        const int chunks = static_cast<int> (20000.0 / chunkMs);
        int steps = 0;
        for (int i = 0; i < chunks; ++i)
            steps += static_cast<int> (chunk().size());
        const double expected = std::floor ((chunks - 1) * chunkMs / c.stepMs) + 1.0;
        EXPECT_NEAR (steps, expected, 1.0) << c.bpm << " BPM, division " << c.syncValue;
    }
}

TEST_F (Arp, SyncedClockTakesTheNextKeyPressAsItsDownbeat)
{
    for (bool sync : {false, true})
    {
        SetUp();
        kb().setTempo (120.0);
        arp (true, ArpMode::up, 0, 2.0, sync, 1.0); // 500 ms per step either way
        chunk();
        on (60);
        EXPECT_EQ (chunk(), std::vector<int> ({60}));
        for (int i = 0; i < 100; ++i) // 100 of the step's 501 chunks
            chunk();
        arp (true, ArpMode::up, 0, 2.0, sync, 1.0); // settings re-sent, e.g. on a tempo change
        on (64);
        EXPECT_EQ (chunk().empty(), !sync) << "sync " << sync;
    }
}

TEST_F (Arp, FreeClockStepsAtItsRateAndNotesLastMostOfTheStep)
{
    arp (true, ArpMode::up, 0, 5.0); // 200 ms per step
    EXPECT_DOUBLE_EQ (kb().getArpeggiator().getStepLengthMs(), 200.0);
    chunk();
    on (60);
    EXPECT_EQ (chunk().size(), 1u);

    // The note ends 0.97 of a step later, before the next one starts.
    const int noteChunks = static_cast<int> (0.97 * 200.0 * 44.1 / 44.0);
    EXPECT_EQ (kb().getArpeggiator().getNoteLengthChunks(), noteChunks);
    int chunksSounding = 1;
    while (!sounding().empty() && chunksSounding < 1000)
    {
        EXPECT_TRUE (chunk().empty());
        ++chunksSounding;
    }
    const double stepChunks = 200.0 * 44.1 / 44.0;
    EXPECT_GE (chunksSounding, noteChunks);
    EXPECT_LT (chunksSounding, stepChunks);
}

TEST_F (Arp, SampleRateChangeRecomputesTheNoteLength)
{
    arp (true, ArpMode::up, 0, 4.0);
    cs.setSampleRate (96000.0);
    EXPECT_EQ (kb().getArpeggiator().getNoteLengthChunks(), static_cast<int> (0.97 * 250.0 * 96.0 / 44.0));
    EXPECT_DOUBLE_EQ (kb().getArpeggiator().getChunkLengthMs(), 44.0 / 96.0);
}

//==============================================================================
// Step pattern

TEST_F (Arp, StepLevelsCycleToTheLastStepAndEveryStepPlays)
{
    // Steps 1..3 in use: full, half, silent; steps 4 and 5 are never reached.
    kb().setArpSteps (2, 2, 1, 0, 2, 2);
    auto* level = cs.getVoiceSignal (kArpLevel, -1, 0); // one route reads the ARP source
    ASSERT_NE (level, nullptr);
    arp (true);
    chunk();
    on (60);

    const std::vector<float> expectedLevel = {1.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f};
    const std::vector<int> expectedStep = {0, 1, 2, 0, 1, 2, 0};
    for (size_t i = 0; i < expectedLevel.size(); ++i)
    {
        std::vector<int> started;
        while (started.empty())
            started = chunk();
        EXPECT_EQ (started, std::vector<int> ({60})) << "step " << i;
        EXPECT_EQ (level->first(), expectedLevel[i]) << "step " << i;
        EXPECT_EQ (level->samples[43], expectedLevel[i]) << "step " << i;
        EXPECT_EQ (kb().getArpStep(), expectedStep[i]) << "step " << i;
        // The level holds until the next step.
        chunk();
        EXPECT_EQ (level->first(), expectedLevel[i]);
    }
}

TEST_F (Arp, ShorterLastStepRestartsThePattern)
{
    kb().setArpSteps (4, 0, 1, 2, 1, 2);
    arp (true);
    chunk();
    on (60);
    play (4);
    EXPECT_EQ (kb().getArpStep(), 3);
    EXPECT_EQ (kb().getArpeggiator().getStepIndex(), 4);
    kb().setArpSteps (1, 0, 1, 2, 1, 2); // last step 2: index 4 lies beyond it
    EXPECT_EQ (kb().getArpeggiator().getStepIndex(), 0);
    play (3);
    EXPECT_EQ (kb().getArpStep(), 0);
}

TEST_F (Arp, LevelSignalIsClearedWhenStoppedOrUnused)
{
    kb().setArpSteps (0, 2, 2, 2, 2, 2);
    auto* level = cs.getVoiceSignal (kArpLevel, -1, 0);
    arp (true);
    chunk();
    on (60);
    play (1);
    EXPECT_EQ (level->first(), 1.0f);
    cs.releaseVoiceSignal (kArpLevel, -1, 0);
    chunk();
    EXPECT_EQ (level->first(), 0.0f);

    cs.getVoiceSignal (kArpLevel, -1, 0); // a route made again picks the held level up
    chunk();
    EXPECT_EQ (level->first(), 1.0f);
    arp (false);
    chunk();
    EXPECT_EQ (level->first(), 0.0f);
    EXPECT_EQ (kb().getArpStep(), 0);
}

//==============================================================================
// Switching on and off

TEST_F (Arp, SwitchingOnLetsGoOfKeysHeldBefore)
{
    on (60);
    on (64);
    chunk();
    EXPECT_EQ (sounding().size(), 2u);
    arp (true);
    EXPECT_TRUE (sounding().empty());
    EXPECT_EQ (kb().getHeldCount(), 0);
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE (chunk().empty());
}

TEST_F (Arp, SwitchingOffSoundsTheHeldKeysAtOnce)
{
    arp (true, ArpMode::up, 1);
    chunk();
    on (60);
    on (67);
    play (3);
    arp (false);
    const auto started = chunk();
    EXPECT_EQ (started, std::vector<int> ({60, 67}));
    EXPECT_EQ (sounding(), std::vector<int> ({60, 67}));
    EXPECT_FALSE (kb().isArpRunning());
    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE (chunk().empty()) << "the arpeggiator went on after being switched off";
    off (60);
    off (67);
    EXPECT_TRUE (sounding().empty());
}

// Key Hold latches released keys through the sustain list. Switching the
// arpeggiator off must not start those as notes: nothing would release them.
TEST_F (Arp, SwitchingOffNeverStartsKeysOnlyLatchedByKeyHold)
{
    arp (true);
    kb().setSustain (true, -1); // Key Hold on
    chunk();
    on (60);
    on (64);
    on (67);
    off (64);
    off (67); // latched
    EXPECT_EQ (play (3), std::vector<int> ({60, 64, 67}));

    arp (false); // also lets go of Key Hold
    chunk();
    EXPECT_EQ (sounding(), std::vector<int> ({60}));
    off (60);
    chunk();
    EXPECT_TRUE (sounding().empty());
    EXPECT_EQ (kb().getSoundingCount(), 0);
}

// A key still sustained by the pedal when the arpeggiator stops sounds, and
// the pedal releases it like any other.
TEST_F (Arp, SwitchingOffKeepsPedalSustainedKeysUntilThePedalLifts)
{
    arp (true);
    chunk();
    on (60);
    on (64);
    play (2);
    arp (false);
    kb().setSustain (true, -1); // the pedal goes down before the next chunk
    off (64);                   // sustained, not let go
    chunk();
    EXPECT_EQ (sounding(), std::vector<int> ({60, 64}));
    kb().setSustain (false, -1);
    EXPECT_EQ (sounding(), std::vector<int> ({60}));
    off (60);
    EXPECT_TRUE (sounding().empty());
}

TEST_F (Arp, NotAllowedKeepsTheArpeggiatorStopped)
{
    kb().setPlayingMode (KeyboardController::modePoly, 1, 0);
    arp (true);
    chunk();
    on (60);
    EXPECT_EQ (chunk(), std::vector<int> ({60})); // an ordinary note
    EXPECT_FALSE (kb().isArpRunning());
}

TEST (ArpStep, PublishedAsALockFreeAtomic)
{
    EXPECT_TRUE (std::atomic<int>::is_always_lock_free);
    ControlSection cs;
    cs.prepare (44100.0, 44, 16);
    EXPECT_EQ (cs.keyboard().getArpStep(), 0);
}

// The tick runs on the audio thread: arpeggio steps, key changes, glides and
// the step pattern must not allocate.
TEST_F (Arp, TickNeverAllocates)
{
    kb().setGlide (50.0f, GlideMode::always);
    kb().setGlideCurve (GlideCurve::time);
    kb().setArpSteps (2, 2, 1, 0, 0, 0);
    cs.getVoiceSignal (kArpLevel, -1, 0);
    cs.getVoiceSignal (12, -1, 0);
    arp (true, ArpMode::upDown, 3, 40.0);

    AllocationCounter counter;
    int played = 0;
    for (int i = 0; i < 4000; ++i)
    {
        if (i % 300 == 0)
            on (40 + (i / 300) % 50);
        if (i % 700 == 0)
            off (40 + (i / 700) % 50);
        if (i == 3000)
            arp (false);
        // Count without the helper's vector: only the engine side is measured.
        cs.tick();
        for (int v = 0; v < 16; ++v)
            played += kb().getVoiceSignal (kTrigger, v)->first() == 1.0f ? 1 : 0;
        cs.endBlock();
    }
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_GT (played, 100);
}
