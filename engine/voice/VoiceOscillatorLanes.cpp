#include "engine/voice/VoiceOscillatorLanes.h"

#include "platform/WinRandom.h"

#include <algorithm>

void VoiceOscillatorLanes::render (VoiceOscillator* const* units, int rows, int voices) noexcept
{
    rows = std::clamp (rows, 0, maxRows);
    voices = std::clamp (voices, 0, maxVoices);

    // What renders voice by voice would take from the shared generator, each
    // unit's share handed to it. Idle units (the voices at rest) are left out
    // of the rows, which keep their voice order.
    std::array<std::array<VoiceOscillator*, maxVoices>, maxRows> busy;
    std::array<int, maxRows> busyCount{};
    int drawn = 0;
    for (int v = 0; v < voices; ++v)
        for (int r = 0; r < rows; ++r)
        {
            auto* unit = units[r * voices + v];
            if (unit->isIdle())
                continue;
            busy[static_cast<size_t> (r)][static_cast<size_t> (busyCount[static_cast<size_t> (r)]++)] = unit;
            const int n = unit->plannedDraws();
            if (n > 0)
            {
                unit->setDraws (draws.data() + drawn);
                drawn += n;
            }
        }
    platform::randFill (draws.data(), drawn);

    for (int r = 0; r < rows; ++r)
    {
        const auto& row = busy[static_cast<size_t> (r)];
        const int count = busyCount[static_cast<size_t> (r)];
        for (int k = 0; k < count; ++k)
            lanes.add (row[static_cast<size_t> (k)]->beginRender());
        lanes.step();
        for (int k = 0; k < count; ++k)
            row[static_cast<size_t> (k)]->finishRender();
    }
}
