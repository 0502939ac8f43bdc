/*
 * Collects bytes from a descriptor without blocking and hands them out one line per call, keeping
 * an unfinished line for later.
 */
#include "tools/LineReader.h"

#include <poll.h>
#include <unistd.h>

void LineReader::readAvailable()
{
    pollfd reader{fd, POLLIN, 0};
    while (!ended && poll (&reader, 1, 0) > 0)
    {
        char buffer[4096];
        const auto got = read (fd, buffer, sizeof (buffer));
        if (got <= 0)
            ended = true;
        else
            pending.append (buffer, (size_t)got);
    }
}

bool LineReader::next (juce::String& line)
{
    readAvailable();
    const auto* bytes = static_cast<const char*> (pending.getData());
    const auto size = pending.getSize();
    size_t end = 0;
    while (end < size && bytes[end] != '\n')
        ++end;

    // A last line without its end counts once the other side has closed.
    if (end == size && !(ended && size > 0))
        return false;

    line = juce::String::fromUTF8 (bytes, (int)end).trimCharactersAtEnd ("\r");
    // With "ab\ncd" pending, end is 2 and three bytes go, leaving "cd". A last line without a
    // newline has end equal to size, so the count is capped there.
    pending.removeSection (0, juce::jmin (end + 1, size));
    return true;
}
