/*
 * Turns id=value@seconds entries into parameter changes sorted by sample, then plays them back
 * block by block. After a successful parse, the caller applies the changes due at a position, asks
 * how far it may render before the next one, and moves on by that length. Positions must not go
 * backwards, because applied changes are not revisited.
 */
#include "tools/AutomationList.h"

#include "tools/CommandLine.h"

#include <algorithm>
#include <cmath>

bool AutomationList::parse (const juce::StringArray& entries, const ParameterTable& table, double sampleRate,
                            juce::String& error)
{
    for (auto& entry : entries)
    {
        const auto key = entry.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto rest = entry.fromFirstOccurrenceOf ("=", false, false);
        // Splitting at the last @ leaves any earlier one in the value, where number parsing can
        // reject it.
        const auto valueText = rest.upToLastOccurrenceOf ("@", false, false);
        const auto timeText = rest.fromLastOccurrenceOf ("@", false, false);
        double value = 0.0, seconds = 0.0;
        if (!entry.containsChar ('=') || !rest.containsChar ('@') || !CommandLine::parseNumber (valueText, value) ||
            value < 0.0 || value > 1.0 || !CommandLine::parseNumber (timeText, seconds) || seconds < 0.0)
        {
            error = "--automate wants id=normalised@seconds, not \"" + entry + "\"";
            return false;
        }
        auto* parameter = table.find (key);
        if (parameter == nullptr)
        {
            error = "no parameter \"" + key + "\"";
            return false;
        }
        // Times round to the nearest sample: 0.5 seconds at 48000 Hz is sample 24000.
        points.push_back ({(juce::int64)std::llround (seconds * sampleRate), parameter, (float)value});
    }
    // Changes at one sample keep the order they were given in.
    std::stable_sort (points.begin(), points.end(),
                      [] (const Point& a, const Point& b) { return a.sample < b.sample; });
    next = 0;
    return true;
}

// With a change at sample 1000, start 800 and limit 512 give 200, so the next block begins exactly
// on the change.
int AutomationList::lengthUntilNext (juce::int64 start, int limit) const
{
    for (size_t i = next; i < points.size(); ++i)
        if (points[i].sample > start)
            return (int)std::min<juce::int64> (limit, points[i].sample - start);
    return limit;
}

void AutomationList::applyDue (juce::int64 start)
{
    for (; next < points.size() && points[next].sample <= start; ++next)
        points[next].parameter->setValueNotifyingHost (points[next].value);
}
