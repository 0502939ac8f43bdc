#pragma once

#include "dsp/modules/InputBus.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"

#include <array>
#include <cstdint>

// An inactive module of a voice: input lists and one output with user
// counting, and no processing. No route of the synth reaches these; they
// exist so that every port number of the voice keeps its meaning. The output
// is a zeroed chunk held in the object, so a stray reader hears silence.
// Audio thread only; nothing allocates.
template <int NumInputs> class ModuleShell
{
public:
    static constexpr int numInputs = NumInputs;
    static constexpr int blockLength = 44; // the engine's chunk

    ModuleShell() noexcept
    {
        output.publish (silence.data(), OutputPort::perSample, OutputPort::bipolar);
        nullPort.publish (silence.data(), OutputPort::perSample, OutputPort::bipolar);
        for (auto& input : inputs)
            input.clear (&nullPort);
    }

    ModuleShell (const ModuleShell&) = delete;
    ModuleShell& operator= (const ModuleShell&) = delete;

    int32_t connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                          int32_t flag) noexcept
    {
        if (!hasInput (local) || source == nullptr)
            return InputBus::added;
        return inputs[static_cast<size_t> (local)].add (connectionId, source, kind, flag);
    }

    void disconnectInput (int local, int32_t connectionId) noexcept
    {
        if (hasInput (local))
            inputs[static_cast<size_t> (local)].remove (connectionId);
    }

    void setInputAmount (int32_t connectionId, int local, float amount) noexcept
    {
        if (hasInput (local))
            inputs[static_cast<size_t> (local)].setAmount (connectionId, amount);
    }

    OutputPort* getOutput (int local) noexcept
    {
        if (local != 0)
            return nullptr;
        users.take (0);
        return &output;
    }

    void releaseOutput (int local) noexcept
    {
        if (local == 0)
            users.release (0);
    }

    const InputBus* inputBus (int local) const noexcept
    {
        return hasInput (local) ? &inputs[static_cast<size_t> (local)] : nullptr;
    }
    int32_t getUserCount() const noexcept { return users.users (0); }
    bool isInUse() const noexcept { return users.isInUse(); }

private:
    static constexpr bool hasInput (int local) noexcept { return local >= 0 && local < numInputs; }

    std::array<float, blockLength> silence{};
    OutputPort output, nullPort;
    OutputUsers<1> users;
    std::array<InputBus, static_cast<size_t> (numInputs)> inputs{};
};

using FiveInputModule = ModuleShell<5>;
using NineInputModule = ModuleShell<9>;
using ThirteenInputModule = ModuleShell<13>;
using TwoInputModule = ModuleShell<2>;
