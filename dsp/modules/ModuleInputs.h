#pragma once

#include "dsp/modules/InputBus.h"
#include "dsp/modules/OutputPort.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The input side every module shares: its connection lists, addressed by the
// module's own input numbers (FirstInput upward), and the silent port every
// empty slot points at. prepare allocates and reset frees; the rest runs on
// the audio thread and allocates nothing.
template <int NumInputs, int FirstInput = 0> class ModuleInputs
{
public:
    static constexpr int numInputs = NumInputs;
    static constexpr int firstInput = FirstInput;

    // Allocates a silent block of blockLength samples and empties every list
    // onto it.
    void prepare (int blockLength, int32_t silentPolarity)
    {
        silence.assign (static_cast<std::size_t> (blockLength), 0.0f);
        silentPort.publish (silence.data(), OutputPort::perSample, silentPolarity);
        for (auto& list : lists)
            list.clear (&silentPort);
    }

    void reset()
    {
        silentPort.data = nullptr;
        std::vector<float>().swap (silence);
    }

    static constexpr bool has (int local) noexcept { return local >= FirstInput && local < FirstInput + NumInputs; }

    InputBus* bus (int local) noexcept { return has (local) ? &lists[index (local)] : nullptr; }
    const InputBus* bus (int local) const noexcept { return has (local) ? &lists[index (local)] : nullptr; }

    // Unchecked: for input numbers the module names itself.
    InputBus& operator[] (int local) noexcept { return lists[index (local)]; }
    const InputBus& operator[] (int local) const noexcept { return lists[index (local)]; }

    // The list's result (InputBus::full when it was full); 0 for an input the
    // module does not have or a missing source.
    int32_t connect (int local, const OutputPort* source, int32_t connectionId, int32_t kind, int32_t flag) noexcept
    {
        auto* list = bus (local);
        if (list == nullptr || source == nullptr)
            return 0;
        return list->add (connectionId, source, kind, flag);
    }

    void disconnect (int local, int32_t connectionId) noexcept
    {
        if (auto* list = bus (local))
            list->remove (connectionId);
    }

    void setAmount (int local, int32_t connectionId, float amount) noexcept
    {
        if (auto* list = bus (local))
            list->setAmount (connectionId, amount);
    }

    InputBus* begin() noexcept { return lists.data(); }
    InputBus* end() noexcept { return lists.data() + NumInputs; }
    const InputBus* begin() const noexcept { return lists.data(); }
    const InputBus* end() const noexcept { return lists.data() + NumInputs; }

private:
    static constexpr std::size_t index (int local) noexcept { return static_cast<std::size_t> (local - FirstInput); }

    std::array<InputBus, static_cast<std::size_t> (NumInputs)> lists{};
    std::vector<float> silence;
    OutputPort silentPort;
};
