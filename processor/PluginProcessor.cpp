#include "processor/PluginProcessor.h"

#include "processor/Consts.h"
#include "processor/ExtraEntries.h"
#include "processor/GlobalSettings.h"
#include "processor/ParameterLayout.h"
#include "processor/ParameterTexts.h"
#include "processor/PlaceholderEditor.h"
#include "processor/StateCodec.h"

#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};
const juce::Identifier paramType{"PARAM"};

// Tempo the engine assumes without host information, and the range it follows.
constexpr double defaultBpm = 120.0;
constexpr double minimumBpm = 20.0;
constexpr double maximumBpm = 300.0;

constexpr int routeFlagIndex (int sourceIndex, int targetIndex) noexcept
{
    return sourceIndex * numModTargetKeys + targetIndex;
}

// Equal bit patterns: a NaN from a host counts as unchanged.
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

template <typename Sample> void clearChannelsFrom (juce::AudioBuffer<Sample>& buffer, int firstChannel) noexcept
{
    for (int ch = firstChannel; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}
} // namespace

//==============================================================================
// Keeps routeConnectionFlags equal to MODMATRIX after changes that do not go
// through our setters (undo and redo, a replaced state). Message thread.
class PluginProcessor::ModMatrixWatcher : public juce::ValueTree::Listener
{
public:
    explicit ModMatrixWatcher (PluginProcessor& p) : owner (p) { owner.apvts.state.addListener (this); }
    ~ModMatrixWatcher() override { owner.apvts.state.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override
    {
        if (tree.hasType (Consts::modSourceTreeType) && tree.getParent().hasType (Consts::modMatrixTreeType))
            owner.refreshRouteConnectionFlags();
    }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
    {
        childChanged (parent, child);
    }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override
    {
        childChanged (parent, child);
    }
    void valueTreeRedirected (juce::ValueTree&) override { owner.refreshRouteConnectionFlags(); }

private:
    void childChanged (const juce::ValueTree& parent, const juce::ValueTree& child)
    {
        if (parent.hasType (Consts::modMatrixTreeType) || child.hasType (Consts::modMatrixTreeType))
            owner.refreshRouteConnectionFlags();
    }

    PluginProcessor& owner;
};

//==============================================================================
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, Consts::productNameUpper,
             ParameterLayout::createParameterLayout (parameterValueMirror, modRouteTable, parameterIdList))
{
    for (auto& flag : parameterEnabled)
        flag.store (true);

    // The voice layer and the output effect are built here, so nothing of
    // theirs is allocated later on the audio thread.
    hostBpm = defaultBpm;
    synth.prepare (44100.0);
    synth.getEngine().setTempo (defaultBpm);
    semitoneRatio = std::pow (2.0, 1.0 / 12.0);
    filterFollowLatched = 0;

    GlobalSettings::readOncePerProcess();
    lastOsFactor.store (GlobalSettings::globalOsFactor().load());
    lastForceOsMode.store (GlobalSettings::globalForceOsMode().load());

    buildParameterIndex();
    for (const auto& id : parameterIdList)
        apvts.addParameterListener (id, this);

    for (auto& flag : routeConnectionFlags)
        flag.store (false);
    modMatrixWatcher = std::make_unique<ModMatrixWatcher> (*this);

    presetFolder.setState (&apvts, &undoManager);
    // In AAX the editor loads the Default preset instead. The format client
    // announces itself both ways (the next plug-in's type, per thread, and the
    // process-wide client type); either one says AAX.
    const bool aax =
        wrapperType == wrapperType_AAX || juce::PluginHostType::jucePlugInClientCurrentWrapperType == wrapperType_AAX;
    if (!aax)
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
    modMatrixWatcher.reset();
    for (const auto& id : parameterIdList)
        apvts.removeParameterListener (id, this);
}

void PluginProcessor::buildParameterIndex()
{
    jassert (parameterIdList.size() == numParameters);

    for (int i = 0; i < parameterIdList.size() && i < numParameters; ++i)
    {
        parameterIndexPlusOne.set (parameterIdList[i], i + 1);
        parameterValues[(size_t)i] = apvts.getRawParameterValue (parameterIdList[i]);
        seenValues[(size_t)i].store (parameterValues[(size_t)i]->load());
        // From here on only real changes write the mirror: it starts on the
        // tree's values (clamped, snapped), every knob switched on.
        if (i < numFixedParameters)
            parameterValueMirror.set (static_cast<FixedParameter> (i), parameterValues[(size_t)i]->load());
    }

    // Amount parameters follow the fixed ones in route-table order.
    int amount = 0;
    for (const auto& source : modRouteTable)
    {
        const int sourceIndex = Consts::modSourceNames.indexOf (source.source);
        for (const auto& route : source.routes)
        {
            jassert (parameterIdList[numFixedParameters + amount] ==
                     ModAmountParameterId (source.source, route.target));
            const int targetIndex = Consts::modTargetNames.indexOf (route.target);
            amountRoutes[(size_t)amount] = {sourceIndex, targetIndex};
            if (sourceIndex >= 0 && targetIndex >= 0)
                routesBySourceIndex[(size_t)sourceIndex].push_back ({targetIndex, amount});
            ++amount;
        }
    }
    jassert (amount == numAmountParameters);

    for (int i = 0; i < numModSourceKeys; ++i)
        sourceIds[(size_t)i] = sanitiseForId (Consts::modSourceNames[i]);
    for (int j = 0; j < numModTargetKeys; ++j)
        connectionIds[(size_t)j] = Consts::modConnectionPrefix + sanitiseForId (Consts::modTargetNames[j]);
}

int PluginProcessor::parameterIndexOf (const juce::String& parameterId) const noexcept
{
    // Hashing and comparing a String allocates nothing: safe on the audio thread.
    return parameterIndexPlusOne[parameterId] - 1;
}

int PluginProcessor::amountIndexOf (const juce::String& parameterId) const noexcept
{
    const int index = parameterIndexOf (parameterId);
    return index >= numFixedParameters ? index - numFixedParameters : -1;
}

//==============================================================================
bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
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
    return new PlaceholderEditor (*this);
}

