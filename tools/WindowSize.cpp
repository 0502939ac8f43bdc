/*
 * Turns the text of a size option into a WindowSize and words the messages about it. fromOptions
 * fetches the text, parse checks its form and then its range, and parseError words the refusal.
 * The help entry and the error both take their limits from rangeText, which uses the same
 * constants parse compares against.
 */
#include "tools/WindowSize.h"

#include "tools/VirtualDisplay.h"

namespace
{
constexpr const char* optionName = "size";

juce::String rangeText()
{
    return WindowSize{WindowSize::minimumSide, WindowSize::minimumSide}.toString() + " to " +
           WindowSize{VirtualDisplay::screenWidth, VirtualDisplay::screenHeight}.toString();
}
} // namespace

bool WindowSize::parse (const juce::String& text, WindowSize& size)
{
    const auto widthText = text.upToFirstOccurrenceOf ("x", false, false);
    const auto heightText = text.fromFirstOccurrenceOf ("x", false, false);
    const juce::String digits ("0123456789");
    // Without an "x" the height is empty; "10x20x30" leaves "20x30" as height, which fails the
    // digits test, as signs and spaces do. Five digits at most keep getIntValue clear of overflow.
    if (widthText.isEmpty() || heightText.isEmpty() || !widthText.containsOnly (digits) ||
        !heightText.containsOnly (digits) || widthText.length() > 5 || heightText.length() > 5)
        return false;

    // Written before the range check, so after false the caller may hold an out-of-range size.
    size = {widthText.getIntValue(), heightText.getIntValue()};
    return size.width >= minimumSide && size.height >= minimumSide && size.width <= VirtualDisplay::screenWidth &&
           size.height <= VirtualDisplay::screenHeight;
}

CommandLine::Option WindowSize::option()
{
    return {optionName, "WxH", "resize the editor to WxH first (" + rangeText() + ")"};
}

juce::String WindowSize::parseError (const juce::String& askedBy, const juce::String& text)
{
    return askedBy + " wants WIDTHxHEIGHT from " + rangeText() + ", not \"" + text + "\"";
}

bool WindowSize::fromOptions (const CommandLine& options, std::optional<WindowSize>& asked, juce::String& error)
{
    asked.reset();
    if (!options.has (optionName))
        return true;
    const auto text = options.getValue (optionName);
    WindowSize size;
    if (!parse (text, size))
    {
        error = parseError (juce::String ("--") + optionName, text);
        return false;
    }
    asked = size;
    return true;
}
