/*
 * Builds the note sequences to be played, from a MIDI file, a built-in phrase or a single held
 * note. The phrases are stored in beats and turned into seconds at the requested tempo; a file's
 * ticks are converted through its own tempo events. Files and phrases end up sorted by time with
 * note-ons linked to their note-offs. A failed call leaves the caller's sequence as it was.
 */
#include "tools/MidiSource.h"

#include <vector>

namespace
{
// One row of a phrase: these notes start together at a beat and last so many
// beats. A row that outlasts the next row's start plays legato.
struct PhraseRow
{
    // Counted from zero at the start of the phrase.
    double beat;
    double beats;
    int velocity;
    std::vector<int> notes;
};

struct Phrase
{
    const char* name;
    const char* description;
    // Becomes the time of the end-of-track event. In "pad" the last chord ends at beat 12 but the
    // length is 16, which leaves four beats of rest.
    double lengthBeats; // the whole phrase, a rest after the last note included
    std::vector<PhraseRow> rows;
};

// MIDI note numbers of the phrases (A4 = 69).
enum Note : int
{
    E2 = 40,
    F2,
    G2 = 43,
    A2 = 45,
    B2 = 47,
    C3 = 48,
    D3 = 50,
    E3 = 52,
    F3 = 53,
    G3 = 55,
    A3 = 57,
    B3 = 59,
    C4 = 60,
    D4 = 62,
    E4 = 64,
    F4 = 65,
    G4 = 67,
    A4 = 69,
    B4 = 71,
    C5 = 72,
    D5 = 74,
    E5 = 76,
    G5 = 79
};

// Built once on first use and never changed, so the pointers findPhrase returns stay valid. Within
// a phrase, a pitch is released before it starts again; if two notes of one pitch overlapped, the
// first note-off could cut the second note short.
const std::vector<Phrase>& phraseTable()
{
    static const std::vector<Phrase> table{
        {"demo",
         "four quarter notes of an A minor arpeggio, then an F major seventh chord held for three beats",
         7.0,
         {{0.0, 0.9, 100, {A3}},
          {1.0, 0.9, 90, {C4}},
          {2.0, 0.9, 95, {E4}},
          {3.0, 0.9, 110, {A4}},
          {4.0, 3.0, 85, {F3, A3, C4, E4}}}},
        // Each note is held a little past the next one's start, so a mono
        // patch with legato glide slides between them without a new attack.
        {"lead",
         "a legato line in A minor over two bars, each note tied into the next, ending on a held A4",
         8.5,
         {{0.0, 1.1, 100, {A4}},
          {1.0, 1.1, 90, {C5}},
          {2.0, 1.1, 100, {E5}},
          {3.0, 0.6, 85, {D5}},
          {3.5, 0.6, 85, {C5}},
          {4.0, 1.6, 100, {D5}},
          {5.5, 0.6, 90, {E5}},
          {6.0, 2.5, 105, {A4}}}},
        {"pad",
         "three long chords, A minor seventh, F major seventh, C major over G, four beats each",
         16.0,
         {{0.0, 3.8, 80, {A3, C4, E4, G4}}, {4.0, 3.8, 80, {F3, A3, C4, E4}}, {8.0, 4.0, 80, {G3, C4, E4, G4}}}},
        {"chord",
         "an A minor triad (A3 C4 E4) held for two bars, for the arpeggiator",
         8.0,
         {{0.0, 8.0, 100, {A3, C4, E4}}}},
        {"bass",
         "two bars of a staccato eighth-note bass line from A2 down to E2, an octave up on every second beat",
         8.5,
         {{0.0, 0.4, 110, {A2}},
          {0.5, 0.4, 80, {A2}},
          {1.0, 0.4, 100, {A3}},
          {1.5, 0.4, 80, {A2}},
          {2.0, 0.4, 110, {G2}},
          {2.5, 0.4, 80, {G2}},
          {3.0, 0.4, 100, {G3}},
          {3.5, 0.4, 80, {G2}},
          {4.0, 0.4, 110, {F2}},
          {4.5, 0.4, 80, {F2}},
          {5.0, 0.4, 100, {F3}},
          {5.5, 0.4, 80, {F2}},
          {6.0, 0.4, 110, {E2}},
          {6.5, 0.4, 80, {E2}},
          {7.0, 0.4, 100, {G2}},
          {7.5, 0.9, 100, {A2}}}},
    };
    return table;
}

const Phrase* findPhrase (const juce::String& name)
{
    for (auto& phrase : phraseTable())
        if (name == phrase.name)
            return &phrase;
    return nullptr;
}
} // namespace

const char* const MidiSource::defaultPhrase = "demo";

// The result is cleared only after the file has been read in full.
bool MidiSource::fromFile (const juce::File& file, juce::MidiMessageSequence& result, juce::String& error)
{
    juce::FileInputStream stream (file);
    if (!stream.openedOk())
    {
        error = "cannot open MIDI file " + file.getFullPathName();
        return false;
    }

    juce::MidiFile midiFile;
    if (!midiFile.readFrom (stream))
    {
        error = "not a standard MIDI file: " + file.getFullPathName();
        return false;
    }

    // Ticks to seconds through the file's own tempo map.
    midiFile.convertTimestampTicksToSeconds();

    // The ticks must be seconds by now: the tracks are merged with no offset, so their time stamps
    // have to share one scale.
    result.clear();
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        result.addSequence (*midiFile.getTrack (track), 0.0);
    result.sort();
    // Links each note-on to its note-off; done after the sort because the pairing searches forward
    // through the events.
    result.updateMatchedPairs();
    return true;
}

bool MidiSource::phrase (const juce::String& name, double bpm, juce::MidiMessageSequence& result)
{
    const auto* phrase = findPhrase (name);
    if (phrase == nullptr)
        return false;

    // bpm must be above zero. At 120 a beat lasts 0.5 s, so the last chord of "demo", at beat 4
    // for 3 beats, sounds from 2.0 s to 3.5 s.
    const double secondsPerBeat = 60.0 / bpm;
    result.clear();
    for (auto& row : phrase->rows)
        for (int note : row.notes)
        {
            const double start = row.beat * secondsPerBeat;
            result.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)row.velocity).withTimeStamp (start));
            result.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (start + row.beats * secondsPerBeat));
        }
    // Carries the phrase's full length, which lengthSeconds would otherwise take from the last
    // note-off.
    result.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (phrase->lengthBeats * secondsPerBeat));
    result.sort();
    result.updateMatchedPairs();
    return true;
}

juce::StringArray MidiSource::describePhrases()
{
    juce::StringArray lines;
    for (auto& phrase : phraseTable())
        lines.add (juce::String (phrase.name) + ": " + phrase.description);
    return lines;
}

juce::StringArray MidiSource::phraseNames()
{
    juce::StringArray names;
    for (auto& phrase : phraseTable())
        names.add (phrase.name);
    return names;
}

// Velocity should be 1 to 127, as MIDI reads a note-on with velocity 0 as a note-off. With its
// only event at time zero, the sequence has a length of 0 s, so the playing time must come from
// elsewhere.
juce::MidiMessageSequence MidiSource::heldNote (int note, int velocity)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity).withTimeStamp (0.0));
    return sequence;
}

double MidiSource::lengthSeconds (const juce::MidiMessageSequence& sequence)
{
    return sequence.getNumEvents() == 0 ? 0.0 : sequence.getEndTime();
}
