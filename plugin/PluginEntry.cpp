#include "gui/editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

// The format client's factory. The plug-in target sits above every layer, so
// it is the one that gives the processor its editor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new PluginProcessor();
    processor->editorFactory = [] (PluginProcessor& p) -> juce::AudioProcessorEditor* { return new PluginEditor (p); };
    return processor;
}
