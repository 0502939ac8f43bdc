#pragma once

#include "dsp/DSPUnit.h"
#include "engine/Synth.h"
#include "processor/DispatchGroup.h"
#include "processor/ModIndexSpace.h"
#include "processor/ModRouteTable.h"
#include "processor/ParameterValueMirror.h"
#include "processor/PendingParameters.h"
#include "processor/PresetFolder.h"
#include "processor/SwitchableKnobs.h"

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

// The plug-in's audio processor: what the format client drives. Owns the
// parameter tree and saved state, the oversamplers, the settings hand-over and
// the bridge from parameters and routes to the voice layer.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    static constexpr int numParameters = 271;
    static constexpr int numAmountParameters = PendingParameters::numAmounts;

    // Processor timers (message thread).
    static constexpr int presetModifiedTimerId = 0; // 1000 ms, started by the preset browser
    static constexpr int settingsTimerId = 9;       // 250 ms, started by prepareToPlay
    static constexpr int presetModifiedTimerMs = 1000;
    static constexpr int settingsTimerMs = 250;

    // Host values we refuse or clamp. Below 8 kHz no synthesiser setting makes
    // sense (and 0 would divide by zero downstream); 768 kHz is the highest
    // rate any interface offers. Larger host blocks are processed in pieces.
    static constexpr double minimumSampleRate = 8000.0;
    static constexpr double maximumSampleRate = 768000.0;
    static constexpr int maximumPreparedBlockSize = 8192;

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
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // VST3 validators reject a program without a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Parameter callback: any thread; writes atomics only.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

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

    // Knob switch-off (editor): the flag of a switchable knob, null for others.
    std::atomic<bool>* parameterActive (FixedParameter p) noexcept;
    bool isParameterActive (FixedParameter p) const noexcept;
    // Flips the flag and marks the knob's group, so the next block gives the
    // engine the knob's value or its off value. Any thread.
    void setParameterActive (FixedParameter p, bool active);

    // The value the engine is to get for a fixed parameter now: the tree's raw
    // value (clamped to the range, finite), or the knob's off value while it
    // is switched off. Any thread; the dispatch reads it on the audio thread.
    float engineValue (FixedParameter p) const noexcept;

    // Extra entries (message thread).
    juce::var getExtraProperty (const juce::String& key, const juce::String& childType) const;
    void setExtraProperty (const juce::var& value, const juce::String& key, const juce::String& childType);

    // Modulation matrix (message thread unless noted).
    struct RouteAmount
    {
        juce::String target;
        float amount;
    };
    juce::var getLastModSource() const;
    void setLastModSource (const juce::String& source);
    juce::StringArray getConnectedTargets (const juce::String& source) const;
    juce::StringArray getUnconnectedTargets (const juce::String& source) const;
    void setModConnection (const juce::String& source, const juce::String& target, bool connected);
    bool isModConnected (const juce::String& source, const juce::String& target) const;
    std::vector<RouteAmount> getConnectedRoutes (const juce::String& source) const;
    std::vector<RouteAmount> getUnconnectedRoutes (const juce::String& source) const;
    float getModAmount (const juce::String& source, const juce::String& target) const;
    juce::ValueTree findModMatrixTree() const;
    juce::ValueTree getOrCreateModMatrixTree (juce::UndoManager* undo);
    void normaliseModMatrixState (juce::ValueTree modMatrix);
    bool getRouteConnectionFlag (int sourceIndex, int targetIndex) const noexcept;

    // "Set Default Size": writes the size into the root's Default preset.
    void saveDefaultEditorSize (float width, float height);

    // Audio thread: re-applies every allowed route when routesDirty is set.
    void applyModMatrixChanges() noexcept;
    // Audio thread: takes every pending mark and applies it.
    void applyPendingParameters() noexcept;

    // What one route rebuild hands to the voice layer, in sending order.
    struct RouteCommand
    {
        ModSourceId source;
        ModTargetId target;
        float amount; // already divided by 1000 and curved
        bool connect;
    };
    // The last rebuild (audio-thread owned; read it only between blocks).
    const RouteCommand* getLastRouteRebuild (int& count) const noexcept
    {
        count = numRouteCommands;
        return routeCommands.data();
    }

    // LFO pitch curve: LFO1/LFO2 to a tune target use sgn(a) |a|^1.5.
    static float curveModAmount (int sourceIndex, int targetIndex, float amount) noexcept;
    // The knob curve of "VCO1 FM Amt" and "Glide Time": 0..1 onto 0..1, 0.2 at 0.7.
    static float amountTaper (float x) noexcept;
    // "Noise Level" at its floor (or switched off) reaches the engine as this:
    // the engine's 10^(dB/20) of it is exactly 0 in single precision, where
    // the -90 dB floor would still leak noise at 3e-5.
    static constexpr float noiseSilenceDb = -1000.0f;

    // The voice layer and the output effect, for tests and the editor (read
    // them only between blocks).
    Synth& getSynth() noexcept { return synth; }
    const DSPUnit& getPlateUnit() const noexcept { return plateUnit; }

    // Inspection for the editor and tests.
    int getProcessingFactor() const noexcept { return processingFactor; }
    bool isOversamplingActive() const noexcept { return oversamplingActive; }
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    double getHostSampleRate() const noexcept { return hostSampleRate; }
    int getHostBlockSize() const noexcept { return hostBlockSize; }
    double getHostBpm() const noexcept { return hostBpm; }
    bool isGroupPending (DispatchGroup g) const noexcept { return pendingParameters.isGroupPending (g); }
    bool isAmountPending (int amountIndex) const noexcept { return pendingParameters.isAmountPending (amountIndex); }
    // Position of an amount parameter among the 174, -1 when id is not one.
    int amountIndexOf (const juce::String& parameterId) const noexcept;

    //==============================================================================
    // Cross-thread flags. Each: who writes, who reads.
    std::atomic<bool> parameterTouched{false}; // parameter callback (any thread) -> timer 0
    std::atomic<bool> guiSizeChanged{false};   // editor only
    std::atomic<bool> needsReprepare{false};   // callback / timer 9 -> audio thread (exchange)
    std::atomic<bool> presetModified{false};   // timer 0 -> preset browser
    std::atomic<bool> routesDirty{true};       // loads, matrix panel, A/B -> audio thread (exchange)
    std::atomic<bool> stateRestored{false};    // setStateInformation -> editor (compare-exchange)

    // Editor state that outlives the window; only the editor touches these.
    std::array<juce::MemoryBlock, 2> abStateBlocks;
    uint32_t abSlot = 0;