//==============================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A rate of 0 (some hosts before their device is open) or a nonsensical one
    // is refused: the last good rate stays.
    if (std::isfinite (sampleRate) && sampleRate >= minimumSampleRate)
        hostSampleRate = std::min (sampleRate, maximumSampleRate);
    if (maximumBlockSize > 0)
        hostBlockSize = std::min (maximumBlockSize, maximumPreparedBlockSize);

    outputChannelCount = std::max (1, getTotalNumOutputChannels());
    const auto* mainBus = getBus (false, 0);
    mainBusChannelCount = mainBus != nullptr ? mainBus->getNumberOfChannels() : 0;

    prepareOversampling();
    // The largest factor's rate, so a later switch between blocks allocates nothing.
    plateUnit.reserveEffect (4.0 * hostSampleRate);
    synth.reserveRate (4.0 * hostSampleRate);
    updateProcessingRate();
    startTimer (settingsTimerId, settingsTimerMs);

    // Everything reaches the engine again at the new rate. Only marks: the
    // mirror already holds every value, and rewriting it here could undo a
    // change the host makes meanwhile on another thread.
    pendingParameters.markAll();

    const int workChannels = std::max (1, mainBusChannelCount);
    if (doubleWorkBuffer.getNumChannels() != workChannels || doubleWorkBuffer.getNumSamples() != hostBlockSize)
        doubleWorkBuffer.setSize (workChannels, hostBlockSize);

    prepared.store (true, std::memory_order_release);
}

void PluginProcessor::prepareOversampling()
{
    using Filter = juce::dsp::Oversampling<double>::FilterType;
    for (size_t k = 1; k <= 2; ++k)
    {
        auto oversampler = std::make_unique<juce::dsp::Oversampling<double>> (
            (size_t)outputChannelCount, k, Filter::filterHalfBandPolyphaseIIR, false, true);
        oversampler->initProcessing ((size_t)hostBlockSize);
        oversampler->reset();
        oversamplers[k - 1] = std::move (oversampler);
    }
    activeOversampler = nullptr;

    // 64 samples covers the latency of either oversampler.
    bypassDelayLine = std::make_unique<juce::dsp::DelayLine<double>> (64);
    bypassDelayLine->prepare ({hostSampleRate, (juce::uint32)hostBlockSize, (juce::uint32)outputChannelCount});
    bypassDelayLine->reset();
}

void PluginProcessor::updateProcessingRate() noexcept
{
    // Runs from prepareToPlay and on the audio thread: it only selects an
    // oversampler built by prepareOversampling and allocates nothing.
    const int32_t forceMode = GlobalSettings::globalForceOsMode().load();
    const bool oversample = forceMode == 1   ? true
                            : forceMode == 2 ? false
                                             : parameterValueMirror.get (FixedParameter::oversampling) > 0.5f;

    const auto setting = (int32_t)std::lround (GlobalSettings::globalOsFactor().load());
    int32_t factor = 1;
    if (oversample)
        factor = (setting == 2 || setting == 4) ? setting : 2;
    lastForceOsMode.store (forceMode);
    lastOsFactor.store ((float)setting);

    auto* oversampler = factor == 1 ? nullptr : oversamplers[factor == 2 ? 0 : 1].get();
    if (oversampler == nullptr)
        factor = 1; // not prepared yet: run at the host rate

    // Both were sized for 4x of this host rate in prepareToPlay: on the audio
    // thread this only re-initialises.
    const double rate = (double)factor * hostSampleRate;
    synth.setSampleRate (rate);
    plateUnit.prepare (
        {rate, (juce::uint32) (factor * hostBlockSize), (juce::uint32)std::max (1, mainBusChannelCount)});

    int32_t latency = 0;
    if (oversampler != nullptr)
    {
        oversampler->reset();
        latency = (int32_t)std::lround (oversampler->getLatencyInSamples());
    }
    activeOversampler = oversampler;
    oversamplingActive = oversampler != nullptr;
    processingFactor = factor;

    reportedLatency.store (latency);
    if (bypassDelayLine != nullptr)
    {
        bypassDelayLine->setDelay ((double)latency);
        bypassDelayLine->reset();
    }

    // The host is told on the message thread: at once when we are on it, else
    // timer 9 picks it up (no message posting, no lock on the audio thread).
    if (juce::MessageManager::existsAndIsCurrentThread())
        publishLatency();
    else
        hostRefreshPending.store (true, std::memory_order_release);
}

void PluginProcessor::publishLatency()
{
    setLatencySamples (reportedLatency.load());
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails::getDefaultFlags());
}

//==============================================================================
void PluginProcessor::clearUnusedOutputs (juce::AudioBuffer<float>& buffer) noexcept
{
    clearChannelsFrom (buffer, getTotalNumInputChannels());
}

void PluginProcessor::clearUnusedOutputs (juce::AudioBuffer<double>& buffer) noexcept
{
    clearChannelsFrom (buffer, getTotalNumInputChannels());
}

void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    clearUnusedOutputs (buffer);
    applyModMatrixChanges();

    const int n = buffer.getNumSamples();
    if (n == 0 || !prepared.load (std::memory_order_acquire))
        return;

    // A block larger than prepared is rendered in pieces of the prepared size.
    for (int start = 0; start < n; start += hostBlockSize)
    {
        const int length = std::min (hostBlockSize, n - start);
        juce::AudioBuffer<double> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processSynthBlock (piece, midi, start);
    }
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    clearUnusedOutputs (buffer);
    applyModMatrixChanges();

    const int n = buffer.getNumSamples();
    if (n == 0 || !prepared.load (std::memory_order_acquire))
        return;

    // The work buffer was sized in prepareToPlay; it is never enlarged here.
    // Channels beyond it stay cleared.
    const int channels = std::min (buffer.getNumChannels(), doubleWorkBuffer.getNumChannels());
    const int pieceLength = std::min (hostBlockSize, doubleWorkBuffer.getNumSamples());
    for (int start = 0; start < n; start += pieceLength)
    {
        const int length = std::min (pieceLength, n - start);
        juce::AudioBuffer<double> piece (doubleWorkBuffer.getArrayOfWritePointers(), channels, 0, length);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* in = buffer.getReadPointer (ch, start);
            double* out = piece.getWritePointer (ch);
            for (int i = 0; i < length; ++i)
                out[i] = (double)in[i];
        }

        processSynthBlock (piece, midi, start);

        for (int ch = 0; ch < channels; ++ch)
        {
            const double* in = piece.getReadPointer (ch);
            float* out = buffer.getWritePointer (ch, start);
            for (int i = 0; i < length; ++i)
                out[i] = (float)in[i];
        }
    }
}

