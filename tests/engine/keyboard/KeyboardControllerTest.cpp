#include "engine/keyboard/ControlSection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kGate = 4;
constexpr int kTrigger = 3;

// A prepared control section as the engine sets it up: voices 0..15, keys
// 12..127 on every channel, then the playing mode Synth would choose.
class Keyboard : public ::testing::Test
{
protected:
    void SetUp() override { setUpWith (KeyboardController::modePoly, 1); }

    void setUpWith (int mode, int voicesPerNote)
    {
        cs.prepare (44100.0, 44, 16);
        for (int v = 0; v < 16; ++v)
            kb().addVoice (v);
        kb().setKeyRange (12, 127, -1);
        kb().setPlayingMode (mode, voicesPerNote, 1);
    }

    KeyboardController& kb() { return cs.keyboard(); }
    void on (int note, int velocity = 100) { kb().handleNoteEvent ({note, 1, velocity, 0}); }
    void off (int note) { kb().handleNoteEvent ({note, 0, 0, 0}); }
    void releaseAll() { kb().handleNoteEvent ({-1, 0, 0, -1}); }
    void endChunk() { cs.endBlock(); }
    float gate (int voice) { return kb().getVoiceSignal (kGate, voice)->first(); }
    float trigger (int voice) { return kb().getVoiceSignal (kTrigger, voice)->first(); }

    // Voices currently sounding the note, in voice order.
    std::vector<int> voicesOf (int note)
    {
        std::vector<int> result;
        for (int v = 0; v < 16; ++v)
            if (kb().getVoiceNote (v) == note && gate (v) == 1.0f)
                result.push_back (v);
        return result;
    }

    int gatedVoices()
    {
        int n = 0;
        for (int v = 0; v < 16; ++v)
            n += gate (v) == 1.0f ? 1 : 0;
        return n;
    }

    ControlSection cs;
};

// Unison detune in cents of one voice: consecutive voices form groups of
// voicesPerNote, spread from -20 p to +20 p cents, scaled per group in poly.
double detuneCents (int voice, int voicesPerNote, double amount, bool poly)
{
    static constexpr double groupFactor[] = {1.0, 0.92, 0.84, 0.96, 0.88, 0.76, 0.94, 0.82};
    const int group = voice / voicesPerNote;
    const int i = voice % voicesPerNote;
    const double p = std::pow (amount, 1.4);
    const double f = poly ? groupFactor[group % 8] : 1.0;
    return ((2.0 * i / (voicesPerNote - 1)) - 1.0) * 20.0 * p * f;
}
} // namespace

//==============================================================================
// Key range

TEST_F (Keyboard, NotesBelowTwelveAreIgnored)
{
    struct Case
    {
        int note;
        bool sounds;
    };
    for (const Case c : {Case{0, false}, Case{11, false}, Case{12, true}, Case{127, true}})
    {
        SetUp();
        on (c.note);
        EXPECT_EQ (kb().isKeyHeld (c.note), c.sounds) << "note " << c.note;
        EXPECT_EQ (gatedVoices(), c.sounds ? 1 : 0) << "note " << c.note;
        EXPECT_EQ (kb().getControllerSignal (19)->first(), c.sounds ? 1.0f : 0.0f) << "note " << c.note;
    }
}

//==============================================================================
// Poly allocation

TEST_F (Keyboard, VoiceOneIsTheFirstPolyVoice)
{
    on (60);
    EXPECT_EQ (voicesOf (60), std::vector<int> ({1}));
    EXPECT_EQ (kb().getSoundingCount(), 1);
    EXPECT_EQ (trigger (1), 1.0f);
    EXPECT_EQ (gate (0), 0.0f);
}

TEST_F (Keyboard, ReleasedNotesRoundRobinThroughASlidingWindow)
{
    // Sixteen voices make a window of 13; each lap the window moves on by one
    // voice and wraps after starting at voice 3.
    std::vector<int> expected;
    for (int v = 1; v <= 12; ++v)
        expected.push_back (v);
    for (int start : {1, 2, 3})
        for (int v = start; v < start + 13; ++v)
            expected.push_back (v);
    for (int v = 0; v <= 12; ++v)
        expected.push_back (v);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const int note = 40 + static_cast<int> (i % 50);
        on (note);
        ASSERT_EQ (voicesOf (note), std::vector<int> ({expected[i]})) << "note number " << i;
        endChunk();
        off (note);
        endChunk();
    }
}

