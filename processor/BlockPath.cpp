#include "processor/BlockPath.h"

#include "processor/GlobalSettings.h"

#include <cmath>
#include <cstring>

namespace
{
// Tempo the engine assumes without host information, and the range it follows.
constexpr double defaultBpm = 120.0;
constexpr double minimumBpm = 20.0;
constexpr double maximumBpm = 300.0;
// Time constant of each of the "VCA OUT" glide's two stages: a new value is
// reached within 50 ms, and a 24 dB jump leaves nothing audible above 2 kHz.
constexpr double outputGainGlideSeconds = 0.005;
// A block whose peak is below this (-140 dBFS) is silent: a processing-rate
// change after it needs no fade.
constexpr double silencePeak = 1.0e-7;

// Exact +0.0 in every sample; a -0.0 would not come out of the skipped
// stages as the +0.0 a skip writes.
bool holdsOnlyZeros (const double* samples, int n) noexcept
{
    uint64_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        uint64_t b = 0;
        std::memcpy (&b, samples + i, sizeof b);
        bits |= b;
    }
    return bits == 0;
}

bool holdsOnlyZeros (double* const* channels, int numChannels, int n) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        if (!holdsOnlyZeros (channels[ch], n))
            return false;
    return true;
}

bool holdsOnlyZeros (const juce::dsp::AudioBlock<double>& block) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        if (!holdsOnlyZeros (block.getChannelPointer (ch), (int)block.getNumSamples()))
            return false;
    return true;
}

template <typename Sample> void clearChannelsFrom (juce::AudioBuffer<Sample>& buffer, int firstChannel) noexcept
{
    for (int ch = firstChannel; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

template <typename Sample>
void delayChannels (juce::dsp::DelayLine<double>& delay, juce::AudioBuffer<Sample>& buffer, int channels) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            delay.pushSample (ch, (double)data[i]);
            data[i] = (Sample)delay.popSample (ch);
        }
    }
}
} // namespace

BlockPath::BlockPath (juce::AudioProcessor& owner, Synth& synthToUse, DSPUnit& plate,
                      const ParameterValueMirror& mirror, ParameterDispatch& dispatchToUse, ModMatrixState& matrix,
                      std::atomic<bool>& reprepareFlag)
    : processor (owner), synth (synthToUse), plateUnit (plate), parameterValueMirror (mirror), dispatch (dispatchToUse),
      modMatrix (matrix), needsReprepare (reprepareFlag)
{
    // The voice layer is built here, so nothing of it is allocated later on
    // the audio thread; it runs at the host's tempo once the host gives one.
    hostBpm = defaultBpm;
    synth.prepare (44100.0);
    synth.getEngine().setTempo (defaultBpm);

    GlobalSettings::readOncePerProcess();
    lastOsFactor.store (GlobalSettings::globalOsFactor().load());
    lastForceOsMode.store (GlobalSettings::globalForceOsMode().load());
}

//==============================================================================
void BlockPath::prepare (double sampleRate, int maximumBlockSize)
{
    // A rate of 0 (some hosts before their device is open) or a nonsensical one
    // is refused: the last good rate stays.
    if (std::isfinite (sampleRate) && sampleRate >= minimumSampleRate)
        hostSampleRate = std::min (sampleRate, maximumSampleRate);
    if (maximumBlockSize > 0)
        hostBlockSize = std::min (maximumBlockSize, maximumPreparedBlockSize);

    outputChannelCount = std::max (1, processor.getTotalNumOutputChannels());
    const auto* mainBus = processor.getBus (false, 0);
    mainBusChannelCount = mainBus != nullptr ? mainBus->getNumberOfChannels() : 0;

    prepareOversampling();
    rateSwitch = RateSwitch::none;
    lastOutputPeak = 0.0;
    switchFadeLength = std::max (1, (int)std::lround (rateSwitchFadeSeconds * hostSampleRate));
    switchFadePosition = switchFadeLength;
    outputGain.setTarget (outputGainTarget());
    outputGain.snapToTarget();
    // The largest factor's rate, so a later switch between blocks allocates nothing.
    plateUnit.reserveEffect (4.0 * hostSampleRate);
    synth.reserveRate (4.0 * hostSampleRate);
    updateProcessingRate();

    // Everything reaches the engine again at the new rate. Only marks: the
    // mirror already holds every value, and rewriting it here could undo a
    // change the host makes meanwhile on another thread.
    dispatch.markAll();

    // Two channels at the largest factor: what the voices render into.
    if (renderBuffer.getNumSamples() != 4 * hostBlockSize)
        renderBuffer.setSize (2, 4 * hostBlockSize);

    const int workChannels = std::max (1, mainBusChannelCount);
    if (doubleWorkBuffer.getNumChannels() != workChannels || doubleWorkBuffer.getNumSamples() != hostBlockSize)
        doubleWorkBuffer.setSize (workChannels, hostBlockSize);

    // Not the audio thread: what the plate's preparation (or the blocks since
    // the last report) warned of is printed here.
    plateUnit.reportEffectWarnings();
    prepared.store (true, std::memory_order_release);
}