private:
    Synth synth; // the voice layer; audio thread after construction

public:
    juce::String currentModSource;
    struct PanelSelection
    {
        int32_t group = -1;
        int32_t instance = 0;
        bool flag = false;
    };

private:
    class ModMatrixWatcher;

    void prepareOversampling();
    void updateProcessingRate() noexcept;
    void publishLatency(); // message thread
    void processSynthBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, int midiOffset) noexcept;
    void clearUnusedOutputs (juce::AudioBuffer<float>& buffer) noexcept;
    void clearUnusedOutputs (juce::AudioBuffer<double>& buffer) noexcept;
    // Marks what a fixed parameter's value reaches, for the next block. Any thread.
    void markForDispatch (FixedParameter p) noexcept;
    // The mirror of "VCA OUT" from its value and its switch. Any thread.
    void publishVcaOut() noexcept;
    void applyGroup (DispatchGroup group) noexcept;
    void applyArpeggiator() noexcept;
    void applyLfo (int lfo) noexcept;
    void applyFilterFollowMode() noexcept;
    bool anyVoiceSounding() noexcept;
    void applyModRoute (int sourceIndex, int targetIndex, float amount, bool connect) noexcept;
    void applyModAmount (int sourceIndex, int targetIndex, float amount) noexcept;
    void refreshRouteConnectionFlags();
    void sanitiseLoadedState (juce::ValueTree& loaded) const;
    void buildParameterIndex();
    int parameterIndexOf (const juce::String& parameterId) const noexcept;
    bool isBypassed() const noexcept { return parameterValueMirror.get (FixedParameter::bypass) != 0.0f; }

    //==============================================================================
    // Members in their fixed order (construction and destruction order
    // matter: the tree needs the mirror, the id list and the route table).
    PresetFolder presetFolder;
    double hostSampleRate = 44100.0;
    int32_t hostBlockSize = 512;
    int32_t mainBusChannelCount = 2;
    std::array<std::unique_ptr<juce::dsp::Oversampling<double>>, 2> oversamplers; // 2x, 4x
    juce::dsp::Oversampling<double>* activeOversampler = nullptr;
    std::unique_ptr<juce::dsp::DelayLine<double>> bypassDelayLine;
    int32_t outputChannelCount = 2;
    std::atomic<bool> oversamplingActive{false}; // rate update (audio/prepare thread) -> editor
    std::atomic<int32_t> reportedLatency{0};     // audio/prepare thread -> timer 9
    std::atomic<int32_t> processingFactor{2};    // likewise
    std::atomic<float> lastOsFactor{2.0f};       // rate update (audio) and timer 9 (message)
    std::atomic<int32_t> lastForceOsMode{0};     // likewise
    std::atomic<double> hostBpm{120.0};          // audio thread -> editor
    int32_t filterFollowLatched = 0;             // audio thread (dispatch)
    double semitoneRatio = 1.0;
    ParameterValueMirror parameterValueMirror;
    ModRouteTable modRouteTable;
    juce::StringArray parameterIdList;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    DSPUnit plateUnit{DSPUnit::effectMode}; // the output effect
    // Knob switches: setParameterActive (editor, any thread) -> dispatch and
    // the mirror of "VCA OUT" (audio thread, parameter callback).
    std::array<std::atomic<bool>, switchableKnobs.size()> parameterEnabled;
    juce::AudioBuffer<double> doubleWorkBuffer;

