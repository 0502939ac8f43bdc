#include "tools/Report.h"

#include <cmath>
#include <cstdio>

void Report::line (const juce::String& key, const juce::String& value)
{
    // Values are single-line by construction; a newline in a plug-in's text
    // would break the format, so flatten it.
    const auto flat = value.replaceCharacters ("\r\n", "  ");
    std::fprintf (stdout, "%s: %s\n", key.toRawUTF8(), flat.toRawUTF8());
}

void Report::line (const juce::String& key, double value)
{
    std::fprintf (stdout, "%s: %.9g\n", key.toRawUTF8(), value);
}

void Report::line (const juce::String& key, juce::int64 value)
{
    std::fprintf (stdout, "%s: %lld\n", key.toRawUTF8(), (long long)value);
}

void Report::error (const juce::String& message)
{
    std::fflush (stdout);
    std::fprintf (stderr, "error: %s\n", message.toRawUTF8());
}

juce::String Report::decibels (double gain)
{
    if (!(gain > 0.0))
        return "-inf";
    return juce::String (20.0 * std::log10 (gain), 2);
}