TEST_F (Keyboard, HeldNotesFillEverySixteenVoices)
{
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15};
    for (int i = 0; i < 16; ++i)
    {
        on (50 + i);
        EXPECT_EQ (voicesOf (50 + i), std::vector<int> ({expected[static_cast<size_t> (i)]})) << "key " << i;
        endChunk();
    }
    EXPECT_EQ (gatedVoices(), 16);
    EXPECT_EQ (kb().getSoundingCount(), 16);
    EXPECT_EQ (kb().getHeldCount(), 16);
}

TEST_F (Keyboard, SeventeenthKeyStealsFromTheEarliestPressedKey)
{
    struct Case
    {
        const char* name;
        int firstNote;
        int step;
    };
    // The earliest pressed key loses its voice, whether it is the lowest or the highest.
    for (const Case c : {Case{"ascending", 40, 1}, Case{"descending", 80, -1}})
    {
        SetUp();
        for (int i = 0; i < 16; ++i)
        {
            on (c.firstNote + i * c.step);
            endChunk();
        }
        const int first = c.firstNote;
        const int firstVoice = voicesOf (first).at (0);
        const int seventeenth = c.firstNote + 16 * c.step;

        on (seventeenth);
        EXPECT_EQ (voicesOf (seventeenth), std::vector<int> ({firstVoice})) << c.name;
        EXPECT_EQ (trigger (firstVoice), 1.0f) << c.name;
        EXPECT_TRUE (voicesOf (first).empty()) << c.name;
        EXPECT_TRUE (kb().isKeyHeld (first)) << c.name;
        EXPECT_EQ (kb().getSoundingCount(), 16) << c.name;
        endChunk();

        // Letting go of the new key hands its voice back, without a new attack.
        off (seventeenth);
        EXPECT_EQ (voicesOf (first), std::vector<int> ({firstVoice})) << c.name;
        EXPECT_EQ (trigger (firstVoice), 0.0f) << c.name;
        EXPECT_EQ (gate (firstVoice), 1.0f) << c.name;
        EXPECT_EQ (kb().getSoundingCount(), 16) << c.name;
    }
}

TEST_F (Keyboard, ReleasedVoiceGoesToTheLowestKeyWithoutAVoice)
{
    for (int i = 0; i < 16; ++i)
    {
        on (60 + i);
        endChunk();
    }
    on (90); // steals 60's voice
    endChunk();
    on (91); // steals 61's voice
    endChunk();
    const int voice = voicesOf (91).at (0);
    off (91);
    EXPECT_EQ (voicesOf (60), std::vector<int> ({voice}));
    EXPECT_TRUE (voicesOf (61).empty());
}

//==============================================================================
// Unison

TEST_F (Keyboard, PolyUnisonTakesTwoVoicesDetunedApart)
{
    setUpWith (KeyboardController::modePoly, 2);
    for (int k = 0; k < 8; ++k)
    {
        const int note = 60 + k;
        on (note);
        const auto pair = voicesOf (note);
        ASSERT_EQ (pair.size(), 2u) << "key " << k;
        EXPECT_EQ (kb().getSoundingCount(), k + 1) << "a unison note counts once";
        // The pair must straddle the detune spread, or the unison would sound as one voice.
        const double a = detuneCents (pair[0], 2, 1.0, true);
        const double b = detuneCents (pair[1], 2, 1.0, true);
        EXPECT_LT (a * b, 0.0) << "voices " << pair[0] << " and " << pair[1];
        endChunk();
    }
    EXPECT_EQ (gatedVoices(), 16);

    // A ninth unison key steals both voices of the first.
    const auto firstPair = voicesOf (60);
    on (80);
    EXPECT_EQ (voicesOf (80), firstPair);
    EXPECT_EQ (kb().getSoundingCount(), 8);
}

