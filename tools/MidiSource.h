#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the render command plays, as a MIDI sequence with time stamps in seconds.
class MidiSource
{
public:
    // Every track of a standard MIDI file merged into one sequence; false with
    // a message when the file cannot be read.
    static bool fromFile (const juce::File& file, juce::MidiMessageSequence& result, juce::String& error);

    // The built-in phrase: four notes of an A minor arpeggio, then a held chord
    // (about 3.5 s at 120 BPM).
    static juce::MidiMessageSequence demoPhrase();

    // One note on at time zero, never released.
    static juce::MidiMessageSequence heldNote (int note, int velocity);

    // The time of the last event, in seconds.
    static double lengthSeconds (const juce::MidiMessageSequence& sequence);
};
