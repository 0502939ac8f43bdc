#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the render command plays, as a MIDI sequence with time stamps in seconds.
class MidiSource
{
public:
    // Every track of a standard MIDI file merged into one sequence; false with
    // a message when the file cannot be read.
    static bool fromFile (const juce::File& file, juce::MidiMessageSequence& result, juce::String& error);

    // A built-in phrase at the given tempo, ending with an end-of-track event
    // at the end of its last bar (so a pause after the last note counts in
    // its length); false when there is no phrase of that name.
    static bool phrase (const juce::String& name, double bpm, juce::MidiMessageSequence& result);
    // The phrase played when nothing else is asked for.
    static const char* const defaultPhrase;
    // "name: what it plays" for each built-in phrase, for --help.
    static juce::StringArray describePhrases();
    static juce::StringArray phraseNames();

    // One note on at time zero, never released.
    static juce::MidiMessageSequence heldNote (int note, int velocity);

    // The time of the last event, in seconds.
    static double lengthSeconds (const juce::MidiMessageSequence& sequence);
};
