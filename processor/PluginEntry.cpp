#include "processor/PluginProcessor.h"

// The format client's factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
