/*
 * Keeps the connections, settings and output users of a filter that renders nothing: its output
 * port stays on a buffer of zeros, while input calls are passed to one of four buses after a range
 * check.
 */
#include "engine/legacy/FilterModule.h"

FilterModule::FilterModule() noexcept
{
    // Both ports point into this object's own buffer, so they are valid only as long as it lives.
    output.publish (silence.data(), OutputPort::perSample, OutputPort::bipolar);
    nullPort.publish (silence.data(), OutputPort::perSample, OutputPort::bipolar);
    for (auto& input : inputs)
        input.clear (&nullPort);
}

int32_t FilterModule::connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                                    int32_t flag) noexcept
{
    // Nothing is stored in this case, yet the caller gets the same result code as for an added
    // connection.
    if (!hasInput (local) || source == nullptr)
        return InputBus::added;
    return inputs[static_cast<size_t> (local - firstInput)].add (connectionId, source, kind, flag);
}

void FilterModule::disconnectInput (int local, int32_t connectionId) noexcept
{
    if (hasInput (local))
        inputs[static_cast<size_t> (local - firstInput)].remove (connectionId);
}

void FilterModule::setInputAmount (int32_t connectionId, int local, float amount) noexcept
{
    if (hasInput (local))
        inputs[static_cast<size_t> (local - firstInput)].setAmount (connectionId, amount);
}

OutputPort* FilterModule::getOutput (int local) noexcept
{
    if (local != 0)
        return nullptr;
    // Every successful call counts one user, to be matched by a releaseOutput.
    users.take (0);
    return &output;
}

void FilterModule::releaseOutput (int local) noexcept
{
    if (local == 0)
        users.release (0);
}

const InputBus* FilterModule::inputBus (int local) const noexcept
{
    return hasInput (local) ? &inputs[static_cast<size_t> (local - firstInput)] : nullptr;
}

void FilterModule::setParameters (double cutoff, float resonance, int32_t a, int32_t typeCode, float b, int32_t c,
                                  int32_t d) noexcept
{
    // The legacy filter's resonance knob spans Q 0.1..9.0.
    settings = Settings{cutoff, resonance, 0.1f + 8.9f * resonance, a, typeCode, b, c, d};
}
