// Legacy shell: renders nothing; it stays for the voice's port bookkeeping.

#pragma once

#include "dsp/modules/InputBus.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"

#include <array>
#include <cstdint>

// The voice's legacy oscillator: it keeps its input lists, outputs and
// settings so that the engine's set-up and port numbers stay as they are,
// but it is never rendered (the audible oscillators are the voice units).
// Audio thread only; nothing allocates.
class OscillatorModule
{
public:
    static constexpr int blockLength = 44; // the engine's chunk

    // Inputs with a connection list.
    static constexpr int pitchInput = 7;
    static constexpr int listInputs[] = {7, 8, 9, 12, 13};
    static constexpr int numListInputs = 5;
    // Single-source inputs, without amount.
    static constexpr int syncInput = 6;    // keeps a source only when it carries cycle-start marks
    static constexpr int sourceInput = 14; // keeps the source as given

    // Outputs 0..5 and 11.
    static constexpr int numOutputs = 7;
    static constexpr int extraOutput = 11;

    static constexpr int numConfigurationValues = 9;
    static constexpr int numParameters = 8;

    OscillatorModule() noexcept;
    OscillatorModule (const OscillatorModule&) = delete;
    OscillatorModule& operator= (const OscillatorModule&) = delete;

    int32_t connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                          int32_t flag) noexcept;
    void disconnectInput (int local, int32_t connectionId) noexcept;
    void setInputAmount (int32_t connectionId, int local, float amount) noexcept;
    OutputPort* getOutput (int local) noexcept;
    void releaseOutput (int local) noexcept;

    // Settings, stored only.
    void configure (const std::array<int32_t, numConfigurationValues>& values) noexcept { configuration = values; }
    void setParameter (float value, int which) noexcept;
    void setParameterA (float hz) noexcept { frequency = hz; }
    void setParameterB (float value) noexcept { parameterB = value; }
    void setParameterC (float value, int32_t a, int32_t b) noexcept;
    // The first configuration value; the engine reads it at prepare.
    int32_t getMode() const noexcept { return configuration[0]; }
    void clearOutputs() noexcept;

    const InputBus* inputBus (int local) const noexcept;
    const OutputPort* getSyncSource() const noexcept { return syncSource.source; }
    const OutputPort* getPlainSource() const noexcept { return plainSource.source; }
    int32_t getUserCount (int local) const noexcept;
    float getFrequency() const noexcept { return frequency; }
    float getParameterB() const noexcept { return parameterB; }
    float getWidth() const noexcept { return width; }
    float getParameter (int which) const noexcept;
    const std::array<int32_t, numConfigurationValues>& getConfiguration() const noexcept { return configuration; }

private:
    struct SingleSource
    {
        int32_t connectionId = -1;
        const OutputPort* source = nullptr;
    };

    static int listIndex (int local) noexcept;
    static int outputIndex (int local) noexcept;

    std::array<std::array<float, blockLength>, numOutputs> buffers{};
    std::array<float, blockLength> silence{};
    std::array<OutputPort, numOutputs> outputs{};
    OutputPort nullPort;
    OutputUsers<numOutputs> users;
    std::array<InputBus, numListInputs> lists{};
    SingleSource syncSource, plainSource;

    std::array<int32_t, numConfigurationValues> configuration{};
    std::array<float, numParameters> parameters{};
    float frequency = 0.0f;
    float parameterB = 0.0f;
    float width = 0.0f;
    int32_t widthA = 0, widthB = 0;
};