void PluginProcessor::processSynthBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi,
                                         int midiOffset) noexcept
{
    const int n = buffer.getNumSamples();

    // 1. Host position: tempo and play state. No position counts as stopped.
    bool playing = false;
    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            playing = position->getIsPlaying();
            double bpm = position->getBpm().orFallback (defaultBpm);
            if (!std::isfinite (bpm))
                bpm = defaultBpm;
            bpm = juce::jlimit (minimumBpm, maximumBpm, bpm);
            if (bpm != hostBpm)
            {
                hostBpm = bpm;
                synth.getEngine().setTempo (bpm);
                // The groups that read the tempo; marked, not re-sent, so host
                // automation of their switches arriving meanwhile is kept.
                for (const auto p : {FixedParameter::arpBpm, FixedParameter::lfo1Bpm, FixedParameter::lfo2Bpm})
                    markForDispatch (p);
            }
        }
    }

    // 2. Oversampling settings changed since the last block.
    if (needsReprepare.exchange (false, std::memory_order_acq_rel))
        updateProcessingRate();

    // 3. Every parameter value set since the last block, on any thread.
    applyPendingParameters();

    // 4. MIDI. While bypassed nothing is queued, so un-bypassing plays no burst
    // of stale events; entering bypass releases every note.
    const bool bypassed = isBypassed();
    if (bypassed && !wasBypassed)
    {
        // Release every note now and let the releases run out unheard, so
        // un-bypassing resumes no stale tail.
        synth.queueNoteEvent (-1, 0, -1, 0);
        bypassDraining = true;
    }
    wasBypassed = bypassed;

    if (!bypassed)
    {
        const int f = oversamplingActive.load() ? processingFactor.load() : 1;
        for (const auto metadata : midi)
        {
            const int position = metadata.samplePosition - midiOffset;
            if (position < 0 || position >= n || metadata.numBytes < 1 || metadata.numBytes > 3)
                continue; // another piece's event, or system exclusive
            juce::uint8 message[4] = {0, 0, 0, 0};
            std::memcpy (message, metadata.data, (size_t)metadata.numBytes);
            synth.handleMidiMessage (message, position * f);
        }
    }

    // 5. Bypass: the block stays as cleared. Released voices still fading are
    // rendered into it and thrown away until none sounds.
    if (bypassed)
    {
        if (bypassDraining)
        {
            const int drainChannels = std::min (buffer.getNumChannels(), outputChannelCount);
            if (drainChannels >= 1)
            {
                synth.renderBlock (buffer.getWritePointer (0), drainChannels > 1 ? buffer.getWritePointer (1) : nullptr,
                                   playing, n);
                for (int ch = 0; ch < drainChannels; ++ch)
                    buffer.clear (ch, 0, n);
            }
            bypassDraining = drainChannels >= 1 && anyVoiceSounding();
        }
        return;
    }
    bypassDraining = false;

    // 6. Render at the processing rate, output effect, output level, down-sample.
    const juce::ScopedLock callbackLock (getCallbackLock());
    const int channels = std::min (buffer.getNumChannels(), outputChannelCount);
    if (channels < 1)
        return;

    juce::dsp::AudioBlock<double> hostBlock =
        juce::dsp::AudioBlock<double> (buffer).getSubsetChannelBlock (0, (size_t)channels);
    juce::dsp::AudioBlock<double> rendered = hostBlock;
    const bool oversampled = oversamplingActive && activeOversampler != nullptr;
    if (oversampled)
    {
        hostBlock.clear();
        rendered = activeOversampler->processSamplesUp (hostBlock);
    }

    const int m = (int)rendered.getNumSamples();
    double* channelData[2] = {rendered.getChannelPointer (0),
                              rendered.getNumChannels() > 1 ? rendered.getChannelPointer (1) : nullptr};
    const int renderedChannels = channelData[1] != nullptr ? 2 : 1;
    synth.renderBlock (channelData[0], channelData[1], playing, m);

    // A view of the rendered channels; up to two channel pointers fit in the
    // buffer's own space, so this allocates nothing.
    juce::AudioBuffer<double> effectView (channelData, renderedChannels, m);
    plateUnit.processEffect (effectView);
    for (int ch = renderedChannels; ch < (int)rendered.getNumChannels(); ++ch)
        rendered.getSingleChannelBlock ((size_t)ch).clear();

    // "VCA OUT" in dB, -12..+12.
    const double gain = std::pow (10.0, (double)parameterValueMirror.get (FixedParameter::vcaOut) / 20.0);
    rendered.multiplyBy (gain);

    if (oversampled)
        activeOversampler->processSamplesDown (hostBlock);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    // Not called by the format clients (they drive our own Bypass parameter);
    // delays the block by the reported latency, so a host bypass lines up.
    juce::ScopedNoDenormals noDenormals;
    if (bypassDelayLine == nullptr)
        return;
    const int channels = std::min (buffer.getNumChannels(), outputChannelCount);
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            bypassDelayLine->pushSample (ch, data[i]);
            data[i] = bypassDelayLine->popSample (ch);
        }
    }
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    if (bypassDelayLine == nullptr)
        return;
    const int channels = std::min (buffer.getNumChannels(), outputChannelCount);
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            bypassDelayLine->pushSample (ch, (double)data[i]);
            data[i] = (float)bypassDelayLine->popSample (ch);
        }
    }
}

