#include "engine/voice/VoiceOscillatorLanes.h"

#include "platform/WinRandom.h"

#include <algorithm>

void VoiceOscillatorLanes::render (VoiceOscillator* const* units, int rows, int voices) noexcept
{
    rows = std::clamp (rows, 0, maxRows);
    voices = std::clamp (voices, 0, maxVoices);

    // What renders voice by voice would take from the shared generator, each
    // unit's share handed to it.
    int drawn = 0;
    for (int v = 0; v < voices; ++v)
        for (int r = 0; r < rows; ++r)
        {
            auto& unit = *units[r * voices + v];
            const int n = unit.plannedDraws();
            if (n > 0)
            {
                unit.setDraws (draws.data() + drawn);
                drawn += n;
            }
        }
    platform::randFill (draws.data(), drawn);

    for (int r = 0; r < rows; ++r)
    {
        VoiceOscillator* const* row = units + r * voices;
        for (int v = 0; v < voices; ++v)
            lanes.add (row[v]->beginRender());
        lanes.step();
        for (int v = 0; v < voices; ++v)
            row[v]->finishRender();
    }
}
