#pragma once

#include "dsp/modules/GradientNoiseSegment.h"
#include "dsp/modules/InputBus.h"
#include "dsp/modules/ModuleInputs.h"
#include "dsp/modules/ModuleOutputs.h"
#include "dsp/modules/NoiseBiquadLanes.h"
#include "dsp/modules/NoiseGenerator.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"

#include <array>
#include <cstdint>
#include <vector>

// The synth's noise source: once per chunk it renders a block of filtered
// noise for each of the sixteen voices. One logistic generator, the buffer of
// gradient noise and the filter settings are shared; type, filters and
// output are per voice. Audio thread only after prepare; every buffer is
// allocated by prepare, sized for the largest rate the section may later
// run at, so a change of sample rate (which may come on the audio thread
// after an oversampling change) only re-initialises.
class NoiseSection
{
public:
    static constexpr int numVoices = 16;

    // The highest processing rate prepare sizes the segment buffers for by
    // default: a 384 kHz host rate with four-fold oversampling.
    static constexpr double largestPreparedRate = 384000.0 * 4.0;

    // Type codes; the engine maps its noise types 0..3 to 7, 8, 9, 11.
    static constexpr int32_t whiteCode = 7;
    static constexpr int32_t pinkCode = 8;
    static constexpr int32_t perlinCode = 9;
    static constexpr int32_t silentCode = 10; // no generator
    static constexpr int32_t fbmCode = 11;

    // Inputs: 1 global, 2..6 per voice.
    static constexpr int generatorInput = 1;   // generator factor
    static constexpr int levelInput = 2;       // output level x (1 + m)
    static constexpr int lowpassInput = 3;     // cutoff in semitones
    static constexpr int highpassInput = 4;    // cutoff in semitones
    static constexpr int lowpassResInput = 5;  // resonance + 10 m
    static constexpr int highpassResInput = 6; // resonance + 10 m
    static constexpr int noiseOutput = 0;

    // Cutoff and resonance limits under modulation.
    static constexpr float minCutoff = 20.0f;
    static constexpr float maxCutoff = 20000.0f;
    static constexpr float minResonance = 0.1f;
    static constexpr float maxResonance = 11.0f;

    static constexpr double generatorBase = NoiseGenerator::factorBase;
    static constexpr double generatorMin = 0.1;

    // Takes the next number of the process-wide count of sections and
    // starts the generator from it.
    NoiseSection() = default;
    NoiseSection (const NoiseSection&) = delete;
    NoiseSection& operator= (const NoiseSection&) = delete;

    // Rates outside the sane range are clamped (see ModuleSampleRate). The
    // segment buffers are sized for the larger of sampleRate and
    // maxSampleRate; at a later rate above that the segment (normally about
    // a second of noise) is shortened to what fits, so the noise repeats
    // sooner but nothing is allocated.
    void prepare (double sampleRate, int blockSize, double maxSampleRate = largestPreparedRate);
    // Grows the segment buffers for rates up to largestRate (Hz), for the
    // preparing thread: allocates only when they hold less, and then starts
    // the segments afresh.
    void reserve (double largestRate);
    // Allocates nothing once prepared.
    void setSampleRate (double sampleRate);
    void reset();

    // Voice arguments outside 0..15 are ignored.
    // Inline: the engine sets every voice's flag each chunk.
    void setVoiceActive (int voice, bool on) noexcept
    {
        if (!validVoice (voice))
            return;
        auto& v = voices[static_cast<size_t> (voice)];
        if (on && v.active == 0)
            restartVoice (v);
        v.active = on ? 1 : 0;
    }
    void setFilters (float lowpassHz, float lowpassRes, float highpassHz, float highpassRes) noexcept;
    void setNoiseType (int32_t code, int voice) noexcept;
    void setLevelScale (float scale) noexcept { levelScale = scale; }
    void countActiveVoice (int n) noexcept;

    // Input 1 is global and ignores the voice; 2..6 address the voice's list.
    int32_t connectInput (int input, const OutputPort* source, int32_t connectionId, int voice, int32_t kind,
                          int32_t flag) noexcept;
    void setInputAmount (int32_t connectionId, int input, float amount, int voice) noexcept;
    void disconnectInput (int input, int32_t connectionId, int voice) noexcept;
    OutputPort* getOutput (int output, int voice) noexcept;
    void releaseOutput (int output) noexcept;

    void process() noexcept;

    // How the filters run. Automatic renders a voice that runs alone in one
    // pass and more side by side; any other path always renders through the
    // lanes with that path (for tests, which compare the two).
    void setPath (NoiseBiquadLanes::Path newPath) noexcept { path = newPath; }

    // Read-outs for the engine and for tests.
    static int32_t sectionsConstructed() noexcept;
    // Sets the process-wide count back to 0, where a fresh process has it, so
    // that tests can build sections as if none had been built before them. No
    // running instance calls it.
    static void restartSectionCount() noexcept;
    double getGeneratorState() const noexcept { return generator.state(); }
    double getGeneratorFactor() const noexcept { return generator.factor(); }
    float getSampleRate() const noexcept { return fs; }
    float getSampleRateFactor() const noexcept { return sampleRateFactor; }
    int32_t getBlockSize() const noexcept { return bs; }
    int32_t getSegmentLength() const noexcept { return segLen; }
    // Samples of the gradient-noise buffer in use at the present rate: 17 bs + segLen.
    size_t getGradientBufferSize() const noexcept { return static_cast<size_t> (17 * bs + segLen); }
    size_t getGradientBufferCapacity() const noexcept { return segment.bufferCapacity(); }
    bool isInUse() const noexcept { return users.isInUse(); }
    const OutputPort* outputPort (int voice) const noexcept;
    int32_t getNoiseType (int voice) const noexcept;
    float getLowpassCutoff (int voice) const noexcept;
    float getHighpassCutoff (int voice) const noexcept;
    float getLowpassResonance (int voice) const noexcept;
    float getHighpassResonance (int voice) const noexcept;
    int32_t getReadPosition (int voice) const noexcept;