//==============================================================================
void PluginProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    const int index = parameterIndexOf (parameterId);
    if (index < 0)
        return;

    // The editor re-sends "VCA OUT" with its mirror, which holds 0 dB while the
    // knob is off: the parameter's own value is the tree's.
    if (index == (int)FixedParameter::vcaOut)
        newValue = parameterValues[(size_t)index]->load();

    // Only a real change marks the preset modified, not a value already seen
    // (the editor's re-send of "VCA OUT").
    const float previous = seenValues[(size_t)index].exchange (newValue);
    if (previous != newValue && presetTimerRunning.load (std::memory_order_acquire))
        parameterTouched.store (true, std::memory_order_release);

    if (index >= numFixedParameters)
    {
        pendingParameters.markAmount (index - numFixedParameters);
        return;
    }

    const auto p = static_cast<FixedParameter> (index);
    const auto group = dispatchGroupOf (p);
    if (group == DispatchGroup::none)
        return; // InfoDump

    if (p == FixedParameter::vcaOut)
        publishVcaOut();
    else
        parameterValueMirror.set (p, newValue);

    if (p == FixedParameter::oversampling)
        needsReprepare.store (true, std::memory_order_release);

    markForDispatch (p);
}

void PluginProcessor::markForDispatch (FixedParameter p) noexcept
{
    const auto group = dispatchGroupOf (p);
    if (!isMirrorOnlyGroup (group))
        pendingParameters.markGroup (group);
    pendingParameters.markGroup (secondaryDispatchGroupOf (p));
}

void PluginProcessor::publishVcaOut() noexcept
{
    // While off the level is unity; switched back on it returns to the
    // parameter's own value (the tree's, not the 0 dB the mirror held).
    // The host's thread (after a change) and the editor's (after a switch)
    // both write this slot from the two sources. Each re-reads them after its
    // store and stores again if either moved, so the slot ends on the latest
    // pair in any interleaving; sequentially consistent, so a source changed
    // before the other side's store is seen. A retry means the other side has
    // just changed a source: lock-free.
    auto& tree = *parameterValues[(size_t)FixedParameter::vcaOut];
    auto& enabled = parameterEnabled[(size_t)switchableKnobIndex (FixedParameter::vcaOut)];
    auto& slot = parameterValueMirror[FixedParameter::vcaOut];
    for (;;)
    {
        const float value = tree.load();
        const bool on = enabled.load();
        slot.store (on ? value : 0.0f);
        if (sameBits (tree.load(), value) && enabled.load() == on)
            return;
    }
}

void PluginProcessor::applyPendingParameters() noexcept
{
    for (int g = 0; g < numDispatchGroups; ++g)
    {
        const auto group = static_cast<DispatchGroup> (g);
        if (!isMirrorOnlyGroup (group) && pendingParameters.takeGroup (group))
            applyGroup (group);
    }

    for (int a = 0; a < numAmountParameters; ++a)
    {
        if (!pendingParameters.takeAmount (a))
            continue;
        const auto& route = amountRoutes[(size_t)a];
        const float x = parameterValues[(size_t)(numFixedParameters + a)]->load() / 1000.0f;
        applyModAmount (route.sourceIndex, route.targetIndex, curveModAmount (route.sourceIndex, route.targetIndex, x));
    }
}

float PluginProcessor::amountTaper (float x) noexcept
{
    if (x <= 0.7f)
    {
        const float t = juce::jlimit (0.0f, 1.0f, x / 0.7f);
        return 0.2f * std::pow (t, 1.5f);
    }
    const double t = juce::jlimit (0.0, 1.0, ((double)x - 0.7) / 0.3);
    return (float)((double)0.2f + (double)0.8f * t * t);
}

bool PluginProcessor::anyVoiceSounding() noexcept
{
    auto& engine = synth.getEngine();
    for (int v = 0; v < Synth::numVoices; ++v)
        if (engine.isVoiceSounding (v))
            return true;
    return false;
}