TEST_F (Keyboard, MonoUnisonPlaysTheFirstDetuneGroup)
{
    setUpWith (KeyboardController::modeMono, 2);
    EXPECT_TRUE (kb().isVoiceMonophonic (0));
    EXPECT_TRUE (kb().isVoiceMonophonic (1));
    EXPECT_FALSE (kb().isVoiceMonophonic (2));

    on (60);
    EXPECT_EQ (voicesOf (60), std::vector<int> ({0, 1}));
    EXPECT_DOUBLE_EQ (detuneCents (0, 2, 1.0, false), -20.0);
    EXPECT_DOUBLE_EQ (detuneCents (1, 2, 1.0, false), 20.0);
    endChunk();
    on (64);
    EXPECT_EQ (voicesOf (64), std::vector<int> ({0, 1}));
    EXPECT_EQ (kb().getSoundingCount(), 1);

    // Fewer voices per note lets go of the voices no longer used.
    kb().setPlayingMode (KeyboardController::modeMono, 1, 1);
    EXPECT_EQ (voicesOf (64), std::vector<int> ({0}));
    EXPECT_FALSE (kb().isVoiceMonophonic (1));
}

//==============================================================================
// Mono

TEST_F (Keyboard, MonoRetriggersOnlyWithoutLegato)
{
    for (bool legato : {false, true})
    {
        setUpWith (KeyboardController::modeMono, 1);
        kb().setLegato (legato);
        on (72);
        EXPECT_EQ (trigger (0), 1.0f);
        // Legato starts a first note at its pitch; otherwise the glide moves it there.
        EXPECT_EQ (kb().getVoicePitch (0), legato ? 72.0f : 60.0f);
        endChunk();

        on (67);
        EXPECT_EQ (kb().getVoiceNote (0), 67);
        EXPECT_EQ (gate (0), 1.0f);
        EXPECT_EQ (trigger (0), legato ? 0.0f : 1.0f) << "legato " << legato;
        endChunk();

        // Back to the first key, never with a new attack.
        off (67);
        EXPECT_EQ (kb().getVoiceNote (0), 72);
        EXPECT_EQ (gate (0), 1.0f);
        EXPECT_EQ (trigger (0), 0.0f);
        endChunk();

        off (72);
        EXPECT_EQ (gate (0), 0.0f);
        EXPECT_EQ (kb().getVoiceNote (0), -72);
        EXPECT_EQ (kb().getSoundingCount(), 0);
    }
}

TEST_F (Keyboard, MonoReturnsToTheEarliestPressedKey)
{
    setUpWith (KeyboardController::modeMono, 1);
    for (int note : {64, 60, 67, 72})
    {
        on (note);
        endChunk();
    }
    off (72);
    EXPECT_EQ (kb().getVoiceNote (0), 64);
    off (64);
    EXPECT_EQ (kb().getVoiceNote (0), 60);
    EXPECT_EQ (gate (0), 1.0f);
}

TEST_F (Keyboard, PolyHandsAFreedVoiceToTheLowestKeyWithoutOne)
{
    // 64 and 60 lose their voices to 72 and 50; releasing 72 gives its voice
    // to 60, the lower of the two, not to 64, the earlier pressed.
    for (int note : {64, 60, 67})
    {
        on (note);
        endChunk();
    }
    for (int i = 0; i < 13; ++i)
    {
        on (90 + i);
        endChunk();
    }
    on (72);
    endChunk();
    on (50);
    endChunk();
    ASSERT_TRUE (voicesOf (64).empty());
    ASSERT_TRUE (voicesOf (60).empty());
    const int voice = voicesOf (72).at (0);
    off (72);
    EXPECT_EQ (voicesOf (60), std::vector<int> ({voice}));
    EXPECT_TRUE (voicesOf (64).empty());
}

TEST (KeyboardModes, EngineModesMapToControllerModes)
{
    const int expected[] = {4, 5, 6, 1, 2, 3};
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ (KeyboardController::controllerModeForEngineMode (m), expected[m]);
}

TEST_F (Keyboard, MonoLowAndHighModesAssignNoVoice)
{
    // Only poly and mono-last allocate; Synth never selects the other two.
    for (int mode : {KeyboardController::modeMonoLow, KeyboardController::modeMonoHigh})
    {
        setUpWith (mode, 1);
        EXPECT_TRUE (kb().isVoiceMonophonic (0));
        on (60);
        EXPECT_TRUE (kb().isKeyHeld (60));
        EXPECT_EQ (gatedVoices(), 0) << "mode " << mode;
    }
}

