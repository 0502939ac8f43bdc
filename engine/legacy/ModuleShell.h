// Legacy shell: renders nothing; it stays for the voice's port bookkeeping.

#pragma once

#include "dsp/modules/OutputPort.h"
#include "dsp/modules/SingleOutputModule.h"

#include <array>
#include <cstdint>

// An inactive module of a voice: input lists and one output with user
// counting, and no processing. No route of the synth reaches these; they
// exist so that every port number of the voice keeps its meaning. The output
// is a zeroed chunk held in the object, so a stray reader hears silence.
// Audio thread only; nothing allocates.
template <int NumInputs> class ModuleShell : public SingleOutputModule<NumInputs>
{
public:
    static constexpr int blockLength = 44; // the engine's chunk

    ModuleShell() noexcept
    {
        this->output.publish (silence.data(), OutputPort::perSample, OutputPort::bipolar);
        nullPort.publish (silence.data(), OutputPort::perSample, OutputPort::bipolar);
        for (auto& input : this->inputs)
            input.clear (&nullPort);
    }

    ModuleShell (const ModuleShell&) = delete;
    ModuleShell& operator= (const ModuleShell&) = delete;

    int32_t getUserCount() const noexcept { return this->users.users (0); }
    bool isInUse() const noexcept { return this->users.isInUse(); }

private:
    std::array<float, blockLength> silence{};
    OutputPort nullPort;
};

using FiveInputModule = ModuleShell<5>;
using NineInputModule = ModuleShell<9>;
using ThirteenInputModule = ModuleShell<13>;
using TwoInputModule = ModuleShell<2>;