void PluginProcessor::applyGroup (DispatchGroup group) noexcept
{
    // Audio thread only, before the block renders. Every value comes from the
    // tree (clamped, finite) or is the knob's off value.
    using P = FixedParameter;
    using G = DispatchGroup;
    const auto v = [this] (P p) { return engineValue (p); };
    const auto i = [this] (P p) { return (int)engineValue (p); }; // truncates toward zero
    const auto on = [this] (P p) { return engineValue (p) != 0.0f; };
    auto& engine = synth.getEngine();

    const auto envelope = [&] (int e, P attack, P decay, P sustain, P release)
    { synth.setEnvelope (e, v (attack) / 1.2, v (decay) / 1.62, v (sustain), v (release) / 1.62); };
    const auto range = [&] (int o, P p) { synth.setOscillatorRange (o, (int)(v (p) + 1.0)); };
    const auto gain = [&] (int o, P p)
    {
        const float g = v (p);
        synth.setOscillatorGain (o, g);
        synth.setOscillatorEnabled (o, g > -40.0f);
    };
    const auto tune = [&] (int o, P p) { synth.setOscillatorTune (o, std::pow (semitoneRatio, (double)v (p))); };
    const auto filter = [&] (int f, P type, P freq, P res, P keyB, P eg2, P pan)
    { synth.setFilter (f, i (type), v (freq), v (res), v (keyB), v (eg2), v (pan)); };

    switch (group)
    {
        case G::eg1:
            envelope (0, P::eg1Attack, P::eg1Decay, P::eg1Sustain, P::eg1Release);
            break;
        case G::eg2:
            envelope (1, P::eg2Attack, P::eg2Decay, P::eg2Sustain, P::eg2Release);
            break;
        case G::eg3:
            envelope (2, P::eg3Attack, P::eg3Decay, P::eg3Sustain, P::eg3Release);
            break;
        case G::vco1Range:
            range (0, P::vco1Range);
            break;
        case G::vco1Gain:
            gain (0, P::vco1Gain);
            break;
        case G::vco1Tune:
            tune (0, P::vco1Tune);
            break;
        case G::vco1Width:
            synth.setOscillatorWidth (0, v (P::vco1Width));
            break;
        case G::vco1Wave:
            synth.setOscillatorWave (0, v (P::vco1Wave));
            break;
        case G::vco1ToF1:
            synth.setRoutingSwitch (0, i (P::vco1ToF1) != 0);
            break;
        case G::vco1ToF2:
            synth.setRoutingSwitch (1, i (P::vco1ToF2) != 0);
            break;
        case G::vco1Fm:
            // A switched-off amount is 0 after the taper (engineValue gives 0).
            synth.setFrequencyModulation (i (P::vco1Fm), amountTaper (v (P::vco1FmAmt)));
            break;
        case G::vco2Range:
            range (1, P::vco2Range);
            break;
        case G::vco2Gain:
            gain (1, P::vco2Gain);
            break;
        case G::vco2Tune:
            tune (1, P::vco2Tune);
            break;
        case G::vco2Width:
            synth.setOscillatorWidth (1, v (P::vco2Width));
            break;
        case G::vco2Wave:
            synth.setOscillatorWave (1, v (P::vco2Wave));
            break;
        case G::vco2Trig:
            // Also re-applied by a "Playing Mode" change (see parameterChanged).
            synth.setOscillatorKeySync (on (P::vco2TrigSw) && on (P::playingMode));
            synth.setOscillatorTrigger (1, i (P::vco2SyncSw) != 0, i (P::vco2TrigSw) != 0);
            break;
        case G::vco2KeyOff:
            // After the VCO2 tune group (table order): the tune it restores is set.
            synth.setOscillatorKeyboardOff (1, i (P::vco2KeyOffSw) != 0);
            break;
        case G::vco2ToF1:
            synth.setRoutingSwitch (2, i (P::vco2ToF1) != 0);
            break;
        case G::vco2ToF2:
            synth.setRoutingSwitch (3, i (P::vco2ToF2) != 0);
            break;
        case G::vco3Shape:
        {
            const int r = i (P::vco3Range);
            const int index = (r == 0 || r == 2 || r == 3 || r == 4) ? r : 1;
            static constexpr double widths[] = {0.0, 0.33, 0.66, 1.0};
            const int shape = i (P::vco3Shape);
            const double w = shape >= 0 && shape <= 3 ? widths[shape] : 0.0;
            synth.setOscillatorWidth (2, 0.5); // engine and the 16 voice units
            synth.setOscillatorRange (2, index);
            synth.setOscillatorWave (2, w);
            break;
        }
        case G::vco3Gain:
            gain (2, P::vco3Gain);
            break;
        case G::vco3Tune:
            tune (2, P::vco3Tune);
            break;
        case G::vco3Trig:
            synth.setOscillatorTrigger (2, false, i (P::vco3TrigSw) != 0);
            break;
        case G::vco3ToF1:
            synth.setRoutingSwitch (4, i (P::vco3ToF1) != 0);
            break;
        case G::vco3ToF2:
            synth.setRoutingSwitch (5, i (P::vco3ToF2) != 0);
            break;
        case G::vcf1:
            filter (0, P::vcf1Type, P::vcf1Freq, P::vcf1Res, P::vcf1KeyB, P::vcf1Eg2Amt, P::vcf1Pan);
            applyFilterFollowMode();
            break;
        case G::vcf2:
            filter (1, P::vcf2Type, P::vcf2Freq, P::vcf2Res, P::vcf2KeyB, P::vcf2Eg2Amt, P::vcf2Pan);
            break;
        case G::noise:
        {
            // The floor (and the switched-off knob, which sends the floor) is silence.
            const float level = v (P::noiseLevel);
            const float floor = specOf (P::noiseLevel).start;
            engine.setNoise (i (P::noiseType), v (P::noiseLpf), v (P::noiseLpfRes), v (P::noiseHpf), v (P::noiseHpfRes),
                             level <= floor ? noiseSilenceDb : level, v (P::noisePan));
            break;
        }
        case G::arp:
            applyArpeggiator();
            break;
        case G::arpSteps:
            engine.setArpSteps ((int)(v (P::arpLastStep) - 1.0f), i (P::arpStep1), i (P::arpStep2), i (P::arpStep3),
                                i (P::arpStep4), i (P::arpStep5));
            break;
        case G::lfo1:
            applyLfo (0);
            break;
        case G::lfo2:
            applyLfo (1);
            break;
        case G::glide:
            engine.setGlide (amountTaper (v (P::glideTime)) * 3000.0f, i (P::glideType), i (P::glideCurve));
            break;
        case G::playingMode:
        {
            const bool poly = v (P::playingMode) != 0.0f;
            const bool unison = v (P::unison) > 0.0f;
            const double dB = unison ? (poly ? -5.0 : -1.0) : 0.0;
            synth.setPlayingMode (poly ? 3 : 2, i (P::unison) + 1, std::pow (10.0, dB / 20.0));
            break;
        }
        case G::voiceDetune:
            synth.setUnisonDetune (v (P::voiceDetune));
            break;
        case G::masterTune:
            synth.setMasterTune (v (P::masterTune) / 100.0);
            break;
        case G::pbRange:
            synth.setPitchBendRange (v (P::pbRange));
            break;
        case G::plate:
            plateUnit.setEffectAmount (100.0f * std::sqrt (std::max (0.0f, v (P::plate)) / 100.0f));
            break;
        case G::bypass:
        case G::vcaOut:
        case G::oversampling:
        case G::count:
        case G::none:
            break; // mirror only
    }
}

void PluginProcessor::applyFilterFollowMode() noexcept
{
    using P = FixedParameter;
    auto& engine = synth.getEngine();
    const int mode = (int)engineValue (P::vcf1ToF2Mode);
    if (mode == 2) // SERIAL
    {
        synth.setRoutingSwitch (6, true);
        filterFollowLatched = 0;
        synth.setFilterFollow (false);
        engine.setFilterFollow (false);
    }
    else if (mode == 1) // FOLLOW: latched, so the reference is taken once
    {
        if (filterFollowLatched == 0)
        {
            filterFollowLatched = 1;
            synth.setFilterFollow (true);
            engine.setFilterFollow (true);
        }
        synth.setRoutingSwitch (6, false);
    }
    else
    {
        filterFollowLatched = 0;
        synth.setFilterFollow (false);
        engine.setFilterFollow (false);
        synth.setRoutingSwitch (6, false);
    }
}