TEST_F (Keyboard, ModeChangeReleasesEveryVoiceToPitchSixty)
{
    struct Listener : KeyboardController::VoiceModeListener
    {
        std::vector<std::pair<int, bool>> calls;
        void voiceMonophonicChanged (int voice, bool mono) override { calls.push_back ({voice, mono}); }
    } listener;
    kb().setVoiceModeListener (&listener);

    kb().setPlayingMode (KeyboardController::modeMono, 1, 1);
    EXPECT_EQ (listener.calls, (std::vector<std::pair<int, bool>>{{0, true}}));
    kb().setLegato (true);
    on (72);
    kb().startVoicePitch (72.0f, 72.0f, 0);
    ASSERT_EQ (kb().getVoicePitch (0), 72.0f);
    ASSERT_EQ (kb().getVoiceSignal (5, 0)->first(), 0.25f);

    kb().setPlayingMode (KeyboardController::modePoly, 1, 1);
    EXPECT_EQ (gatedVoices(), 0);
    EXPECT_EQ (kb().getSoundingCount(), 0);
    EXPECT_EQ (kb().getVoicePitch (0), 60.0f);
    EXPECT_EQ (kb().getVoiceSignal (5, 0)->first(), 0.0f);
    EXPECT_EQ (kb().getVoiceNote (0), -72);
    EXPECT_EQ (listener.calls.back(), (std::pair<int, bool>{0, false}));
    kb().setVoiceModeListener (nullptr);
}

//==============================================================================
// Sustain

TEST_F (Keyboard, SustainHoldsReleasedKeysUntilThePedalLifts)
{
    kb().setHoldMode (false);
    kb().setSustain (true, -1);
    on (60);
    endChunk();
    on (64);
    endChunk();
    off (60);
    off (64);
    EXPECT_EQ (kb().getSustainCount(), 2);
    EXPECT_EQ (voicesOf (60).size(), 1u);
    EXPECT_EQ (voicesOf (64).size(), 1u);
    EXPECT_EQ (kb().getHeldCount(), 2);

    kb().setSustain (false, -1);
    EXPECT_EQ (gatedVoices(), 0);
    EXPECT_EQ (kb().getHeldCount(), 0);
    EXPECT_EQ (kb().getSustainCount(), 0);
    EXPECT_EQ (kb().getSoundingCount(), 0);
}

TEST_F (Keyboard, SustainedKeyStruckAgainRetriggersItsVoice)
{
    kb().setHoldMode (false);
    kb().setSustain (true, -1);
    on (60);
    endChunk();
    const int voice = voicesOf (60).at (0);
    off (60);
    endChunk();
    on (60, 90);
    EXPECT_EQ (voicesOf (60), std::vector<int> ({voice}));
    EXPECT_EQ (trigger (voice), 1.0f);
    EXPECT_EQ (kb().getVoiceVelocity (voice), 90);
    EXPECT_EQ (kb().getSustainCount(), 0);
}

TEST_F (Keyboard, HoldModeLetsTheNextKeyClearSustainedKeys)
{
    for (bool hold : {true, false})
    {
        SetUp();
        kb().setHoldMode (hold);
        kb().setSustain (true, -1);
        on (60);
        endChunk();
        off (60);
        endChunk();
        on (64);
        EXPECT_EQ (voicesOf (60).empty(), hold) << "hold " << hold;
        EXPECT_EQ (kb().isKeyHeld (60), !hold) << "hold " << hold;
        EXPECT_EQ (voicesOf (64).size(), 1u);
    }
}

TEST_F (Keyboard, PedalOfAnotherChannelIsIgnored)
{
    kb().setKeyRange (12, 127, 3);
    kb().setSustain (true, 2);
    EXPECT_FALSE (kb().isSustainActive());
    kb().setSustain (true, 3);
    EXPECT_TRUE (kb().isSustainActive());
    kb().handleNoteEvent ({60, 1, 100, 2});
    EXPECT_FALSE (kb().isKeyHeld (60));
}

