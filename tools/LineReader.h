#pragma once

#include <juce_core/juce_core.h>

// Whole lines from a file descriptor (the host's stdin), read without
// waiting: the message loop keeps running between commands.
class LineReader
{
public:
    explicit LineReader (int fileDescriptor) : fd (fileDescriptor) {}

    // The next whole line, without its end ("\n" or "\r\n"); false when none
    // has arrived yet.
    bool next (juce::String& line);
    // The other side closed and every line has been taken.
    bool atEnd() const { return ended && pending.isEmpty(); }

private:
    void readAvailable();

    int fd;
    bool ended = false;
    juce::MemoryBlock pending;
};