void PluginProcessor::applyArpeggiator() noexcept
{
    using P = FixedParameter;
    auto& engine = synth.getEngine();
    const float rate = engineValue (P::arpRate);
    const float arpOn = engineValue (P::arpOn);
    const float keyHold = engineValue (P::arpKeyHold);

    static constexpr int engineModes[] = {0, 2, 1};
    const int mode = (int)engineValue (P::arpMode);
    const int engineMode = mode >= 0 && mode <= 2 ? engineModes[mode] : 0;
    const int division = ParameterTexts::arpDivisionIndex (rate);

    engine.setArpHoldMode ((int)engineValue (P::arpHoldMode) != 0);
    engine.setArpeggiator ((int)arpOn, engineMode, (int)engineValue (P::arpRange), rate, (int)engineValue (P::arpBpm),
                           Consts::arpSyncBeats[(size_t)division]);

    // This group is re-applied by every tempo change and host preparation: the
    // sustain follows the switches only when one of them changed, so a held
    // pedal survives a tempo ramp.
    if (arpOn == appliedArpOn && keyHold == appliedArpKeyHold)
        return;
    appliedArpOn = arpOn;
    appliedArpKeyHold = keyHold;
    const bool sustain = arpOn > 0.5f && (int)keyHold != 0;
    synth.setSustainState (sustain);
    engine.setSustain (sustain);
}

void PluginProcessor::applyLfo (int lfo) noexcept
{
    using P = FixedParameter;
    const bool first = lfo == 0;
    const float rate = engineValue (first ? P::lfo1Rate : P::lfo2Rate);
    const int division = ParameterTexts::lfoDivisionIndex (rate);
    auto& engine = synth.getEngine();
    engine.setLfo (lfo, (int)engineValue (first ? P::lfo1Wave : P::lfo2Wave), 2.0f * rate,
                   engineValue (first ? P::lfo1Delay : P::lfo2Delay),
                   (int)engineValue (first ? P::lfo1Bpm : P::lfo2Bpm), Consts::lfoSyncBeats[(size_t)division],
                   (int)engineValue (first ? P::lfo1Trig : P::lfo2Trig), first ? 0 : (int)engineValue (P::lfo2Mono));
    engine.setLfoDepth (lfo, engineValue (first ? P::lfo1Depth : P::lfo2Depth));
}

std::atomic<bool>* PluginProcessor::parameterActive (FixedParameter p) noexcept
{
    const int k = switchableKnobIndex (p);
    return k < 0 ? nullptr : &parameterEnabled[(size_t)k];
}

bool PluginProcessor::isParameterActive (FixedParameter p) const noexcept
{
    const int k = switchableKnobIndex (p);
    return k < 0 || parameterEnabled[(size_t)k].load (std::memory_order_acquire);
}

void PluginProcessor::setParameterActive (FixedParameter p, bool active)
{
    auto* flag = parameterActive (p);
    if (flag == nullptr)
        return;
    flag->store (active);
    // The knob's value has not changed: its mirror stays as the parameter
    // callback left it (a re-send of it could undo host automation arriving
    // meanwhile), only "VCA OUT" shows the switch in its mirror.
    if (p == FixedParameter::vcaOut)
        publishVcaOut();
    markForDispatch (p);
}

float PluginProcessor::engineValue (FixedParameter p) const noexcept
{
    const int k = switchableKnobIndex (p);
    if (k >= 0 && !parameterEnabled[(size_t)k].load (std::memory_order_acquire))
        return switchableKnobs[(size_t)k].offValue;

    // The tree's raw value is the clamped one; a table default may lie off the
    // range (a 0..4 knob whose default reads 5), which the engine never sees.
    const auto& spec = specOf (p);
    const float raw = parameterValues[(size_t)p]->load (std::memory_order_relaxed);
    if (!std::isfinite (raw))
        return juce::jlimit (spec.start, spec.end, spec.defaultValue);
    return juce::jlimit (spec.start, spec.end, raw);
}

//==============================================================================
void PluginProcessor::startPresetModifiedTimer()
{
    presetTimerRunning.store (true, std::memory_order_release);
    startTimer (presetModifiedTimerId, presetModifiedTimerMs);
}

void PluginProcessor::stopPresetModifiedTimer()
{
    stopTimer (presetModifiedTimerId);
    presetTimerRunning.store (false, std::memory_order_release);
}

void PluginProcessor::timerCallback (int timerId)
{
    if (timerId == presetModifiedTimerId)
    {
        presetTimerRunning.store (true, std::memory_order_release);
        if (parameterTouched.exchange (false))
        {
            setExtraProperty (true, Consts::redDotStateKey, Consts::extraTreeType);
            presetModified.store (true);
        }
    }
    else if (timerId == settingsTimerId)
    {
        const float osFactor = GlobalSettings::globalOsFactor().load();
        if (osFactor != lastOsFactor.load())
        {
            lastOsFactor.store (osFactor);
            needsReprepare.store (true, std::memory_order_release);
        }
        const int32_t forceMode = GlobalSettings::globalForceOsMode().load();
        if (forceMode != lastForceOsMode.load())
        {
            lastForceOsMode.store (forceMode);
            needsReprepare.store (true, std::memory_order_release);
        }
        if (hostRefreshPending.exchange (false, std::memory_order_acq_rel))
            publishLatency();
    }
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    StateCodec::encode (apvts.copyState(), destination);
}