//==============================================================================
// Release-all

TEST_F (Keyboard, ReleaseAllLetsGoOfEveryKey)
{
    for (int mode : {KeyboardController::modePoly, KeyboardController::modeMono})
    {
        setUpWith (mode, 1);
        for (int note : {48, 60, 67, 72})
        {
            on (note);
            endChunk();
        }
        releaseAll();
        EXPECT_EQ (gatedVoices(), 0) << "mode " << mode;
        EXPECT_EQ (kb().getHeldCount(), 0);
        EXPECT_EQ (kb().getSoundingCount(), 0);
        EXPECT_EQ (kb().getHeldNoteCount(), 0);
        EXPECT_EQ (kb().getControllerSignal (22)->first(), 0.0f);
    }
}

// Regression: release-all under the pedal used to leave the sustain list full,
// so lifting the pedal later cut a key that was held again and drove the
// held count below zero.
TEST_F (Keyboard, ReleaseAllUnderSustainLeavesNoStaleEntries)
{
    for (bool hold : {false, true})
    {
        SetUp();
        kb().setHoldMode (hold);
        kb().setSustain (true, -1);
        on (60);
        endChunk();
        on (64);
        endChunk();
        off (60);
        off (64);
        releaseAll();
        EXPECT_EQ (kb().getSustainCount(), 0);
        EXPECT_EQ (kb().getHeldCount(), 0);

        endChunk();
        on (60);
        EXPECT_EQ (kb().getHeldCount(), 1) << "hold " << hold;
        endChunk();
        kb().setSustain (false, -1);
        EXPECT_TRUE (kb().isKeyHeld (60)) << "hold " << hold;
        EXPECT_EQ (voicesOf (60).size(), 1u) << "hold " << hold;
        EXPECT_EQ (kb().getHeldCount(), 1) << "hold " << hold;
        EXPECT_EQ (kb().getHeldNoteCount(), 1) << "the held key stays in the list";

        off (60);
        EXPECT_EQ (kb().getHeldCount(), 0);
        EXPECT_EQ (gatedVoices(), 0);
    }
}

TEST_F (Keyboard, HeldCountNeverGoesNegative)
{
    kb().setSustain (true, -1);
    on (60);
    off (60);
    releaseAll();
    releaseAll();
    off (60);
    kb().setSustain (false, -1);
    kb().releaseSustainedNotes();
    endChunk();
    EXPECT_EQ (kb().getHeldCount(), 0);
    EXPECT_EQ (kb().getSoundingCount(), 0);
}

//==============================================================================
// Voice reset

// Regression: a reset left the held count, the held-note list and the sustain
// list full, so a mono note or an arpeggio carried on with every key up.
TEST_F (Keyboard, VoiceResetForgetsEveryKey)
{
    for (int mode : {KeyboardController::modePoly, KeyboardController::modeMono})
    {
        setUpWith (mode, 1);
        kb().setHoldMode (false);
        on (50);
        endChunk();
        kb().setSustain (true, -1);
        on (60);
        endChunk();
        off (60);
        kb().takeHeldNotesChanged();

        cs.resetVoices();
        EXPECT_EQ (kb().getHeldCount(), 0) << "mode " << mode;
        EXPECT_EQ (kb().getHeldNoteCount(), 0);
        EXPECT_TRUE (kb().takeHeldNotesChanged()) << "the arpeggiator must see the empty list";
        EXPECT_EQ (kb().getSustainCount(), 0);
        EXPECT_EQ (kb().getSoundingCount(), 0);
        EXPECT_EQ (gatedVoices(), 0);
        EXPECT_FALSE (kb().isKeyHeld (50));

        // Nothing left for the pedal to release, and a new key starts afresh.
        kb().setSustain (false, -1);
        EXPECT_EQ (kb().getHeldCount(), 0);
        on (72);
        EXPECT_EQ (kb().getHeldCount(), 1);
        EXPECT_EQ (voicesOf (72).size(), 1u);
        EXPECT_EQ (trigger (voicesOf (72).at (0)), 1.0f);
        off (72);
        endChunk();
        EXPECT_EQ (gatedVoices(), 0) << "mode " << mode;
    }
}

//==============================================================================
// Short notes