    // b0, b1, b2, a1, a2 (a0 = 1).
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };
    Biquad getLowpassCoefficients (int voice) const noexcept;
    Biquad getHighpassCoefficients (int voice) const noexcept;

    // Everything a voice's noise remembers from one block to the next: x1,
    // x2, y1, y2 of its shelf, low-pass and high-pass, its DC blocker and its
    // pink filter. Zeros for a voice outside 0..15.
    struct Memory
    {
        std::array<double, 13> filters{};
        std::array<float, 7> pink{};
    };
    Memory getMemory (int voice) const noexcept;

private:
    struct FilterState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    // A biquad's coefficients and state held in locals for a loop: the
    // same operations as the lanes' step, in the same order.
    struct FilterBiquad
    {
        Biquad k;
        FilterState state;

        FilterBiquad (const Biquad& coefficients, const FilterState& s) noexcept : k (coefficients), state (s) {}

        double step (double in) noexcept
        {
            const double y = k.b0 * in + k.b1 * state.x1 + k.b2 * state.x2 - k.a1 * state.y1 - k.a2 * state.y2;
            state.x2 = state.x1;
            state.x1 = in;
            state.y2 = state.y1;
            state.y1 = y;
            return y;
        }
    };

    // What a voice's output filters read and the gain of its type.
    struct Output
    {
        const double* source;
        float gain;
    };

    struct Voice
    {
        uint32_t active = 0;
        int32_t code = whiteCode;
        float lowpassCutoff = 18000.0f, highpassCutoff = 10.0f;
        float lowpassRes = 0.707f, highpassRes = 0.707f;
        Biquad lowpass, highpass;
        FilterState lowpassState, highpassState, shelfState;
        double dc = 0.0;
        std::array<float, 7> pink{};
        std::array<float, 5> sums{}; // inputs 2..6 this block
        std::vector<double> white, pinkBuffer, perlin, fbm, silent;
        int32_t readPosition = 0;
    };
    static void restartVoice (Voice& v) noexcept;

    // The input lists: the generator's, then inputs 2..6 of each voice in turn.
    static constexpr int numVoiceInputs = highpassResInput - levelInput + 1;
    static constexpr int generatorList = 0;
    static constexpr int numLists = 1 + numVoices * numVoiceInputs;

    static bool validVoice (int voice) noexcept { return voice >= 0 && voice < numVoices; }
    // The list of an input of a voice, or -1.
    static int listOf (int input, int voice) noexcept
    {
        if (input == generatorInput)
            return generatorList;
        if (input < levelInput || input > highpassResInput || !validVoice (voice))
            return -1;
        return 1 + voice * numVoiceInputs + (input - levelInput);
    }
    void allocateSegmentBuffers (int32_t capacitySegment);
    void clearSegmentBuffers() noexcept;
    void resetReadPositions() noexcept;
    void sumInputs() noexcept;
    void renderWhite() noexcept;
    // The one running voice, when it is the only one and no voice is set to
    // a type other than white or silent; otherwise nullptr.
    Voice* soleWhiteVoice() noexcept;
    void renderSoleWhiteVoice (Voice& voice, float* out) noexcept;
    void renderPink() noexcept;
    void renderGenerated (GradientNoiseSegment::Kind kind) noexcept;
    void computeFilterCoefficients (Voice& voice) noexcept;
    void updateModulatedFilters (Voice& voice) noexcept;
    Output outputOf (Voice& voice) const noexcept;
    // The voice's filters and level, handed to the output lanes.
    void beginOutput (Voice& voice, float* out) noexcept;
    void updateTypeFlags() noexcept;

    int32_t prepared = 0;
    float fs = 0.0f; // Hz; 0 until the first prepare
    float reciprocal = 0.0f;
    double c = 0.0, c2 = 0.0; // half sample period and its square
    int32_t bs = 1;
    int32_t segLen = 1;

    NoiseGenerator generator;

    float lowpassHz = 18000.0f, lowpassQ = 0.707f, highpassHz = 10.0f, highpassQ = 0.707f;
    float levelScale = 1.0f;
    float sampleRateFactor = 1.0f;
    Biquad shelf;
    double dcA = 0.0, dcOneMinusA = 1.0;

    GradientNoiseSegment segment;

    uint32_t pinkInUse = 0, perlinInUse = 0, silentInUse = 0, fbmInUse = 0;
    int32_t voiceCounter = 0;

    OutputUsers<1> users; // every voice's output counts as output 0
    ModuleInputs<numLists> inputs;
    ModuleOutputs<numVoices> outputs; // one per voice
    std::array<Voice, numVoices> voices;
    NoiseBiquadLanes lanes;
    NoiseBiquadLanes::Path path = NoiseBiquadLanes::Path::automatic;
};
