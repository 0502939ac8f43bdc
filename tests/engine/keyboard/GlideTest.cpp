/*
 * Measures how voice pitch moves from one note to the next, by counting chunks or comparing the
 * pitch before and after a tick. The first group checks the per-chunk rate held by Glide, on its
 * own or inside a section; the fixture then plays notes through the whole keyboard in poly or
 * mono. Pitch advances in cs.tick(), and endBlock closes the chunk, so a signal that belongs to
 * one chunk is read between the two. Expected lengths come from rateModeChunks, which the
 * time-mode cases reuse with a fixed 12 semitones.
 */
#include "engine/keyboard/ControlSection.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int kVelocity = 2;
constexpr int kTrigger = 3;
constexpr int kGate = 4;
constexpr int kKeyboard0 = 5;
constexpr int kKeyboard1 = 6;
constexpr int kControllerVelocity = 21;

// Chunks of 44 samples that a glide of `semitones` takes in rate mode: the
// set time covers 12 semitones.
double rateModeChunks (double timeMs, double sampleRate, double semitones)
{
    // A chunk is 44 samples, so at 44100 Hz there are about 1.002 per ms. With 100 ms, 12
    // semitones take 100.2 chunks and 24 take 200.5; at 96000 Hz, 5 semitones take 90.9.
    const double chunksPerMs = sampleRate / 1000.0 / 44.0;
    return timeMs * chunksPerMs * semitones / 12.0;
}

class GlidingKeyboard : public ::testing::Test
{
protected:
    void SetUp() override { setUpWith (KeyboardController::modePoly); }

    void setUpWith (int mode, double sampleRate = 44100.0)
    {
        cs.prepare (sampleRate, 44, 16);
        for (int v = 0; v < 16; ++v)
            kb().addVoice (v);
        kb().setKeyRange (12, 127, -1);
        kb().setPlayingMode (mode, 1, 1);
    }

    KeyboardController& kb() { return cs.keyboard(); }
    void on (int note, int velocity = 100) { kb().handleNoteEvent ({note, 1, velocity, 0}); }
    void off (int note) { kb().handleNoteEvent ({note, 0, 0, 0}); }
    void chunk()
    {
        cs.tick();
        cs.endBlock();
    }
    float signal (int kind, int voice) { return kb().getVoiceSignal (kind, voice)->first(); }

    int voiceOf (int note)
    {
        // Returns the lowest voice holding the note, or -1. The tests look the voice up right
        // after the note-on and keep the index, so they can go on watching it after the release.
        for (int v = 0; v < 16; ++v)
            if (kb().getVoiceNote (v) == note)
                return v;
        return -1;
    }

    // Ticks until the voice's pitch reaches target; returns the chunks taken.
    int chunksToReach (int voice, float target, int limit = 100000)
    {
        for (int n = 1; n <= limit; ++n)
        {
            cs.tick();
            // The exact float comparison works only because a glide ends precisely on its target;
            // one that stopped short or stepped past it would run into the limit and return -1.
            const bool there = kb().getVoicePitch (voice) == target;
            cs.endBlock();
            if (there)
                return n;
        }
        return -1;
    }

    ControlSection cs;
};
} // namespace

//==============================================================================
// Rate formula

TEST (GlideRate, SemitonesPerChunkMakeTwelveSemitonesLastTheSetTime)
{
    struct Case
    {
        double sampleRate;
        float timeMs;
    };
    for (const Case c : {Case{44100.0, 100.0f}, Case{48000.0, 3000.0f}, Case{96000.0, 1.5f}, Case{176400.0, 250.0f}})
    {
        Glide glide;
        glide.prepare (c.sampleRate);
        // Voice -1 sets the glide for the whole range of voices; the first and the last are
        // sampled below.
        glide.setGlide (-1, c.timeMs, true);
        // The rate is in semitones per chunk: 100 ms at 44100 Hz gives 12 / 100.2, about 0.12, and
        // 1.5 ms at 96000 Hz gives 12 / 3.27, about 3.67.
        const double expected = 12.0 / rateModeChunks (c.timeMs, c.sampleRate, 12.0);
        for (int v : {0, 15})
        {
            EXPECT_NEAR (glide.getRate (v), expected, expected * 1e-5) << c.sampleRate << " Hz, " << c.timeMs << " ms";
            EXPECT_TRUE (glide.isEnabled (v));
        }
    }
}

TEST (GlideRate, TimeZeroSwitchesTheGlideOffWhateverTheMode)
{
    for (auto mode : {GlideMode::legato, GlideMode::always})
    {
        ControlSection cs;
        cs.prepare (44100.0, 44, 16);
        cs.keyboard().setGlide (0.0f, mode);
        for (int v = 0; v < 16; ++v)
        {
            EXPECT_FALSE (cs.keyboard().getGlide().isEnabled (v));
            // A glide that is off reports a rate of 1, not 0 or the result of dividing by a time
            // of zero.
            EXPECT_EQ (cs.keyboard().getGlide().getRate (v), 1.0f);
        }
    }
}