public:
    PanelSelection panelSelection;

private:
    //==============================================================================
    // Lookup tables built at construction, read-only afterwards (any thread).
    struct AmountRoute
    {
        int sourceIndex;
        int targetIndex;
    };
    struct RouteRef
    {
        int targetIndex;
        int amountIndex;
    };
    juce::HashMap<juce::String, int> parameterIndexPlusOne; // 0 = not ours
    std::array<std::atomic<float>*, numParameters> parameterValues{};
    std::array<AmountRoute, numAmountParameters> amountRoutes{};
    std::array<std::vector<RouteRef>, numModSourceKeys> routesBySourceIndex;
    std::array<juce::String, numModSourceKeys> sourceIds;         // "src" values
    std::array<juce::Identifier, numModTargetKeys> connectionIds; // "con_" + target

    // Last value each parameter was given to the callback (any thread): only a
    // real change marks the preset modified.
    std::array<std::atomic<float>, numParameters> seenValues;

    PendingParameters pendingParameters;
    std::array<std::atomic<bool>, numModSourceKeys * numModTargetKeys> routeConnectionFlags; // message -> audio
    std::array<RouteCommand, numAmountParameters> routeCommands{};                           // audio thread
    int numRouteCommands = 0;

    std::atomic<bool> presetTimerRunning{false}; // message thread -> parameter callback
    std::atomic<bool> hostRefreshPending{false}; // rate update off the message thread -> timer 9
    std::atomic<bool> prepared{false};           // prepareToPlay -> audio thread
    bool wasBypassed = false;                    // audio thread
    bool bypassDraining = false;                 // audio thread: released voices still fading while bypassed
    float appliedArpOn = -1.0f;                  // audio thread: the ARP switches the sustain last followed
    float appliedArpKeyHold = -1.0f;

    std::unique_ptr<ModMatrixWatcher> modMatrixWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