void PluginProcessor::sanitiseLoadedState (juce::ValueTree& loaded) const
{
    for (int i = loaded.getNumChildren(); --i >= 0;)
    {
        auto child = loaded.getChild (i);
        const bool namesParameter = parameterIndexOf (child.getProperty (idProperty).toString()) >= 0;

        // The framework's tree connects a parameter to ANY child carrying its
        // id; only PARAM children may drive parameters.
        if (!child.hasType (paramType))
        {
            if (namesParameter)
                loaded.removeChild (i, nullptr);
            continue;
        }

        // A value that is not a finite number is ignored: the parameter then
        // takes its default, as for a PARAM without a value.
        if (child.hasProperty (valueProperty) && !std::isfinite ((double)child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
    }
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    std::unique_ptr<juce::XmlElement> xml;
    if (data != nullptr && sizeInBytes > 0)
        xml = StateCodec::decode (data, (size_t)sizeInBytes);

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (Consts::productNameUpper) &&
        xml->getNumChildElements() <= StateCodec::maximumRootChildren)
    {
        const auto loaded = juce::ValueTree::fromXml (*xml);
        if (loaded.isValid())
        {
            // Our own type, whatever the letter case of the stored root.
            juce::ValueTree state (Consts::productNameUpper);
            state.copyPropertiesAndChildrenFrom (loaded, nullptr);
            StateCodec::removeRepeatedProperties (state);
            sanitiseLoadedState (state);

            apvts.replaceState (state);
            // Write the parameters' snapped values into the tree now, so the
            // tree's own later flush records nothing in the undo history.
            apvts.copyState();
            // The flush skips a parameter whose value did not change, so a
            // stored value off range or off grid that the parameter already
            // held clamped would stay in the tree and be saved again: every
            // PARAM child gets its parameter's value.
            for (auto child : apvts.state)
            {
                const int index = child.hasType (paramType) ? parameterIndexOf (child[idProperty].toString()) : -1;
                if (index >= 0)
                    child.setProperty (valueProperty, parameterValues[(size_t)index]->load(), nullptr);
            }
            undoManager.clearUndoHistory();
        }
    }

    // Also after a rejected block: without the undo manager, so a load never
    // leaves an undo step.
    normaliseModMatrixState (getOrCreateModMatrixTree (nullptr));

    routesDirty.store (true, std::memory_order_release);
    stateRestored.store (true, std::memory_order_release);
}

juce::var PluginProcessor::getExtraProperty (const juce::String& key, const juce::String& childType) const
{
    return ExtraEntries::get (apvts.state, key, childType);
}

void PluginProcessor::setExtraProperty (const juce::var& value, const juce::String& key, const juce::String& childType)
{
    // An entry named like a parameter would drive that parameter on the next
    // load (the tree connects by id alone); such keys are refused.
    if (parameterIndexOf (key) >= 0)
        return;
    ExtraEntries::set (apvts.state, value, key, childType, &undoManager);
}

//==============================================================================
void PluginProcessor::saveDefaultEditorSize (float width, float height)
{
    const auto presets = presetFolder.findPresetFiles();

    juce::File file;
    for (const auto& candidate : presets)
        if (PresetFolder::isDefaultPresetName (candidate) && candidate.getParentDirectory() == presetFolder.getRoot())
            file = candidate;
    if (file == juce::File())
        return;

    juce::MemoryBlock block;
    if (!StateCodec::readFile (file, block))
        return;
    auto xml = StateCodec::decode (block.getData(), block.getSize());
    if (xml == nullptr)
        return;

    if (xml->getTagName().equalsIgnoreCase (Consts::productNameUpper))
    {
        bool widthFound = false, heightFound = false;
        for (auto* child : xml->getChildWithTagNameIterator (Consts::extraTreeType))
        {
            const auto key = child->getStringAttribute (idProperty);
            if (key == Consts::widthKey)
            {
                child->setAttribute (valueProperty, (double)width);
                widthFound = true;
            }
            else if (key == Consts::heightKey)
            {
                child->setAttribute (valueProperty, (double)height);
                heightFound = true;
            }
        }
        // The size the user chose, also when the entries were missing.
        const auto addEntry = [&xml] (const juce::String& key, float value)
        {
            auto* entry = xml->createNewChildElement (Consts::extraTreeType);
            entry->setAttribute (idProperty, key);
            entry->setAttribute (valueProperty, (double)value);
        };
        if (!widthFound)
            addEntry (Consts::widthKey, width);
        if (!heightFound)
            addEntry (Consts::heightKey, height);
    }

    juce::MemoryBlock out;
    StateCodec::encode (*xml, out);
    juce::TemporaryFile temporary (file);
    if (temporary.getFile().replaceWithData (out.getData(), out.getSize()))
        temporary.overwriteTargetFileWithTemporary();
}

//==============================================================================
juce::ValueTree PluginProcessor::findModMatrixTree() const
{
    return apvts.state.getChildWithName (Consts::modMatrixTreeType);
}

juce::ValueTree PluginProcessor::getOrCreateModMatrixTree (juce::UndoManager* undo)
{
    auto modMatrix = findModMatrixTree();
    if (!modMatrix.isValid())
    {
        modMatrix = juce::ValueTree (Consts::modMatrixTreeType);
        apvts.state.appendChild (modMatrix, undo);
    }
    return modMatrix;
}

juce::var PluginProcessor::getLastModSource() const
{
    const auto modMatrix = findModMatrixTree();
    return modMatrix.isValid() ? modMatrix.getProperty (Consts::lastSourceProperty) : juce::var();
}

void PluginProcessor::setLastModSource (const juce::String& source)
{
    getOrCreateModMatrixTree (&undoManager).setProperty (Consts::lastSourceProperty, source, &undoManager);
}

void PluginProcessor::setModConnection (const juce::String& source, const juce::String& target, bool connected)
{
    auto modMatrix = getOrCreateModMatrixTree (&undoManager);
    const auto s = sanitiseForId (source);
    const auto t = sanitiseForId (target);

    auto group = modMatrix.getChildWithProperty (Consts::modSourceProperty, s);
    if (!group.isValid())
    {
        group = juce::ValueTree (Consts::modSourceTreeType);
        group.setProperty (Consts::modSourceProperty, s, &undoManager);
        modMatrix.appendChild (group, &undoManager);
    }
    group.setProperty (Consts::modConnectionPrefix + t, connected, &undoManager);

    const int i = Consts::modSourceNames.indexOf (source);
    const int j = Consts::modTargetNames.indexOf (target);
    if (i >= 0 && j >= 0)
        routeConnectionFlags[(size_t)routeFlagIndex (i, j)].store (isModConnected (source, target),
                                                                   std::memory_order_release);
}

bool PluginProcessor::isModConnected (const juce::String& source, const juce::String& target) const
{
    const auto modMatrix = findModMatrixTree();
    if (!modMatrix.isValid())
        return false;
    const auto group = modMatrix.getChildWithProperty (Consts::modSourceProperty, sanitiseForId (source));
    if (!group.isValid())
        return false;
    return (bool)group.getProperty (Consts::modConnectionPrefix + sanitiseForId (target), false);
}

juce::StringArray PluginProcessor::getConnectedTargets (const juce::String& source) const
{
    juce::StringArray targets;
    for (const auto& target : modRouteTable.getTargetsForSource (source))
        if (isModConnected (source, target))
            targets.add (target);
    return targets;
}

juce::StringArray PluginProcessor::getUnconnectedTargets (const juce::String& source) const
{
    juce::StringArray targets;
    for (const auto& target : modRouteTable.getTargetsForSource (source))
        if (!isModConnected (source, target))
            targets.add (target);
    return targets;
}

std::vector<PluginProcessor::RouteAmount> PluginProcessor::getConnectedRoutes (const juce::String& source) const
{
    std::vector<RouteAmount> routes;
    const int i = Consts::modSourceNames.indexOf (source);
    for (const auto& target : modRouteTable.getTargetsForSource (source))
        if (getRouteConnectionFlag (i, Consts::modTargetNames.indexOf (target)))
            routes.push_back ({target, getModAmount (source, target)});
    return routes;
}

std::vector<PluginProcessor::RouteAmount> PluginProcessor::getUnconnectedRoutes (const juce::String& source) const
{
    std::vector<RouteAmount> routes;
    const int i = Consts::modSourceNames.indexOf (source);
    for (const auto& target : modRouteTable.getTargetsForSource (source))
        if (!getRouteConnectionFlag (i, Consts::modTargetNames.indexOf (target)))
            routes.push_back ({target, getModAmount (source, target)});
    return routes;
}

float PluginProcessor::getModAmount (const juce::String& source, const juce::String& target) const
{
    const int index = parameterIndexOf (ModAmountParameterId (source, target));
    return index >= numFixedParameters ? parameterValues[(size_t)index]->load() : 0.0f;
}

bool PluginProcessor::getRouteConnectionFlag (int sourceIndex, int targetIndex) const noexcept
{
    if (sourceIndex < 0 || sourceIndex >= numModSourceKeys || targetIndex < 0 || targetIndex >= numModTargetKeys)
        return false;
    return routeConnectionFlags[(size_t)routeFlagIndex (sourceIndex, targetIndex)].load (std::memory_order_acquire);
}

void PluginProcessor::normaliseModMatrixState (juce::ValueTree modMatrix)
{
    // Of several groups for one of our 13 sources, the first wins; the later
    // ones go, flags and all. Unrecognised children stay untouched.
    std::array<bool, numModSourceKeys> seen{};
    for (int c = 0; c < modMatrix.getNumChildren();)
    {
        const auto src = modMatrix.getChild (c).getProperty (Consts::modSourceProperty).toString();
        int recognised = -1;
        for (int i = 0; i < numModSourceKeys; ++i)
            if (src == sourceIds[(size_t)i])
                recognised = i;

        if (recognised >= 0 && seen[(size_t)recognised])
        {
            modMatrix.removeChild (c, nullptr);
            continue;
        }
        if (recognised >= 0)
            seen[(size_t)recognised] = true;
        ++c;
    }
    refreshRouteConnectionFlags();
}

void PluginProcessor::refreshRouteConnectionFlags()
{
    const auto modMatrix = findModMatrixTree();
    for (int i = 0; i < numModSourceKeys; ++i)
    {
        const auto group = modMatrix.isValid()
                               ? modMatrix.getChildWithProperty (Consts::modSourceProperty, sourceIds[(size_t)i])
                               : juce::ValueTree();
        for (int j = 0; j < numModTargetKeys; ++j)
        {
            const bool on = group.isValid() && (bool)group.getProperty (connectionIds[(size_t)j], false);
            routeConnectionFlags[(size_t)routeFlagIndex (i, j)].store (on, std::memory_order_release);
        }
    }
}

float PluginProcessor::curveModAmount (int sourceIndex, int targetIndex, float amount) noexcept
{
    static const int lfo1 = sourceIndexOf (ModSourceId::lfo1);
    static const int lfo2 = sourceIndexOf (ModSourceId::lfo2);
    const bool lfo = sourceIndex == lfo1 || sourceIndex == lfo2;
    const auto target = targetIndex >= 0 && targetIndex < numModTargetKeys
                            ? modTargetIdByTargetIndex[(size_t)targetIndex]
                            : ModTargetId::none;
    const bool pitch = target == ModTargetId::masterTune || target == ModTargetId::vco1Tune ||
                       target == ModTargetId::vco2Tune || target == ModTargetId::vco3Tune;
    if (!lfo || !pitch)
        return amount;
    const float magnitude = std::pow (std::abs (amount), 1.5f);
    return amount < 0.0f ? -magnitude : magnitude;
}

void PluginProcessor::applyModMatrixChanges() noexcept
{
    if (!routesDirty.exchange (false, std::memory_order_acq_rel))
        return;

    // Every allowed route, sources in key order, connected before unconnected.
    numRouteCommands = 0;
    for (int i = 1; i < numModSourceKeys; ++i)
    {
        for (const bool connectedPass : {true, false})
        {
            for (const auto& route : routesBySourceIndex[(size_t)i])
            {
                if (getRouteConnectionFlag (i, route.targetIndex) != connectedPass)
                    continue;
                const float a = parameterValues[(size_t)(numFixedParameters + route.amountIndex)]->load() / 1000.0f;
                applyModRoute (i, route.targetIndex, curveModAmount (i, route.targetIndex, a), connectedPass);
            }
        }
    }
}

void PluginProcessor::applyModRoute (int sourceIndex, int targetIndex, float amount, bool connect) noexcept
{
    if (sourceIndex < 0 || sourceIndex >= numModSourceKeys || targetIndex < 0 || targetIndex >= numModTargetKeys)
        return;
    const auto sid = modSourceIdBySourceIndex[(size_t)sourceIndex];
    const auto tid = modTargetIdByTargetIndex[(size_t)targetIndex];
    synth.setModulationConnection ((int)sid, (int)tid, amount, connect);
    synth.setModulationAmount ((int)sid, (int)tid, amount);
    if (numRouteCommands < (int)routeCommands.size())
        routeCommands[(size_t)numRouteCommands++] = {sid, tid, amount, connect};
}

void PluginProcessor::applyModAmount (int sourceIndex, int targetIndex, float amount) noexcept
{
    if (sourceIndex < 0 || sourceIndex >= numModSourceKeys || targetIndex < 0 || targetIndex >= numModTargetKeys)
        return;
    // A route not connected in the Synth keeps its connection state.
    synth.setModulationAmount ((int)modSourceIdBySourceIndex[(size_t)sourceIndex],
                               (int)modTargetIdByTargetIndex[(size_t)targetIndex], amount);
}