TEST (GlideRate, SampleRateChangeRecomputesTheRateFromTheStoredTime)
{
    ControlSection cs;
    cs.prepare (44100.0, 44, 16);
    cs.keyboard().setGlide (200.0f, GlideMode::always);
    const float before = cs.keyboard().getGlide().getRate (3);
    cs.setSampleRate (88200.0);
    // At twice the sample rate a chunk lasts half as long, so 200 ms needs twice the chunks and
    // each must move half as far: from about 0.060 to 0.030 semitones. The stored time itself
    // stays at 200.
    EXPECT_NEAR (cs.keyboard().getGlide().getRate (3), before / 2.0f, before * 1e-5);
    EXPECT_EQ (cs.keyboard().getGlide().getTime (3), 200.0f);
}

TEST (GlideRate, ParameterChoicesMapToModeAndCurve)
{
    EXPECT_EQ (Glide::modeFromParameter (0), GlideMode::off);
    EXPECT_EQ (Glide::modeFromParameter (1), GlideMode::legato);
    EXPECT_EQ (Glide::modeFromParameter (2), GlideMode::always);
    EXPECT_EQ (Glide::curveFromParameter (0), GlideCurve::rate);
    EXPECT_EQ (Glide::curveFromParameter (1), GlideCurve::time);
    // An unknown curve gives an empty optional, so the caller has to handle the case that no curve
    // was chosen.
    EXPECT_FALSE (Glide::curveFromParameter (2).has_value());
}

//==============================================================================
// Rate and time mode on the voices

TEST_F (GlidingKeyboard, RateModeScalesWithTheIntervalTimeModeDoesNot)
{
    struct Case
    {
        GlideCurve curve;
        int interval;
        double sampleRate;
        double expectedChunks;
    };
    const float timeMs = 100.0f;
    for (const Case c : {Case{GlideCurve::rate, 12, 44100.0, rateModeChunks (timeMs, 44100.0, 12.0)},
                         Case{GlideCurve::rate, 24, 44100.0, rateModeChunks (timeMs, 44100.0, 24.0)},
                         Case{GlideCurve::rate, 5, 96000.0, rateModeChunks (timeMs, 96000.0, 5.0)},
                         // Time mode: every interval takes the set time.
                         Case{GlideCurve::time, 12, 44100.0, rateModeChunks (timeMs, 44100.0, 12.0)},
                         Case{GlideCurve::time, 24, 44100.0, rateModeChunks (timeMs, 44100.0, 12.0)},
                         Case{GlideCurve::time, 3, 96000.0, rateModeChunks (timeMs, 96000.0, 12.0)}})
    {
        // The sample rate differs between cases, and the voices must be back at their starting
        // pitch for the interval to be right.
        setUpWith (KeyboardController::modePoly, c.sampleRate);
        kb().setGlide (timeMs, GlideMode::always);
        kb().setGlideCurve (c.curve);
        // Every voice starts at pitch 60.
        const int note = 60 + c.interval;
        on (note);
        const int v = voiceOf (note);
        ASSERT_GE (v, 0);
        const int chunks = chunksToReach (v, static_cast<float> (note));
        // The last step may be a partial one, so the count rounds up: 100.2 becomes 101. One chunk
        // of slack covers float rounding in the accumulated pitch.
        EXPECT_NEAR (chunks, std::ceil (c.expectedChunks), 1.0)
            << (c.curve == GlideCurve::time ? "time" : "rate") << " mode, " << c.interval << " semitones";
    }
}

TEST_F (GlidingKeyboard, KeyboardOutputZeroFollowsTheGlideTheOthersTheTarget)
{
    kb().setGlide (100.0f, GlideMode::always);
    on (84, 127);
    const int v = voiceOf (84);
    // With this tick and the one below, 31 of them have run. Two octaves take at least 100 chunks
    // with either curve, so the pitch is still on its way.
    for (int i = 0; i < 30; ++i)
        chunk();
    cs.tick();
    const float pitch = kb().getVoicePitch (v);
    EXPECT_GT (pitch, 60.0f);
    EXPECT_LT (pitch, 84.0f);
    EXPECT_FLOAT_EQ (signal (kKeyboard0, v), (pitch - 60.0f) / 48.0f);
    // Output 1 already stands at the target, 24 / 48 = 0.5, while output 0 and the controller's
    // kind 20 still move.
    EXPECT_FLOAT_EQ (signal (kKeyboard1, v), (84.0f - 60.0f) / 48.0f);
    EXPECT_FLOAT_EQ (kb().getControllerSignal (20)->first(), (pitch - 60.0f) / 48.0f);
    EXPECT_FLOAT_EQ (signal (kVelocity, v), 1.0f);
    EXPECT_FLOAT_EQ (kb().getControllerSignal (kControllerVelocity)->first(), 1.0f);
}

