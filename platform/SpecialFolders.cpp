/*
 * Looks both folders up through JUCE on each call, without creating them or checking that they
 * exist.
 */
#include "platform/SpecialFolders.h"

namespace platform
{
juce::File commonDocumentsFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // Per user, so accounts on one machine don't share these documents.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#endif
}

juce::File applicationDataFolder()
{
    // The bare base folder: no product subfolder is appended.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace platform
