#pragma once

// One note record handed to the keyboard controller: four 32-bit fields in
// this order, passed by value.
struct NoteEvent
{
    static constexpr int allNotes = -1; // note value of a release-all
    static constexpr int anyChannel = -1;

    int note = allNotes;      // 0..127, or allNotes
    int gate = 0;             // 1 note on, 0 note off
    int velocity = 0;         // 0..127
    int channel = anyChannel; // as Synth passes it, or anyChannel
};
