/*
 * Checks three pieces of note and controller intake apart from one another: decoding raw bytes
 * into a typed message, walking a block's events by sample position, and passing notes through a
 * ring. Neither container feeds the other; each test fills its own after clearing it. Both follow
 * the same overflow rule, which the last test of each pins down: a note-on may be lost but a
 * release may not, and when only releases wait, the newest entry becomes a release-all.
 */
#include "engine/midi/MidiDecoder.h"
#include "engine/midi/NoteRing.h"
#include "engine/midi/PendingEventList.h"

#include <gtest/gtest.h>

namespace
{
using Kind = MidiDecoder::Kind;

// The data bytes default to 0, so a message with one data byte can be written as decode (0xD0,
// 127) while the decoder still gets an array of three.
MidiDecoder::Message decode (uint8_t a, uint8_t b = 0, uint8_t c = 0)
{
    const uint8_t bytes[3] = {a, b, c};
    return MidiDecoder::decode (bytes);
}

TEST (MidiDecoder, MessageKinds)
{
    struct Row
    {
        uint8_t bytes[3];
        Kind kind;
    };
    // A note-on with velocity 0 keeps the kind noteOn, so whoever uses the message has to look at
    // the velocity to tell a press from a release. The last row begins with a byte whose top bit
    // is clear, which is data and not a status.
    const Row rows[] = {
        {{0x93, 60, 100}, Kind::noteOn},      {{0x90, 60, 0}, Kind::noteOn},
        {{0x85, 1, 77}, Kind::noteOff},       {{0xB0, 123, 0}, Kind::releaseAll},
        {{0xB0, 124, 0}, Kind::releaseAll},   {{0xB0, 125, 0}, Kind::releaseAll},
        {{0xB0, 126, 0}, Kind::releaseAll},   {{0xB0, 127, 0}, Kind::releaseAll},
        {{0xB0, 120, 0}, Kind::ignored},      {{0xB0, 121, 0}, Kind::ignored},
        {{0xB0, 64, 64}, Kind::sustain},      {{0xB0, 1, 64}, Kind::modWheel},
        {{0xB0, 11, 64}, Kind::expression},   {{0xB0, 7, 64}, Kind::ignored},
        {{0xA0, 60, 64}, Kind::polyPressure}, {{0xD0, 64, 0}, Kind::channelPressure},
        {{0xE0, 0, 64}, Kind::pitchBend},     {{0xC0, 5, 0}, Kind::ignored},
        {{0xF8, 0, 0}, Kind::ignored},        {{0xF0, 0x7E, 0}, Kind::ignored},
        {{0x40, 0x40, 0}, Kind::ignored},
    };
    // The casts to int make a failure print the bytes as hex numbers; a uint8_t would be streamed
    // as a character.
    for (const auto& r : rows)
        EXPECT_EQ (MidiDecoder::decode (r.bytes).kind, r.kind)
            << std::hex << int (r.bytes[0]) << " " << int (r.bytes[1]);
}

TEST (MidiDecoder, NoteFieldsAndChannel)
{
    // Data bytes carry seven bits, so 0x80 | 61 must come back as 61 and 0xFF as 127. The channel
    // counts from 0: the low half of 0x9A is 10.
    const auto on = decode (0x9A, 0x80 | 61, 0xFF);
    EXPECT_EQ (on.note, 61);
    EXPECT_EQ (on.velocity, 127);
    EXPECT_EQ (on.channel, 10);
    const auto off = decode (0x81, 1, 90);
    EXPECT_EQ (off.note, 1);
    EXPECT_EQ (off.velocity, 0); // release velocity unused
    EXPECT_EQ (decode (0x90, 0, 1).note, 0);
}

TEST (MidiDecoder, PedalThresholdAndControllerScale)
{
    EXPECT_FALSE (decode (0xB0, 64, 63).pedalDown);
    EXPECT_TRUE (decode (0xB0, 64, 64).pedalDown);
    EXPECT_FLOAT_EQ (decode (0xB0, 1, 127).value, 1.0f);
    EXPECT_FLOAT_EQ (decode (0xB0, 11, 0).value, 0.0f);
    EXPECT_FLOAT_EQ (decode (0xD0, 127).value, 1.0f);
    const auto poly = decode (0xA0, 70, 127);
    EXPECT_EQ (poly.note, 70);
    EXPECT_FLOAT_EQ (poly.value, 1.0f);
}

TEST (MidiDecoder, PitchBendRange)
{
    // The low seven bits come first: 0x00, 0x40 is 0x40 << 7 = 8192, the centre. The largest value
    // is 16383, and (16383 - 8192) / 8192 = 0.99988, so a full upward bend stops just short of 1.
    EXPECT_FLOAT_EQ (decode (0xE0, 0x00, 0x40).value, 0.0f);  // 0x2000
    EXPECT_FLOAT_EQ (decode (0xE0, 0x00, 0x00).value, -1.0f); // 0x0000
    EXPECT_NEAR (decode (0xE0, 0x7F, 0x7F).value, 0.99988f, 1e-5f);
}

PendingEventList::Event noteOn (int note, int pos)
{
    return {note, 100, pos, 0, -1, false};
}
PendingEventList::Event noteOff (int note, int pos)
{
    return {note, 0, pos, 0, -1, false};
}
// A pedal event names no note and puts -1 there. Its fifth field is 1 for down and 0 for up, where
// the note events above put -1.
PendingEventList::Event pedal (bool down, int pos)
{
    return {-1, 0, pos, 0, down ? 1 : 0, false};
}

TEST (PendingEventList, WalkStopsAtTheFirstLaterEvent)
{
    PendingEventList list;
    list.clear();
    list.add (noteOn (60, 0));
    list.add (noteOn (61, 44));
    list.add (noteOff (60, 44));
    list.add (noteOn (62, 100));
    int taken = 0;
    // The limit is inclusive: the events at 0, 44 and 44 are taken, and the one at 100 stays for a
    // later walk.
    while (list.hasNextAtOrBefore (44))
    {
        const auto& e = list.takeNext();
        EXPECT_LE (e.samplePosition, 44);
        ++taken;
    }
    EXPECT_EQ (taken, 3);
    ASSERT_TRUE (list.hasNext());
    EXPECT_EQ (list.takeNext().note, 62);
    list.finishBlock();
    EXPECT_EQ (list.size(), 0);
    EXPECT_FALSE (list.hasNext());
}

TEST (PendingEventList, ManyEventsInOneBlockAreAllKept)
{
    PendingEventList list;
    list.clear();
    // Notes wrap at 128 to stay valid while positions run on to 129, so the last position shows
    // that nothing was overwritten.
    for (int i = 0; i < 130; ++i)
        EXPECT_TRUE (list.add (noteOn (i % 128, i)));
    EXPECT_EQ (list.size(), 130);
    EXPECT_EQ (list[129].samplePosition, 129);
}

TEST (PendingEventList, AFullListDropsNoteOnsNotReleases)
{
    PendingEventList list;
    list.clear();
    // Releases fill all but one slot, which leaves the note-on of 70 as the only entry that may be
    // dropped.
    for (int i = 0; i < PendingEventList::capacity - 1; ++i)
        list.add (noteOff (i % 128, i));
    list.add (noteOn (70, 600));
    ASSERT_EQ (list.size(), PendingEventList::capacity);

    EXPECT_FALSE (list.add (noteOn (71, 601))); // no room: the new note-on goes
    EXPECT_TRUE (list.add (noteOff (72, 602))); // the waiting note-on makes room
    EXPECT_EQ (list.size(), PendingEventList::capacity);
    EXPECT_EQ (list[PendingEventList::capacity - 1].note, 72);
    for (int i = 0; i < list.size(); ++i)
        EXPECT_FALSE (list[i].isDroppable()) << i;

    // Only releases wait: the newest two become one release-all that lifts the pedal.
    list.add (pedal (false, 603));
    // The merged event replaces the release of 72 in the last slot and takes the later position,
    // 603 instead of 602.
    const auto& merged = list[PendingEventList::capacity - 1];
    EXPECT_EQ (merged.note, -1);
    EXPECT_TRUE (merged.releaseAll);
    EXPECT_EQ (merged.sustain, 0);
    EXPECT_EQ (merged.samplePosition, 603);
}

TEST (NoteRing, OrderAndEmptiness)
{
    NoteRing ring;
    ring.clear();
    EXPECT_TRUE (ring.empty());
    // The arguments are note, gate, channel and velocity. Gate 0 is a release, and note -1 with
    // gate 0 releases everything.
    ring.push (60, 1, 2, 100);
    ring.push (60, 0, 2, 0);
    ring.push (-1, 0, -1, 0);
    EXPECT_EQ (ring.size(), 3);
    const auto a = ring.pop();
    EXPECT_EQ (a.note, 60);
    EXPECT_EQ (a.gate, 1);
    EXPECT_EQ (a.velocity, 100);
    EXPECT_EQ (a.channel, 2);
    EXPECT_EQ (ring.pop().gate, 0);
    EXPECT_EQ (ring.pop().note, -1);
    EXPECT_TRUE (ring.empty());
}

TEST (NoteRing, NoteOnsOutsideTheKeyRangeAreDropped)
{
    NoteRing ring;
    ring.clear();
    // The range check applies to gate 1 only, because -1 with gate 0 has to get through as a
    // release-all.
    EXPECT_FALSE (ring.push (128, 1, 0, 100));
    EXPECT_FALSE (ring.push (-1, 1, 0, 100));
    EXPECT_TRUE (ring.empty());
    EXPECT_TRUE (ring.push (128, 0, 0, 0)); // such note-offs are skipped when drained
}

TEST (NoteRing, AFullRingNeverLosesARelease)
{
    NoteRing ring;
    ring.clear();
    for (int i = 0; i < NoteRing::maxWaiting - 1; ++i)
        ring.push (i % 128, 0, 0, 0);
    ring.push (50, 1, 0, 100);
    ASSERT_EQ (ring.size(), NoteRing::maxWaiting);

    EXPECT_FALSE (ring.push (51, 1, 0, 100));
    EXPECT_TRUE (ring.push (52, 0, 0, 0)); // drops the waiting note-on of 50
    EXPECT_EQ (ring.size(), NoteRing::maxWaiting);
    // False means that the entry was not stored as given; its release still happens through the
    // release-all.
    EXPECT_FALSE (ring.push (53, 0, 0, 0)); // nothing to drop: the newest becomes a release-all

    NoteRing::Entry last;
    int noteOns = 0;
    while (!ring.empty())
    {
        last = ring.pop();
        // Gate is 1 for a note-on, so the sum counts those left in the ring, and last ends up as
        // the newest entry.
        noteOns += last.gate;
    }
    EXPECT_EQ (noteOns, 0);
    EXPECT_EQ (last.note, -1);
    EXPECT_EQ (last.gate, 0);
}
} // namespace