void BlockPath::prepareOversampling()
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

void BlockPath::updateProcessingRate() noexcept
{
    // Runs from prepare and on the audio thread: it only selects an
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

    // Both were sized for 4x of this host rate in prepare: on the audio
    // thread this only re-initialises.
    const double rate = (double)factor * hostSampleRate;
    synth.setSampleRate (rate);
    outputGain.prepare (rate, outputGainGlideSeconds);
    // Oversampling is for the saturating stages: the oscillators stay band-limited to the host rate.
    synth.setBandLimit (0.5 * hostSampleRate);
    plateUnit.prepare (
        {rate, (juce::uint32) (factor * hostBlockSize), (juce::uint32)std::max (1, mainBusChannelCount)});

    int32_t latency = 0;
    if (oversampler != nullptr)
    {
        oversampler->reset();
        latency = (int32_t)std::lround (oversampler->getLatencyInSamples());
    }
    activeOversampler = oversampler;
    decimatorSettled = true;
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

void BlockPath::publishLatency()
{
    processor.setLatencySamples (reportedLatency.load());
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails::getDefaultFlags());
}

void BlockPath::pollSettings()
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
    // The audio thread only counts the plate's warnings; they are printed here.
    plateUnit.reportEffectWarnings();
}

//==============================================================================
void BlockPath::process (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    clearChannelsFrom (buffer, processor.getTotalNumInputChannels());
    modMatrix.applyModMatrixChanges();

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

void BlockPath::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    clearChannelsFrom (buffer, processor.getTotalNumInputChannels());
    modMatrix.applyModMatrixChanges();

    const int n = buffer.getNumSamples();
    if (n == 0 || !prepared.load (std::memory_order_acquire))
        return;

    // The work buffer was sized in prepare; it is never enlarged here.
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

void BlockPath::processSynthBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, int midiOffset) noexcept
{
    const int n = buffer.getNumSamples();
    synth.setSkippingUnheard (silenceSkipping.load (std::memory_order_relaxed));

    // 1. Host position: tempo and play state. No position counts as stopped.
    bool playing = false;
    if (auto* playHead = processor.getPlayHead())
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
                    dispatch.markForDispatch (p);
            }
        }
    }

    // 2. Oversampling settings changed since the last block: at once while
    // nothing is heard (bypassed, or the last block silent), else after the
    // output has faded out.
    if (needsReprepare.exchange (false, std::memory_order_acq_rel))
        rateSwitch = RateSwitch::fadingOut;
    if (rateSwitch == RateSwitch::fadingOut && (isBypassed() || lastOutputPeak < silencePeak))
    {
        updateProcessingRate();
        rateSwitch = RateSwitch::none;
        switchFadePosition = switchFadeLength;
    }

    // 3. Every parameter value set since the last block, on any thread.
    dispatch.applyPendingParameters();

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
        lastOutputPeak = 0.0;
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
    const juce::ScopedLock callbackLock (processor.getCallbackLock());
    const int channels = std::min (buffer.getNumChannels(), outputChannelCount);
    if (channels < 1)
    {
        if (rateSwitch == RateSwitch::fadingOut)
            updateProcessingRate(); // nothing to fade
        rateSwitch = RateSwitch::none;
        switchFadePosition = switchFadeLength;
        lastOutputPeak = 0.0;
        return;
    }

    juce::dsp::AudioBlock<double> hostBlock =
        juce::dsp::AudioBlock<double> (buffer).getSubsetChannelBlock (0, (size_t)channels);
    const bool oversampled = oversamplingActive && activeOversampler != nullptr;
    const int m = n * (oversampled ? processingFactor.load() : 1);
    const int renderedChannels = channels > 1 ? 2 : 1;

    // Oversampled, the voices render into a block of our own: the up-sampler
    // only ever sees cleared blocks (its state stays zero), so it is asked for
    // its buffer only when something sounds.
    double* channelData[2] = {hostBlock.getChannelPointer (0),
                              renderedChannels > 1 ? hostBlock.getChannelPointer (1) : nullptr};
    if (oversampled)
        for (int ch = 0; ch < renderedChannels; ++ch)
            channelData[ch] = renderBuffer.getWritePointer (ch);
    synth.renderBlock (channelData[0], channelData[1], playing, m);

    // Silence in, every later stage settled: what they would give is the
    // same zeros, so they are only moved on.
    outputGain.setTarget (outputGainTarget());
    if (silenceSkipping.load (std::memory_order_relaxed) && !outputGain.isGliding() &&
        (!oversampled || decimatorSettled) && holdsOnlyZeros (channelData, renderedChannels, m) &&
        plateUnit.passEffectSilence (renderedChannels, m))
    {
        hostBlock.clear();
        applyRateSwitchFade (hostBlock);
        lastOutputPeak = 0.0;
        silentBlocksSkipped.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    juce::dsp::AudioBlock<double> rendered = hostBlock;
    if (oversampled)
    {
        hostBlock.clear();
        rendered = activeOversampler->processSamplesUp (hostBlock);
        for (int ch = 0; ch < renderedChannels; ++ch)
        {
            std::memcpy (rendered.getChannelPointer ((size_t)ch), channelData[ch], sizeof (double) * (size_t)m);
            channelData[ch] = rendered.getChannelPointer ((size_t)ch);
        }
    }
    jassert ((int)rendered.getNumSamples() == m);

    // A view of the rendered channels; up to two channel pointers fit in the
    // buffer's own space, so this allocates nothing.
    juce::AudioBuffer<double> effectView (channelData, renderedChannels, m);
    plateUnit.processEffect (effectView);
    for (int ch = renderedChannels; ch < (int)rendered.getNumChannels(); ++ch)
        rendered.getSingleChannelBlock ((size_t)ch).clear();

    if (outputGain.isGliding())
        outputGain.applyTo (channelData, renderedChannels, m);
    else
        rendered.multiplyBy (outputGain.getTarget());

    if (oversampled)
    {
        // The decimator's state is all zeros again once zeros in give a block
        // of zeros out: a state that has not died (JUCE snaps it to zero
        // below 1e-8) would still be heard in every sample.
        const bool zerosIn = holdsOnlyZeros (channelData, renderedChannels, m);
        activeOversampler->processSamplesDown (hostBlock);
        decimatorSettled = zerosIn && (decimatorSettled || holdsOnlyZeros (hostBlock));
    }
    applyRateSwitchFade (hostBlock);

    lastOutputPeak = 0.0;
    for (size_t ch = 0; ch < hostBlock.getNumChannels(); ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (hostBlock.getChannelPointer (ch), n);
        lastOutputPeak = std::max ({lastOutputPeak, -range.getStart(), range.getEnd()});
    }
}

