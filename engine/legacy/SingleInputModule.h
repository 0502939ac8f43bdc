// Legacy shell: renders nothing; it stays for the voice's port bookkeeping.

#pragma once

#include "dsp/modules/OutputPort.h"
#include "dsp/modules/OutputUsers.h"
#include "dsp/modules/PortConnection.h"
#include "engine/legacy/ModuleCore.h"

#include <array>
#include <cstdint>

// Inactive one-input shell of a voice. Its list has two slots and counts one
// connection, so a second add reports the list full. The output is never
// written; its buffer is zeroed when the last user goes. Audio thread only.
class SingleInputModule
{
public:
    static constexpr int blockLength = 44; // the engine's chunk
    static constexpr int numSlots = 2;
    static constexpr int maxConnections = 1;

    SingleInputModule() noexcept;
    SingleInputModule (const SingleInputModule&) = delete;
    SingleInputModule& operator= (const SingleInputModule&) = delete;

    int32_t connectInput (int local, const OutputPort* source, int32_t connectionId, int32_t kind,
                          int32_t flag) noexcept;
    void disconnectInput (int local, int32_t connectionId) noexcept;
    void setInputAmount (int32_t connectionId, int local, float amount) noexcept;
    OutputPort* getOutput (int local) noexcept;
    void releaseOutput (int local) noexcept;

    int getConnectionCount() const noexcept { return count; }
    const PortConnection& getConnection (int slot) const noexcept { return slots[static_cast<size_t> (slot)]; }
    int32_t getUserCount() const noexcept { return users.users (0); }
    bool isInUse() const noexcept { return users.isInUse(); }
    const ModuleCore& getCore() const noexcept { return core; }

private:
    void clearSlot (PortConnection& slot) noexcept;

    ModuleCore core;
    std::array<float, blockLength> buffer{};
    std::array<float, blockLength> silence{};
    OutputPort output, nullPort;
    OutputUsers<1> users;
    std::array<PortConnection, numSlots> slots{};
    int count = 0;
};
