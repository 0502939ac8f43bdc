#pragma once

#include "dsp/modules/OutputPort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The published outputs of a module: a block buffer and its port record per
// output, addressed by the module's own output numbers (FirstOutput upward).
// Who reads an output is counted by the module (OutputUsers). prepare
// allocates and reset frees; the rest runs on the audio thread.
template <int NumOutputs, int FirstOutput = 0> class ModuleOutputs
{
public:
    static constexpr int numOutputs = NumOutputs;
    static constexpr int firstOutput = FirstOutput;
    using Polarities = std::array<int32_t, static_cast<std::size_t> (NumOutputs)>;

    // Allocates a zeroed block of blockLength samples per output and
    // publishes it with the given rate and polarities.
    void prepare (int blockLength, int32_t rate, const Polarities& polarities)
    {
        for (std::size_t i = 0; i < buffers.size(); ++i)
        {
            buffers[i].assign (static_cast<std::size_t> (blockLength), 0.0f);
            ports[i].publish (buffers[i].data(), rate, polarities[i]);
        }
    }

    void prepare (int blockLength, int32_t rate, int32_t polarity)
    {
        Polarities polarities{};
        polarities.fill (polarity);
        prepare (blockLength, rate, polarities);
    }

    void reset()
    {
        for (auto& port : ports)
            port.data = nullptr;
        for (auto& buffer : buffers)
            std::vector<float>().swap (buffer);
    }

    static constexpr bool has (int local) noexcept { return local >= FirstOutput && local < FirstOutput + NumOutputs; }

    OutputPort* port (int local) noexcept { return has (local) ? &ports[index (local)] : nullptr; }
    const OutputPort* port (int local) const noexcept { return has (local) ? &ports[index (local)] : nullptr; }

    // Unchecked: for output numbers the module names itself.
    float* data (int local) noexcept { return buffers[index (local)].data(); }

    void fill (int local, float value) noexcept
    {
        auto& buffer = buffers[index (local)];
        std::fill (buffer.begin(), buffer.end(), value);
    }

    void clear() noexcept
    {
        for (auto& buffer : buffers)
            std::fill (buffer.begin(), buffer.end(), 0.0f);
    }

private:
    static constexpr std::size_t index (int local) noexcept { return static_cast<std::size_t> (local - FirstOutput); }

    std::array<std::vector<float>, static_cast<std::size_t> (NumOutputs)> buffers;
    std::array<OutputPort, static_cast<std::size_t> (NumOutputs)> ports;
};
