/*
 * Keeps the connections, output claims and settings of an oscillator that computes no audio.
 * Callers pass port numbers local to the module, and two lookups turn them into array positions,
 * or -1 for a number that has no place here. A connection lands either in a list that carries
 * amounts or in one of two single-source slots, while outputs count their users. The output
 * buffers only ever hold zeros.
 */
#include "engine/legacy/OscillatorModule.h"

OscillatorModule::OscillatorModule() noexcept
{
    for (size_t i = 0; i < outputs.size(); ++i)
        outputs[i].publish (buffers[i].data(), OutputPort::perSample, OutputPort::bipolar);
    nullPort.publish (silence.data(), OutputPort::perSample, OutputPort::bipolar);
    for (auto& list : lists)
        list.clear (&nullPort);
}

int OscillatorModule::listIndex (int local) noexcept
{
    // The position in listInputs is also the position in lists: input 12 gives 3, input 10 gives
    // -1.
    for (int i = 0; i < numListInputs; ++i)
        if (listInputs[i] == local)
            return i;
    return -1;
}

int OscillatorModule::outputIndex (int local) noexcept
{
    if (local >= 0 && local <= 5)
        return local;
    // Output 11 takes the last buffer, index 6; 6..10 and negative numbers give -1.
    return local == extraOutput ? numOutputs - 1 : -1;
}

int32_t OscillatorModule::connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                                        int32_t flag) noexcept
{
    if (source == nullptr)
        return InputBus::added;
    if (local == syncInput)
    {
        // Hard sync needs cycle-start marks; any other source leaves the input empty.
        syncSource =
            source->portType == OutputPort::cycleStartPortType ? SingleSource{connectionId, source} : SingleSource{};
        return InputBus::added;
    }
    if (local == sourceInput)
    {
        plainSource = SingleSource{connectionId, source};
        return InputBus::added;
    }
    const int index = listIndex (local);
    // An input without a list is ignored but still reported as added, so only a list's own add can
    // return another result.
    if (index < 0)
        return InputBus::added;
    return lists[static_cast<size_t> (index)].add (connectionId, source, kind, flag);
}

void OscillatorModule::disconnectInput (int local, int32_t connectionId) noexcept
{
    if (local == syncInput || local == sourceInput)
    {
        // The id must match, so a late disconnect for a source that has since been replaced leaves
        // the newer one in place.
        auto& single = local == syncInput ? syncSource : plainSource;
        if (single.source != nullptr && single.connectionId == connectionId)
            single = SingleSource{};
        return;
    }
    const int index = listIndex (local);
    if (index >= 0)
        lists[static_cast<size_t> (index)].remove (connectionId);
}

void OscillatorModule::setInputAmount (int32_t connectionId, int local, float amount) noexcept
{
    const int index = listIndex (local);
    if (index >= 0)
        lists[static_cast<size_t> (index)].setAmount (connectionId, amount);
}

OutputPort* OscillatorModule::getOutput (int local) noexcept
{
    const int index = outputIndex (local);
    if (index < 0)
        return nullptr;
    // Each successful call counts one more user, to be balanced by releaseOutput with the same
    // number.
    users.take (index);
    return &outputs[static_cast<size_t> (index)];
}

void OscillatorModule::releaseOutput (int local) noexcept
{
    const int index = outputIndex (local);
    if (index >= 0)
        users.release (index);
}

int32_t OscillatorModule::getUserCount (int local) const noexcept
{
    const int index = outputIndex (local);
    return index < 0 ? 0 : users.users (index);
}

const InputBus* OscillatorModule::inputBus (int local) const noexcept
{
    const int index = listIndex (local);
    return index < 0 ? nullptr : &lists[static_cast<size_t> (index)];
}

void OscillatorModule::setParameter (float value, int which) noexcept
{
    if (which >= 0 && which < numParameters)
        parameters[static_cast<size_t> (which)] = value;
}

float OscillatorModule::getParameter (int which) const noexcept
{
    // An index out of range reads as 0, the same as a parameter that was never set.
    return which >= 0 && which < numParameters ? parameters[static_cast<size_t> (which)] : 0.0f;
}

void OscillatorModule::setParameterC (float value, int32_t a, int32_t b) noexcept
{
    width = value;
    widthA = a;
    widthB = b;
}

void OscillatorModule::clearOutputs() noexcept
{
    for (auto& buffer : buffers)
        buffer.fill (0.0f);
}
