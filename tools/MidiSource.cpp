#include "tools/MidiSource.h"

namespace
{
void addNote (juce::MidiMessageSequence& sequence, double start, double length, int note, int velocity)
{
    sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity).withTimeStamp (start));
    sequence.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (start + length));
}
} // namespace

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

    result.clear();
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        result.addSequence (*midiFile.getTrack (track), 0.0);
    result.sort();
    result.updateMatchedPairs();
    return true;
}

juce::MidiMessageSequence MidiSource::demoPhrase()
{
    // Quarter notes at 120 BPM (0.5 s), each held for most of its beat.
    juce::MidiMessageSequence phrase;
    addNote (phrase, 0.0, 0.45, 57, 100); // A3
    addNote (phrase, 0.5, 0.45, 60, 90);  // C4
    addNote (phrase, 1.0, 0.45, 64, 95);  // E4
    addNote (phrase, 1.5, 0.45, 69, 110); // A4
    for (int note : {53, 57, 60, 64})     // F major seventh, held
        addNote (phrase, 2.0, 1.5, note, 85);
    phrase.sort();
    phrase.updateMatchedPairs();
    return phrase;
}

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
