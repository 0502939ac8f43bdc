#pragma once

#include "dsp/core/DSPHost.h"
#include "dsp/oscillators/DriftGenerator.h"
#include "dsp/oscillators/GaussianSource.h"
#include "dsp/oscillators/WTableOsc.h"
#include "dsp/oscillators/WavetableBank.h"

#include <array>
#include <cstdint>
#include <juce_core/juce_core.h>

// The oscillator mode of a DSP unit: sawtooth, triangle, a soft-saturated
// sine and a variable-width square, all in one phase that runs in the sine
// oscillator with a little smoothed random jitter.
//
// prepare() runs on the preparing thread (also the audio thread when the
// processor changes its oversampling), never while the section processes; it
// does not allocate after the process's first call. Everything else is for the
// audio thread.
class OscillatorSection
{
public:
    // Oscillator indices, in the order the section holds them.
    static constexpr int sawtoothOsc = 0;
    static constexpr int squareOsc = 1;
    static constexpr int triangleOsc = 2;
    static constexpr int sineOsc = 3;
    static constexpr int numOscillators = 4;

    static constexpr float minFrequency = 0.1f;     // Hz
    static constexpr float maxFrequency = 16000.0f; // Hz

    OscillatorSection();

    // rate in Hz (the unit passes the processing rate truncated). Restarts the
    // four oscillators at phase 0 with no jitter; binds them to the shared bank.
    // Keeps the band-limit factor.
    void prepare (int rate);

    // The four waves keep their harmonics below the rate's Nyquist frequency
    // divided by this (see WTableOsc::setBandLimitFactor); 1 until set.
    void setBandLimitFactor (double factor) noexcept;
    double getBandLimitFactor() const noexcept { return bandLimitFactor; }

    // One sample of the four waves at a frequency in Hz. Before the first
    // prepare the outputs are the stored last outputs (0).
    void processSample (float frequency, double& sawtooth, double& triangle, double& sine, double& square) noexcept;

    // Bits of the waves processChunk is asked for.
    static constexpr uint32_t sawtoothWave = 1u << sawtoothOsc;
    static constexpr uint32_t squareWave = 1u << squareOsc;
    static constexpr uint32_t triangleWave = 1u << triangleOsc;
    static constexpr uint32_t sineWave = 1u << sineOsc;
    static constexpr uint32_t allWaves = sawtoothWave | squareWave | triangleWave | sineWave;

    // n samples at one frequency and width, exactly as n processSample calls
    // each followed by takeCycleWrapped: phases, jitter, drift and every
    // oscillator's state end the same. Only the waves in `waves` are written
    // (the other arrays are left alone and may be null), so a caller that
    // blends two shapes pays for two. wrapped[i] (null: not written) is what
    // takeCycleWrapped would have returned after sample i.
    void processChunk (float frequency, uint32_t waves, int n, double* sawtooth, double* triangle, double* sine,
                       double* square, bool* wrapped) noexcept;

    // The phase and jitter recurrence of a steady run, the part of
    // processChunk that is one serial chain per section: runs of several
    // sections can be stepped side by side (OscillatorPhaseLanes), each
    // exactly as stepPhases steps it.
    struct PhaseRun
    {
        double phase = 0.0; // master phase before the run; after it, once stepped
        float increment = 0.0f;
        float coefficient = 1.0f; // of the jitter smoother
        float state = 0.0f;       // the jitter smoother's, before and after
        bool wrapPending = false;
        const int* draws = nullptr; // n draws of the shared generator
        int n = 0;
        double* phases = nullptr; // maxRun entries: the n phases read, written by the step
        uint64_t wraps = 0;       // bit i: the cycle wrapped at sample i (takeCycleWrapped's value)
    };
    static constexpr int maxRun = 64;
    static void stepPhases (PhaseRun& run) noexcept;

