#include "gui/presets/NaturalCompare.h"

#include <cstdint>
#include <cwctype>

namespace
{
using Reader = juce::String::CharPointerType;

bool isDigit (juce::juce_wchar c)
{
    return std::iswdigit ((wint_t)c) != 0;
}

// Reads a run of digits as a number; a run too long for 64 bits wraps, which
// is harmless for names.
std::uint64_t readNumber (Reader& p)
{
    std::uint64_t number = 0;
    while (!p.isEmpty() && isDigit (*p))
    {
        number = number * 10 + (std::uint64_t) (*p - '0');
        ++p;
    }
    return number;
}

// Both names used up: equal; a has characters left: after b; otherwise before.
int endRule (const Reader& p, const Reader& q)
{
    if (p.isEmpty() && q.isEmpty())
        return 0;
    return p.isEmpty() ? -1 : 1;
}
} // namespace

int naturalCompare (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();
    if (p.isEmpty())
        return endRule (p, q);

    while (!q.isEmpty())
    {
        if (isDigit (*p) && isDigit (*q))
        {
            while (*p == '0')
                ++p;
            while (*q == '0')
                ++q;
            const auto x = (std::int64_t)readNumber (p);
            const auto y = (std::int64_t)readNumber (q);
            if (x != y)
                return x < y ? -1 : 1;
        }
        else
        {
            // Compared as UTF-16 units would be, so that the order is the
            // same on every system.
            const auto x = (std::uint16_t)std::towlower ((wint_t)*p);
            const auto y = (std::uint16_t)std::towlower ((wint_t)*q);
            if (x != y)
                return x < y ? -1 : 1;
            ++p;
            ++q;
        }
        if (p.isEmpty())
            return endRule (p, q);
    }
    return endRule (p, q);
}
