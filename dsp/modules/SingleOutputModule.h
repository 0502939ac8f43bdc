#pragma once

#include "dsp/modules/InputBus.h"
#include "dsp/modules/ModuleInputs.h"
#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"

#include <cstdint>

// The port side shared by the modules with one output (level stages,
// amplifiers): NumInputs connection lists addressed by local input number, and
// one output whose users decide whether the module computes. Audio thread.
template <int NumInputs> class SingleOutputModule
{
public:
    static constexpr int numInputs = NumInputs;

    // Returns the input list's result (1 when the list was full), 0 for an
    // input the module does not have or a missing source.
    int32_t connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                          int32_t flag) noexcept
    {
        return inputs.connect (local, source, connectionId, kind, flag);
    }

    void disconnectInput (int local, int32_t connectionId) noexcept { inputs.disconnect (local, connectionId); }

    void setInputAmount (int32_t connectionId, int local, float amount) noexcept
    {
        inputs.setAmount (local, connectionId, amount);
    }

    OutputPort* getOutput() noexcept
    {
        users.take (0);
        return &output;
    }

    void releaseOutput() noexcept { users.release (0); }

    const OutputPort& outputPort() const noexcept { return output; }

    const InputBus* inputBus (int local) const noexcept { return inputs.bus (local); }

protected:
    SingleOutputModule() = default;
    ~SingleOutputModule() = default;

    OutputUsers<1> users;
    OutputPort output;
    ModuleInputs<NumInputs> inputs;
};