void BlockPath::applyRateSwitchFade (juce::dsp::AudioBlock<double>& block) noexcept
{
    if (rateSwitch == RateSwitch::none)
        return;

    const int n = (int)block.getNumSamples();
    const int channels = (int)block.getNumChannels();
    const auto applyAt = [&] (int i)
    {
        // Raised cosine: neither end has a corner.
        const double x = (double)switchFadePosition / (double)switchFadeLength;
        const double g = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * x);
        for (int ch = 0; ch < channels; ++ch)
            block.getChannelPointer ((size_t)ch)[i] *= g;
    };

    if (rateSwitch == RateSwitch::fadingOut)
    {
        // The fade ends with the block, so the change follows at once.
        for (int i = std::max (0, n - switchFadePosition); i < n; ++i)
        {
            --switchFadePosition;
            applyAt (i);
        }
        if (switchFadePosition == 0)
        {
            updateProcessingRate();
            rateSwitch = RateSwitch::fadingIn;
        }
        return;
    }

    for (int i = 0; i < n && switchFadePosition < switchFadeLength; ++i)
    {
        ++switchFadePosition;
        applyAt (i);
    }
    if (switchFadePosition == switchFadeLength)
        rateSwitch = RateSwitch::none;
}

double BlockPath::outputGainTarget() const noexcept
{
    return std::pow (10.0, (double)parameterValueMirror.get (FixedParameter::vcaOut) / 20.0);
}

bool BlockPath::anyVoiceSounding() noexcept
{
    auto& engine = synth.getEngine();
    for (int v = 0; v < Synth::numVoices; ++v)
        if (engine.isVoiceSounding (v))
            return true;
    return false;
}

//==============================================================================
// Not called by the format clients (they drive our own Bypass parameter);
// delays the block by the reported latency, so a host bypass lines up.
void BlockPath::processBypassed (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    if (bypassDelayLine != nullptr)
        delayChannels (*bypassDelayLine, buffer, std::min (buffer.getNumChannels(), outputChannelCount));
}

void BlockPath::processBypassed (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    if (bypassDelayLine != nullptr)
        delayChannels (*bypassDelayLine, buffer, std::min (buffer.getNumChannels(), outputChannelCount));
}
