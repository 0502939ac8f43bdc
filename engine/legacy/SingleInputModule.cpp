/*
 * Tracks one connection and the users of one silent output, with local port 0 as the sole valid
 * number on both sides. Connecting fills the first slot, and disconnecting by the same id frees it
 * for the next source.
 */
#include "engine/legacy/SingleInputModule.h"

#include "dsp/modules/InputBus.h"

SingleInputModule::SingleInputModule() noexcept
{
    output.publish (buffer.data(), OutputPort::perSample, OutputPort::bipolar);
    nullPort.publish (silence.data(), OutputPort::perSample, OutputPort::bipolar);
    for (auto& slot : slots)
        clearSlot (slot);
}

void SingleInputModule::clearSlot (PortConnection& slot) noexcept
{
    slot = PortConnection{};
    // An empty slot points at the silent port instead of null.
    slot.source = &nullPort;
}

int32_t SingleInputModule::connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                                         int32_t flag) noexcept
{
    if (local != 0 || source == nullptr)
        return InputBus::added;
    // The limit is maxConnections, not the slot count, so slot 1 stays empty.
    if (count >= maxConnections)
        return InputBus::full;
    // Both float fields start at 0; the amount arrives later through setInputAmount.
    slots[static_cast<size_t> (count)] = PortConnection{connectionId, source, 0.0f, 0.0f, kind, flag};
    ++count;
    return InputBus::added;
}

void SingleInputModule::disconnectInput (int local, int32_t connectionId) noexcept
{
    if (local != 0 || count == 0 || slots[0].connectionId != connectionId)
        return;
    clearSlot (slots[0]);
    count = 0;
}

void SingleInputModule::setInputAmount (int32_t connectionId, int local, float amount) noexcept
{
    if (local != 0)
        return;
    for (auto& slot : slots)
        if (slot.connectionId == connectionId)
            slot.amount = amount;
}

OutputPort* SingleInputModule::getOutput (int local) noexcept
{
    if (local != 0)
        return nullptr;
    users.take (0);
    return &output;
}

void SingleInputModule::releaseOutput (int local) noexcept
{
    if (local != 0)
        return;
    users.release (0);
    // With two users, the first release leaves the buffer alone and the second zeroes it.
    if (!users.isInUse())
        buffer.fill (0.0f);
}
