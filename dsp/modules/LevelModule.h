#pragma once

#include "dsp/modules/ControlCurve.h"
#include "dsp/modules/InputBus.h"
#include "dsp/modules/ModuleSmoothing.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"
#include "dsp/modules/SingleOutputModule.h"

#include <cstdint>
#include <vector>

// A level stage of a voice: the sum of the signals on input 2 times a
// smoothed level, modulated by control inputs 0 (A) and 1 (B). The voice
// uses seven: oscillator levels, noise level, FM amount and the two filter
// envelope amounts. Audio thread only after prepare.
class LevelModule : public SingleOutputModule<3>
{
public:
    static constexpr int controlInputA = 0;
    static constexpr int controlInputB = 1;
    static constexpr int signalInput = 2;

    static constexpr int levelAParameter = 0;
    static constexpr int levelBParameter = 6;
    static constexpr int finalGainParameter = 7;

    LevelModule() = default;
    LevelModule (const LevelModule&) = delete;
    LevelModule& operator= (const LevelModule&) = delete;

    // Message or audio thread before use: allocates the block buffers.
    void prepare (double sampleRate, int blockLength);
    void setSampleRate (double sampleRate) noexcept;
    void reset();

    void setActive (int32_t on) noexcept;
    int32_t isActive() const noexcept { return users.isInUse() ? 1 : 0; }

    void setParameter (float value, int index) noexcept;
    void setScale (int32_t v) noexcept { scale = 1.0f - 0.1f * static_cast<float> (v); }
    void setModes (int32_t firstMode, int32_t multiplicative) noexcept;
    void markDirty() noexcept { dirty = 1; }

    void process() noexcept;

    // On (the default), a stage with one per-sample signal, no control
    // connections and a settled final gain, as every stage of a voice at
    // rest, runs in one pass; off, every stage takes the general steps (for
    // tests, which compare the two).
    void setOnePass (bool on) noexcept { onePass = on ? 1 : 0; }

    bool isPrepared() const noexcept { return prepared != 0; }
    bool isSwitchedOn() const noexcept { return active != 0; }
    bool isDirty() const noexcept { return dirty != 0; }
    float getCurrentLevelA() const noexcept { return currentLevelA; }
    float getCurrentFinalGain() const noexcept { return currentFinalGain; }

private:
    void buildCurves() noexcept;
    ControlCurve::Rule ruleA() const noexcept;
    void sumSignalInput (int length) noexcept;
    void processPlain (PortConnection& connection) noexcept;

    double fs = 44100.0;
    int blockSize = 0;

    float levelA = 1.0f, levelB = 1.0f, finalGain = 1.0f;
    float currentLevelA = 1.0f, currentLevelB = 1.0f, currentFinalGain = 1.0f;
    float scale = 1.0f;
    int32_t unusedMode = 0; // stored for the engine's set-up; no processing reads it
    int32_t multiplicative = 0;

    int32_t prepared = 0;
    int32_t active = 0;
    int32_t dirty = 0; // set for the engine; no processing reads it
    int32_t onePass = 1;

    std::vector<float> outputBuffer, curveA, curveB;
    ControlCurve controlA, controlB;
    float constantPart = 0.0f; // k: smoothed sum of the block-constant signal sources

    ModuleSmoothing::Coefficients smoothing;
};
