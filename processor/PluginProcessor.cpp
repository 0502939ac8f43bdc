/*
 * Connects the host's calls to the parts that do the work: audio blocks go to blockPath, parameter
 * changes to dispatch, and two timers run the slower housekeeping. Construction builds the
 * parameter tree first, then the parts that hold references to it, then registers for changes and
 * loads a preset. Preparation starts the settings timer, while the preset-modified timer runs only
 * between its own start and stop calls. The timers and the parameter callback share atomics, so a
 * change made on any thread is picked up at a later tick.
 */
#include "processor/PluginProcessor.h"

#include "processor/Consts.h"
#include "processor/ParameterLayout.h"

// createParameterLayout fills parameterIdList while apvts is being built, so parameterIndex and
// the listener loop, which come later, see the complete list.
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      wrapperTypeName (getWrapperTypeDescription (wrapperType)),
      operatingSystemName (juce::SystemStats::getOperatingSystemName()),
      isAaxInstance (wrapperType == wrapperType_AAX ||
                     juce::PluginHostType::jucePlugInClientCurrentWrapperType == wrapperType_AAX),
      apvts (*this, &undoManager, Consts::productNameUpper,
             ParameterLayout::createParameterLayout (parameterValueMirror, modRouteTable, parameterIdList)),
      parameterIndex (apvts, parameterIdList),
      modMatrix (apvts, undoManager, modRouteTable, parameterIndex, synth, routesDirty),
      dispatch (synth, plateUnit, parameterValueMirror, parameterIndex, modMatrix,
                {parameterTouched, needsReprepare, presetTimerRunning}),
      blockPath (*this, synth, plateUnit, parameterValueMirror, dispatch, modMatrix, needsReprepare),
      savedState (apvts, undoManager, parameterIndex, modMatrix, presetFolder, routesDirty, stateRestored)
{
    // Listening starts before the preset load, so values the load changes also arrive at
    // parameterChanged.
    for (const auto& id : parameterIdList)
        apvts.addParameterListener (id, this);

    presetFolder.setState (&apvts, &undoManager);
    // In AAX the editor loads the Default preset instead.
    if (!isAaxInstance)
        presetFolder.loadDefaultPreset (*this);

    setProcessingPrecision (doublePrecision);
}

PluginProcessor::~PluginProcessor()
{
    synth.freeBuffers();
    // Nothing may reach us from a timer once destruction starts; the host
    // refresh is polled by timer 9, so stopping it also drops a pending one.
    stopTimer (presetModifiedTimerId);
    stopTimer (settingsTimerId);
    // Members are destroyed in reverse order, dispatch before apvts, so a listener left registered
    // could be called after dispatch is gone.
    for (const auto& id : parameterIdList)
        apvts.removeParameterListener (id, this);
}

//==============================================================================
bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // An input bus passes only while disabled, since this is a pure sound source.
    if (layouts.inputBuses.size() > 0 && !layouts.getMainInputChannelSet().isDisabled())
        return false;

    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return apvts.getParameter (specOf (FixedParameter::bypass).id);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    // Without an installed factory the result is null, in step with hasEditor.
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

//==============================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    blockPath.prepare (sampleRate, maximumBlockSize);
    startTimer (settingsTimerId, settingsTimerMs);
}

void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    blockPath.process (buffer, midi);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    blockPath.process (buffer, midi);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    blockPath.processBypassed (buffer);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    blockPath.processBypassed (buffer);
}

//==============================================================================
void PluginProcessor::startPresetModifiedTimer()
{
    // Raised before the timer starts, so changes during the first 1000 ms already count as
    // touches.
    presetTimerRunning.store (true, std::memory_order_release);
    startTimer (presetModifiedTimerId, presetModifiedTimerMs);
}

void PluginProcessor::stopPresetModifiedTimer()
{
    stopTimer (presetModifiedTimerId);
    // Lowered after the timer stops because each tick raises the flag again.
    presetTimerRunning.store (false, std::memory_order_release);
}

void PluginProcessor::timerCallback (int timerId)
{
    if (timerId == presetModifiedTimerId)
    {
        presetTimerRunning.store (true, std::memory_order_release);
        // The exchange reads and clears in one step: twenty changes within a second cause one
        // property write, and a change arriving just afterwards is kept for the next tick.
        if (parameterTouched.exchange (false))
        {
            setExtraProperty (1, Consts::redDotStateKey, Consts::extraTreeType); // the integer 1
            presetModified.store (true);
        }
    }
    else if (timerId == settingsTimerId)
    {
        blockPath.pollSettings();
    }
}