// Regression: a note whose on and off arrived in one chunk was gated off
// before the envelopes ran, so zero-length sequencer notes never sounded.
TEST_F (Keyboard, NoteOnAndOffInOneChunkStillGatesForThatChunk)
{
    struct Case
    {
        int mode;
        int voicesPerNote;
        int gatedVoices;
    };
    for (const Case c : {Case{KeyboardController::modePoly, 1, 1}, Case{KeyboardController::modePoly, 2, 2},
                         Case{KeyboardController::modeMono, 1, 1}})
    {
        setUpWith (c.mode, c.voicesPerNote);
        on (60);
        off (60);
        // What the envelopes of this chunk read:
        EXPECT_EQ (gatedVoices(), c.gatedVoices) << "mode " << c.mode;
        for (int v : voicesOf (60))
            EXPECT_EQ (trigger (v), 1.0f);
        endChunk();

        // The release is in force from the next chunk on.
        EXPECT_EQ (gatedVoices(), 0) << "mode " << c.mode;
        EXPECT_FALSE (kb().isKeyHeld (60));
        EXPECT_EQ (kb().getHeldCount(), 0);
        EXPECT_EQ (kb().getSoundingCount(), 0);
    }
}

TEST_F (Keyboard, ShortNoteStruckAgainInTheSameChunkStaysDown)
{
    on (60);
    off (60);
    on (60);
    endChunk();
    EXPECT_TRUE (kb().isKeyHeld (60));
    EXPECT_EQ (voicesOf (60).size(), 1u);
    off (60);
    EXPECT_EQ (gatedVoices(), 0);
}

TEST_F (Keyboard, ReleaseAllIsNotDeferred)
{
    on (60);
    releaseAll();
    EXPECT_EQ (gatedVoices(), 0);
    endChunk();
    EXPECT_EQ (kb().getHeldCount(), 0);
}

//==============================================================================
// Press order

TEST_F (Keyboard, PressOrderSurvivesStampRenumbering)
{
    for (int note : {70, 40, 55})
    {
        on (note);
        endChunk();
    }
    off (70); // 40 and 55 keep stamps 1 and 2
    for (int i = 0; i < 130; ++i)
    {
        on (90);
        endChunk();
        off (90);
        endChunk();
    }
    // The 126th press pushed the counter past 128: every stamp moved down by
    // the smallest one, so the keys still held keep their order.
    EXPECT_EQ (kb().getPressStamp (40), 0);
    EXPECT_EQ (kb().getPressStamp (55), 1);
    EXPECT_EQ (kb().findVoiceToSteal(), 40);
    on (30);
    EXPECT_GT (kb().getPressStamp (30), kb().getPressStamp (55));
    off (40);
    EXPECT_EQ (kb().findVoiceToSteal(), 55);
}

TEST_F (Keyboard, RepeatedStealsTakeTheEarliestKeyThatStillSounds)
{
    for (int i = 0; i < 16; ++i)
    {
        on (40 + i);
        endChunk();
    }
    // Each new key robs the next-earliest key, never the key that just stole.
    for (int i = 0; i < 5; ++i)
    {
        const int robbed = 40 + i;
        const int voice = voicesOf (robbed).at (0);
        on (100 + i);
        EXPECT_EQ (voicesOf (100 + i), std::vector<int> ({voice})) << "steal " << i;
        EXPECT_TRUE (voicesOf (robbed).empty());
        for (int j = 0; j < i; ++j)
            EXPECT_EQ (voicesOf (100 + j).size(), 1u) << "steal " << i << " cut key " << 100 + j;
        endChunk();
    }
}

TEST_F (Keyboard, ArpeggiatorTakesKeyPressesInsteadOfVoices)
{
    kb().setArpRunning (true);
    on (60);
    EXPECT_TRUE (kb().isKeyHeld (60));
    EXPECT_EQ (gatedVoices(), 0);
    EXPECT_EQ (kb().getControllerSignal (19)->first(), 1.0f);
    EXPECT_EQ (kb().getControllerSignal (22)->first(), 1.0f);
    EXPECT_TRUE (kb().takeHeldNotesChanged());
    EXPECT_EQ (kb().getHeldNoteCount(), 1);
}
