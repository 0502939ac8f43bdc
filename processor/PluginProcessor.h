#pragma once

#include "dsp/DSPUnit.h"
#include "engine/Synth.h"
#include "processor/BlockPath.h"
#include "processor/DispatchGroup.h"
#include "processor/ModKeyMaps.h"
#include "processor/ModMatrixState.h"
#include "processor/ModRouteTable.h"
#include "processor/ParameterDispatch.h"
#include "processor/ParameterIndex.h"
#include "processor/ParameterValueMirror.h"
#include "processor/PresetFolder.h"
#include "processor/SavedState.h"

#include <array>
#include <atomic>
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

// The plug-in's audio processor: what the format client drives, and what the
// editor and the preset browser use. Owns the parameter tree, the voice layer
// and the output effect; the work is done by its parts: the parameter
// dispatch, the modulation-matrix state, the saved state and the block path.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    static constexpr int numParameters = ParameterIndex::numParameters;
    static constexpr int numAmountParameters = ParameterIndex::numAmountParameters;

    // Processor timers (message thread).
    static constexpr int presetModifiedTimerId = 0; // 1000 ms, started by the preset browser
    static constexpr int settingsTimerId = 9;       // 250 ms, started by prepareToPlay
    static constexpr int presetModifiedTimerMs = 1000;
    static constexpr int settingsTimerMs = 250;

    static constexpr double minimumSampleRate = BlockPath::minimumSampleRate;
    static constexpr double maximumSampleRate = BlockPath::maximumSampleRate;
    static constexpr int maximumPreparedBlockSize = BlockPath::maximumPreparedBlockSize;

    using RouteAmount = ModMatrixState::RouteAmount;
    using RouteCommand = ModMatrixState::RouteCommand;

    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Tavro"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    // The editor belongs to the layer above: whoever makes the processor for
    // a host (the plug-in's entry point) installs editorFactory.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // VST3 validators reject a program without a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override { savedState.save (destination); }
    void setStateInformation (const void* data, int sizeInBytes) override { savedState.restore (data, sizeInBytes); }
    // The same load for the preset browser, which must know whether the block
    // was taken: false when it was not ours and the state stayed as it was.
    bool loadStateBlock (const void* data, int sizeInBytes) { return savedState.restore (data, sizeInBytes); }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Parameter callback: any thread; writes atomics only.
    void parameterChanged (const juce::String& parameterId, float newValue) override
    {
        dispatch.parameterChanged (parameterId, newValue);
    }

    // Timers 0 and 9 (message thread).
    void timerCallback (int timerId) override;

    //==============================================================================
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return apvts; }
    const ParameterValueMirror& getMirror() const noexcept { return parameterValueMirror; }
    const juce::StringArray& getParameterIdList() const noexcept { return parameterIdList; }
    const ModRouteTable& getModRouteTable() const noexcept { return modRouteTable; }
    PresetFolder& getPresetFolder() noexcept { return presetFolder; }

    // The preset browser starts timer 0 after a load or save and stops it
    // before; the parameter callback (audio thread too) reads the running state
    // from an atomic instead of taking the timer lock.
    void startPresetModifiedTimer();
    void stopPresetModifiedTimer();

    // Knob switch-off (editor): see ParameterDispatch.
    std::atomic<bool>* parameterActive (FixedParameter p) noexcept { return dispatch.parameterActive (p); }
    bool isParameterActive (FixedParameter p) const noexcept { return dispatch.isParameterActive (p); }
    void setParameterActive (FixedParameter p, bool active) { dispatch.setParameterActive (p, active); }
    bool isParameterActive (const juce::String& parameterId) const noexcept
    {
        return dispatch.isParameterActive (parameterId);
    }
    void setParameterActive (const juce::String& parameterId, bool active)
    {
        dispatch.setParameterActive (parameterId, active);
    }
    float engineValue (FixedParameter p) const noexcept { return dispatch.engineValue (p); }

    // Extra entries (message thread).
    juce::var getExtraProperty (const juce::String& key, const juce::String& childType) const
    {
        return savedState.getExtraProperty (key, childType);
    }
    void setExtraProperty (const juce::var& value, const juce::String& key, const juce::String& childType)
    {
        savedState.setExtraProperty (value, key, childType);
    }
    // "Set Default Size": writes the size into the root's Default preset.
    void saveDefaultEditorSize (float width, float height) { savedState.saveDefaultEditorSize (width, height); }

    // Modulation matrix (message thread unless noted): see ModMatrixState.
    juce::String getLastModSource() const { return modMatrix.getLastModSource(); }
    void setLastModSource (const juce::String& source) { modMatrix.setLastModSource (source); }
    juce::StringArray getConnectedTargets (const juce::String& source) const
    {
        return modMatrix.getConnectedTargets (source);
    }
    juce::StringArray getUnconnectedTargets (const juce::String& source) const
    {
        return modMatrix.getUnconnectedTargets (source);
    }
    void setModConnection (const juce::String& source, const juce::String& target, bool connected)
    {
        modMatrix.setModConnection (source, target, connected);
    }
    bool isModConnected (const juce::String& source, const juce::String& target) const
    {
        return modMatrix.isModConnected (source, target);
    }
    std::vector<RouteAmount> getConnectedRoutes (const juce::String& source) const
    {
        return modMatrix.getConnectedRoutes (source);
    }
    std::vector<RouteAmount> getUnconnectedRoutes (const juce::String& source) const
    {
        return modMatrix.getUnconnectedRoutes (source);
    }
    float getModAmount (const juce::String& source, const juce::String& target) const
    {
        return modMatrix.getModAmount (source, target);
    }
    juce::ValueTree findModMatrixTree() const { return modMatrix.findModMatrixTree(); }
    juce::ValueTree getOrCreateModMatrixTree (juce::UndoManager* undo)
    {
        return modMatrix.getOrCreateModMatrixTree (undo);
    }
    void normaliseModMatrixState (juce::ValueTree tree) { modMatrix.normaliseModMatrixState (tree); }
    bool getRouteConnectionFlag (int sourceIndex, int targetIndex) const noexcept
    {
        return modMatrix.getRouteConnectionFlag (sourceIndex, targetIndex);
    }

    // Audio thread: re-applies every allowed route when routesDirty is set.
    void applyModMatrixChanges() noexcept { modMatrix.applyModMatrixChanges(); }
    // Audio thread: takes every pending mark and applies it.
    void applyPendingParameters() noexcept { dispatch.applyPendingParameters(); }
    // The last route rebuild (audio-thread owned; read it only between blocks).
    const RouteCommand* getLastRouteRebuild (int& count) const noexcept
    {
        return modMatrix.getLastRouteRebuild (count);
    }

    static float curveModAmount (int sourceIndex, int targetIndex, float amount) noexcept
    {
        return ModMatrixState::curveModAmount (sourceIndex, targetIndex, amount);
    }
    static float amountTaper (float x) noexcept { return ParameterDispatch::amountTaper (x); }
    static constexpr float noiseSilenceDb = ParameterDispatch::noiseSilenceDb;

    // The voice layer and the output effect, for tests and the editor (read
    // them only between blocks).
    Synth& getSynth() noexcept { return synth; }
    const DSPUnit& getPlateUnit() const noexcept { return plateUnit; }

    // Inspection for the editor and tests.
    int getProcessingFactor() const noexcept { return blockPath.getProcessingFactor(); }
    bool isOversamplingActive() const noexcept { return blockPath.isOversamplingActive(); }
    int getReportedLatency() const noexcept { return blockPath.getReportedLatency(); }
    double getHostSampleRate() const noexcept { return blockPath.getHostSampleRate(); }
    int getHostBlockSize() const noexcept { return blockPath.getHostBlockSize(); }
    double getHostBpm() const noexcept { return blockPath.getHostBpm(); }
    // Tests: the reference path without the skipping of silent blocks, and
    // how many blocks were skipped.
    void setSilenceSkipping (bool on) noexcept { blockPath.setSilenceSkipping (on); }
    int64_t getSilentBlocksSkipped() const noexcept { return blockPath.getSilentBlocksSkipped(); }
    bool isGroupPending (DispatchGroup g) const noexcept { return dispatch.isGroupPending (g); }
    bool isAmountPending (int amountIndex) const noexcept { return dispatch.isAmountPending (amountIndex); }
    // Position of an amount parameter among the 174, -1 when id is not one.
    int amountIndexOf (const juce::String& parameterId) const noexcept
    {
        return parameterIndex.amountIndexOf (parameterId);
    }

    //==============================================================================
    // Cross-thread flags. Each: who writes, who reads.
    std::atomic<bool> parameterTouched{false}; // parameter callback (any thread) -> timer 0
    std::atomic<bool> needsReprepare{false};   // callback / timer 9 -> audio thread (exchange)
    std::atomic<bool> presetModified{false};   // timer 0 -> preset browser
    std::atomic<bool> routesDirty{true};       // loads, matrix panel, A/B -> audio thread (exchange)
    std::atomic<bool> stateRestored{false};    // setStateInformation -> editor (compare-exchange)

    std::atomic<bool> matrixExpanded{false}; // main panel only (exchange on its toggle, read when built)

    // Editor state that outlives the window, never saved; only the editor
    // touches these (message thread).
    std::array<juce::MemoryBlock, 2> abStateBlocks; // saved-state blocks of slots A and B
    int abSlot = 0;                                 // 0 = A, 1 = B
    juce::String currentModSource;                  // the source the matrix panel shows
    int selectedPanelGroup = -1;                    // the main panel's keyboard selection: -1 none
    int selectedPanelInstance = 0;

    // What the editor's about box shows; set by the constructor, before any
    // editor exists.
    const juce::String wrapperTypeName;     // the format client, e.g. "VST3"
    const juce::String operatingSystemName; // e.g. "Linux"
    // The AAX deliverable: the editor, not the constructor, loads the Default
    // preset there. The format client announces itself both ways (the next
    // plug-in's type, per thread, and the process-wide client type).
    const bool isAaxInstance;

    // Makes the editor; set once, before the host sees the processor.
    using EditorFactory = std::function<juce::AudioProcessorEditor*(PluginProcessor&)>;
    EditorFactory editorFactory;

private:
    // Members in their fixed order (construction and destruction order
    // matter: the tree needs the mirror, the id list and the route table; the
    // parts need the tree and each other, in this order).
    Synth synth; // the voice layer; audio thread after construction
    PresetFolder presetFolder;
    ParameterValueMirror parameterValueMirror;
    ModRouteTable modRouteTable;
    juce::StringArray parameterIdList;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    DSPUnit plateUnit{DSPUnit::effectMode}; // the output effect
    ParameterIndex parameterIndex;
    std::atomic<bool> presetTimerRunning{false}; // message thread -> parameter callback
    ModMatrixState modMatrix;
    ParameterDispatch dispatch;
    BlockPath blockPath;
    SavedState savedState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
