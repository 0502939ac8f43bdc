#pragma once

#include "dsp/modules/ControlCurve.h"
#include "dsp/modules/InputBus.h"
#include "dsp/modules/ModuleSmoothing.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"
#include "dsp/modules/SingleOutputModule.h"

#include <array>
#include <cstdint>
#include <vector>

// One side (left or right) of a voice's output amplifier: mixes the VCF1,
// VCF2 and noise signals (inputs 4, 5, 6) with a gain each, modulated by
// inputs 0, 1, 2, then applies the amplitude envelope (input 3) and the
// output gain. Audio thread only after prepare.
class AmplifierModule : public SingleOutputModule<7>
{
public:
    static constexpr int numSignals = 3;
    static constexpr int firstGainInput = 0; // 0, 1, 2: gain modulation of signals 4, 5, 6
    static constexpr int envelopeInput = 3;
    static constexpr int firstSignalInput = 4; // 4, 5, 6

    static constexpr int envelopeGain = 6;
    static constexpr int outputGain = 7;

    AmplifierModule() = default;
    AmplifierModule (const AmplifierModule&) = delete;
    AmplifierModule& operator= (const AmplifierModule&) = delete;

    void prepare (double sampleRate, int blockLength);
    void setSampleRate (double sampleRate) noexcept;
    void reset();

    void setActive (int32_t on) noexcept;
    int32_t isActive() const noexcept { return users.isInUse() ? 1 : 0; }

    // Index 0, 1, 2 (signal gains, the pans), 6 (with the envelope) or 7 (output).
    void setGain (float value, int index) noexcept;
    void setScale (int32_t v) noexcept { scale = 1.0f - 0.1f * static_cast<float> (v); }
    void setModes (int32_t a, int32_t multiplicative) noexcept;

    void process() noexcept;

    // On (the default), one steady per-sample signal with the envelope
    // multiplicative or off, as a voice at rest has, runs in one pass; off,
    // every block takes the general passes (for tests, which compare the two).
    void setOnePass (bool on) noexcept { onePass = on ? 1 : 0; }

    bool isSwitchedOn() const noexcept { return active != 0; }
    float getCurrentGain (int index) const noexcept;

private:
    // Gains in slot order: g0, g1, g2, g6, g7.
    static constexpr int numGains = 5;
    static int gainSlot (int index) noexcept;

    void buildCurves() noexcept;
    // The one-pass case of process(); false (and nothing done) when it does not apply.
    bool processPlain (const std::array<float, numGains>& previousGains) noexcept;

    double fs = 44100.0;
    int blockSize = 0;

    std::array<float, numGains> gains{};
    std::array<float, numGains> currentGains{};
    float scale = 1.0f;
    int32_t modeA = 0;
    int32_t multiplicative = 1;
    int32_t envelopeSwitch = 1;

    int32_t prepared = 0;
    int32_t active = 0;
    int32_t onePass = 1;
    std::array<int32_t, numSignals> hadSignal{};

    std::vector<float> outputBuffer;
    std::array<std::vector<float>, numSignals> signalBuffers;
    std::array<std::vector<float>, numSignals> gainCurves;
    std::vector<float> envelopeCurve;
    std::array<ControlCurve, numSignals> gainControls;
    ControlCurve envelopeControl;

    ModuleSmoothing::Coefficients smoothing;
};
