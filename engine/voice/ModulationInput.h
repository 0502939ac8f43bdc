#pragma once

#include "engine/routing/RouteList.h"

#include <array>

// One modulation input of a voice unit: its routes and what one chunk of them
// summed to. Either `perSample` is set and `buffer` holds a value per sample,
// or the chunk is carried by `smoothed` alone.
struct ModulationInput
{
    // One chunk plus one spare sample, so that a read one past the chunk stays inside.
    static constexpr int bufferSize = 45;

    RouteList routes;
    std::array<float, bufferSize> buffer{};
    bool perSample = false;
    float smoothed = 0.0f; // the smoothed control-rate part

    float valueAt (int i) const noexcept { return perSample ? buffer[static_cast<std::size_t> (i)] : smoothed; }
};