    // processChunk in three parts: startRun does what comes before the
    // recurrence (null when the run cannot be split: an unprepared section,
    // drift on, or n outside 1..maxRun, and then nothing was done), the caller
    // steps the run, and finishRun reads the waves at its phases.
    // finishRun returns the run's wrap bits.
    PhaseRun* startRun (float frequency, int n) noexcept;
    uint64_t finishRun (uint32_t waves, double* sawtooth, double* triangle, double* sine, double* square) noexcept;

    // All four waves at the last sample of the run just finished, as a
    // processSample there would have made them, kept as what they are read
    // from and read only when wanted (rarely: a key-sync restart repeats them).
    struct HeldSample
    {
        const SubTable* sawtooth = nullptr;
        const SubTable* triangle = nullptr;
        const SubTable* sine = nullptr;
        const SubTable* square = nullptr;
        bool squareTable = false;
        bool squareFromSaw = false;
        double phase = 0.0;
        double squareOffset = 0.0;
        float sineGain = 1.0f;
    };
    HeldSample holdRunEnd() const noexcept;
    static void readHeld (const HeldSample& held, double& sawtooth, double& triangle, double& sine,
                          double& square) noexcept;

    // Draws taken in order from `draws` instead of the shared generator, for
    // a caller that drew them beforehand so that sections can be run out of
    // their usual order (null: from the generator again). Not owned.
    void setDraws (const int* draws) noexcept { drawCursor = draws; }
    const int* getDrawCursor() const noexcept { return drawCursor; }
    bool isReady() const noexcept { return oscillatorsReady; }

    void resetPhases() noexcept;
    void setPhase (float v) noexcept; // limited to 0..1, all four oscillators
    void setVariant (int n) noexcept;
    int getVariant() const noexcept { return variant; }
    void newNoteOffset() noexcept;
    void updateRates() noexcept;

    void setSquareWidth (float w) noexcept { squareWidth = w; }
    float getSquareWidth() const noexcept { return squareWidth; }

    // Set whenever the master phase wraps; stays set until taken.
    bool takeCycleWrapped() noexcept
    {
        const bool wrapped = cycleWrapped;
        cycleWrapped = false;
        return wrapped;
    }
    bool isCycleWrapped() const noexcept { return cycleWrapped; }

    // Null before the first prepare.
    const WTableOsc* getOscillator (int index) const noexcept;
    const WavetableBank* getBank() const noexcept { return bank; }
    float getNoteOffset() const noexcept { return noteOffset; }
    const DSPHost& getHost() const noexcept { return host; }

private:
    // n samples of both drift generators while the drift is not heard.
    void skipDrift (int n) noexcept;
    void prepareRun (float frequency, int n) noexcept;
    PhaseRun& beginPiece (int m) noexcept;
    void finishPiece (uint32_t waves, int start, double* sawtooth, double* triangle, double* sine, double* square,
                      bool* wrapped) noexcept;

    float squareWidth = 0.1f;
    bool cycleWrapped = false;
    bool driftOn = false; // nothing switches the drift on yet
    int variant = 0;
    float sineGain = 1.001f;
    float sampleRate = 0.0f;
    float inverseRate = 0.0f;
    double bandLimitFactor = 1.0;

    // The host is declared before its clients so that it outlives them.
    DSPHost host;
    std::array<WTableOsc, numOscillators> oscillators;
    bool oscillatorsReady = false;
    const WavetableBank* bank = nullptr;

    float lastSawtooth = 0.0f;
    float lastSquare = 0.0f;
    float lastTriangle = 0.0f;
    float lastSine = 0.0f;

    float noteOffset = 0.0f; // cents
    juce::Random random;
    DriftGenerator pitchDrift{random};
    DriftGenerator levelDrift{random};
    GaussianSource gaussian{random};
    float noteOffsetScale = 1.0f;

    // The run in progress between startRun and finishRun.
    static constexpr int piece = maxRun;
    float runIncrement = 0.0f;
    bool squareFromSaw = false;
    PhaseRun run;
    std::array<double, piece> phases{};
    std::array<float, piece> sawValues{};
    int runDraws[piece]{};
    const int* drawCursor = nullptr;
};
