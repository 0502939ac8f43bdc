// Legacy shell: renders nothing; it stays for the voice's port bookkeeping.

#pragma once

#include "dsp/modules/InputBus.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"
#include "engine/legacy/ModuleCore.h"

#include <array>
#include <cstdint>

// The voice's legacy filter: input lists 1..4, one output and the settings
// the engine's filter setter hands it, never rendered (the audible filters
// are the voice units). Audio thread only; nothing allocates.
class FilterModule
{
public:
    static constexpr int blockLength = 44; // the engine's chunk
    static constexpr int firstInput = 1;
    static constexpr int numInputs = 4;

    struct Settings
    {
        double cutoff = 500.0; // Hz
        float resonance = 0.0f;
        float q = 0.1f; // 0.1 + 8.9 x resonance
        int32_t a = 0;
        int32_t typeCode = 0;
        float b = 0.0f;
        int32_t c = 0;
        int32_t d = 0;
    };

    FilterModule() noexcept;
    FilterModule (const FilterModule&) = delete;
    FilterModule& operator= (const FilterModule&) = delete;

    int32_t connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                          int32_t flag) noexcept;
    void disconnectInput (int local, int32_t connectionId) noexcept;
    void setInputAmount (int32_t connectionId, int local, float amount) noexcept;
    OutputPort* getOutput (int local) noexcept;
    void releaseOutput (int local) noexcept;

    void setParameters (double cutoff, float resonance, int32_t a, int32_t typeCode, float b, int32_t c,
                        int32_t d) noexcept;

    const Settings& getSettings() const noexcept { return settings; }
    const InputBus* inputBus (int local) const noexcept;
    int32_t getUserCount() const noexcept { return users.users (0); }
    const ModuleCore& getCore() const noexcept { return core; }

private:
    static bool hasInput (int local) noexcept { return local >= firstInput && local < firstInput + numInputs; }

    ModuleCore core;
    Settings settings;
    std::array<float, blockLength> silence{};
    OutputPort output, nullPort;
    OutputUsers<1> users;
    std::array<InputBus, numInputs> inputs{};
};