TEST_F (GlidingKeyboard, WithoutGlideThePitchJumpsAndAReleasedVoiceKeepsIt)
{
    on (67, 64);
    const int v = voiceOf (67);
    cs.tick();
    EXPECT_EQ (kb().getVoicePitch (v), 67.0f);
    EXPECT_FLOAT_EQ (signal (kKeyboard0, v), 7.0f / 48.0f);
    // The note's velocity is scaled by 127, so 64 gives about 0.504.
    EXPECT_FLOAT_EQ (signal (kVelocity, v), 64.0f / 127.0f);
    cs.endBlock();
    off (67);
    chunk();
    EXPECT_EQ (kb().getVoicePitch (v), 67.0f);
}

TEST_F (GlidingKeyboard, ReleasedVoiceGlidesOnAndSettlesOnItsNote)
{
    kb().setGlide (100.0f, GlideMode::always);
    on (72);
    const int v = voiceOf (72);
    // An octave takes about 100 chunks in both curves, so after 40 the pitch is near 64.8 and the
    // release falls mid-glide.
    for (int i = 0; i < 40; ++i)
        chunk();
    off (72);
    EXPECT_EQ (signal (kGate, v), 0.0f);
    const float atRelease = kb().getVoicePitch (v);
    chunk();
    EXPECT_GT (kb().getVoicePitch (v), atRelease);
    // chunksToReach returns -1 on failure, so a positive count means the released voice did arrive
    // at 72.
    EXPECT_GT (chunksToReach (v, 72.0f), 0);
    // Further chunks must neither carry the pitch past the note nor start the glide again.
    for (int i = 0; i < 5; ++i)
        chunk();
    EXPECT_EQ (kb().getVoicePitch (v), 72.0f);
}

// A released voice is marked like a new note; in time mode the marker must not
// set the speed of the rest of the glide.
TEST_F (GlidingKeyboard, ReleaseMidGlideInTimeModeDoesNotSpeedUp)
{
    kb().setGlide (100.0f, GlideMode::always);
    kb().setGlideCurve (GlideCurve::time);
    on (72);
    const int v = voiceOf (72);
    for (int i = 0; i < 40; ++i)
        chunk();
    const float before = kb().getVoicePitch (v);
    chunk();
    // The step of a single chunk while the key is held, about 0.12 semitones, is the yardstick for
    // the step after release.
    const float soundingStep = kb().getVoicePitch (v) - before;
    off (72);
    const float atRelease = kb().getVoicePitch (v);
    chunk();
    const float releasedStep = kb().getVoicePitch (v) - atRelease;
    // The lower bound rules out a glide that stops on release; the upper one allows only rounding
    // above the held step.
    EXPECT_GT (releasedStep, 0.0f);
    EXPECT_LE (releasedStep, soundingStep * 1.0001f);
}

//==============================================================================
// Legato and always in mono

TEST_F (GlidingKeyboard, LegatoGlidesOnlyBetweenConnectedNotesAlwaysGlidesEveryNote)
{
    struct Case
    {
        GlideMode mode;
        bool firstNoteGlides;
        bool secondNoteRetriggers;
        bool secondNoteGlides;
    };
    for (const Case c : {Case{GlideMode::off, false, true, false}, Case{GlideMode::legato, false, false, true},
                         Case{GlideMode::always, true, true, true}})
    {
        setUpWith (KeyboardController::modeMono);
        kb().setGlide (100.0f, c.mode);
        chunk(); // the settings change frees the mono voice once

        on (48);
        cs.tick();
        EXPECT_EQ (signal (kTrigger, 0), 1.0f);
        // Voices start at 60, so after one tick a gliding pitch is still above 48, while a jump is
        // there already.
        EXPECT_EQ (kb().getVoicePitch (0) != 48.0f, c.firstNoteGlides) << static_cast<int> (c.mode);
        cs.endBlock();
        // Lets the first glide finish, so that the second note starts from exactly 48 in each
        // mode.
        chunksToReach (0, 48.0f);

        // Key 48 is still down, which makes the two notes connected. Legato then glides without a
        // new trigger, while the other two modes trigger again.
        on (55);
        cs.tick();
        EXPECT_EQ (signal (kTrigger, 0) == 1.0f, c.secondNoteRetriggers) << static_cast<int> (c.mode);
        EXPECT_EQ (signal (kGate, 0), 1.0f);
        EXPECT_EQ (kb().getVoicePitch (0) < 55.0f, c.secondNoteGlides) << static_cast<int> (c.mode);
        // Together with the check above this places a glide strictly between 48 and 55, and shows
        // that the pitch has left the first note in all three modes.
        EXPECT_GT (kb().getVoicePitch (0), 48.0f);
        cs.endBlock();
        off (55);
        off (48);
        chunk();
    }
}
