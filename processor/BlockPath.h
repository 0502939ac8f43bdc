#pragma once

#include "dsp/DSPUnit.h"
#include "dsp/core/GainGlide.h"
#include "engine/Synth.h"
#include "processor/ModMatrixState.h"
#include "processor/ParameterDispatch.h"
#include "processor/ParameterValueMirror.h"

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>

// One host block through the synthesiser: host position and tempo, pending
// parameters and routes, MIDI, the bypass (and the draining of released
// voices while bypassed), rendering at the processing rate through the
// oversamplers, the output effect and the output level. Also the processing
// rate and the latency it reports to the host. Audio thread, except prepare
// (the host's preparation) and pollSettings (timer 9, message thread).
class BlockPath
{
public:
    // Host values we refuse or clamp. Below 8 kHz no synthesiser setting makes
    // sense (and 0 would divide by zero downstream); 768 kHz is the highest
    // rate any interface offers. Larger host blocks are processed in pieces.
    static constexpr double minimumSampleRate = 8000.0;
    static constexpr double maximumSampleRate = 768000.0;
    static constexpr int maximumPreparedBlockSize = 8192;
    // A processing-rate change asked for while sound plays waits for the
    // output to fade out over this long, and it fades in as long after.
    static constexpr double rateSwitchFadeSeconds = 0.005;

    BlockPath (juce::AudioProcessor& processor, Synth& synth, DSPUnit& plate, const ParameterValueMirror& mirror,
               ParameterDispatch& dispatch, ModMatrixState& modMatrix, std::atomic<bool>& needsReprepare);

    // prepareToPlay: builds the oversamplers for the host's rate and block size.
    void prepare (double sampleRate, int maximumBlockSize);
    void process (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    // A host bypass: the block delayed by the reported latency.
    void processBypassed (juce::AudioBuffer<double>& buffer) noexcept;
    void processBypassed (juce::AudioBuffer<float>& buffer) noexcept;

    // Timer 9 (message thread): asks for a new processing rate when the global
    // oversampling settings moved, and tells the host a latency the audio
    // thread changed.
    void pollSettings();

    // For tests: off, every block goes through every stage, silent or not,
    // as the reference the skipping of silence is compared with.
    void setSilenceSkipping (bool on) noexcept { silenceSkipping.store (on); }
    int64_t getSilentBlocksSkipped() const noexcept { return silentBlocksSkipped.load(); }

    int getProcessingFactor() const noexcept { return processingFactor; }
    bool isOversamplingActive() const noexcept { return oversamplingActive; }
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    double getHostSampleRate() const noexcept { return hostSampleRate; }
    int getHostBlockSize() const noexcept { return hostBlockSize; }
    double getHostBpm() const noexcept { return hostBpm; }

private:
    void prepareOversampling();
    void updateProcessingRate() noexcept;
    // The fade around a processing-rate change, on the host-rate block; takes
    // the change once the output has faded out.
    void applyRateSwitchFade (juce::dsp::AudioBlock<double>& block) noexcept;
    void publishLatency(); // message thread
    void processSynthBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, int midiOffset) noexcept;
    bool anyVoiceSounding() noexcept;
    bool isBypassed() const noexcept { return parameterValueMirror.get (FixedParameter::bypass) != 0.0f; }
    // "VCA OUT" (dB, -12..+12) as a gain.
    double outputGainTarget() const noexcept;

    juce::AudioProcessor& processor;
    Synth& synth;
    DSPUnit& plateUnit;
    const ParameterValueMirror& parameterValueMirror;
    ParameterDispatch& dispatch;
    ModMatrixState& modMatrix;
    std::atomic<bool>& needsReprepare; // parameter callback / timer 9 -> audio thread (exchange)

    // Set by prepare (the host's preparation, never while a block runs).
    double hostSampleRate = 44100.0;
    int32_t hostBlockSize = 512;
    int32_t mainBusChannelCount = 2;
    int32_t outputChannelCount = 2;
    std::array<std::unique_ptr<juce::dsp::Oversampling<double>>, 2> oversamplers; // 2x, 4x
    std::unique_ptr<juce::dsp::DelayLine<double>> bypassDelayLine;
    juce::AudioBuffer<double> doubleWorkBuffer;
    juce::AudioBuffer<double> renderBuffer; // oversampled: what the voices render into

    juce::dsp::Oversampling<double>* activeOversampler = nullptr; // rate update (audio/prepare thread)
    std::atomic<bool> oversamplingActive{false};                  // rate update (audio/prepare thread) -> editor
    std::atomic<int32_t> reportedLatency{0};                      // audio/prepare thread -> timer 9
    std::atomic<int32_t> processingFactor{2};                     // likewise
    std::atomic<float> lastOsFactor{2.0f};                        // rate update (audio) and timer 9 (message)
    std::atomic<int32_t> lastForceOsMode{0};                      // likewise
    std::atomic<double> hostBpm{120.0};                           // audio thread -> editor
    std::atomic<bool> hostRefreshPending{false};                  // rate update off the message thread -> timer 9
    std::atomic<bool> prepared{false};                            // prepare -> audio thread
    std::atomic<bool> silenceSkipping{true};                      // tests -> audio thread
    std::atomic<int64_t> silentBlocksSkipped{0};                  // audio thread -> tests
    bool wasBypassed = false;                                     // audio thread
    // Audio thread (and the rate update): the decimator's state is all zeros,
    // so a block of zeros through it gives zeros and leaves it so.
    bool decimatorSettled = true;
    // Audio thread (and prepare): "VCA OUT" glides to a new value instead of
    // stepping at a block boundary, which clicks.
    GainGlide outputGain;
    bool bypassDraining = false; // audio thread: released voices still fading while bypassed

    // Audio thread (reset by prepare): a processing-rate change asked for
    // while sound plays waits until the output has faded out, and the output
    // fades in again at the new rate; switched at once it clicked.
    enum class RateSwitch
    {
        none,
        fadingOut,
        fadingIn
    };
    RateSwitch rateSwitch = RateSwitch::none;
    int32_t switchFadeLength = 1;   // host samples
    int32_t switchFadePosition = 1; // 0 silent .. switchFadeLength unity
    double lastOutputPeak = 0.0;    // of the last block; below the silence level no fade is needed
};
