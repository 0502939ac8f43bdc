#include "engine/routing/ModRouteMap.h"

#include <array>
#include <cstddef>

namespace
{
constexpr std::array<int32_t, ModRouteMap::numSources> engineSources{
    ModRouteMap::noId, // none
    2,
    3,
    4,  // EG1..EG3
    13, // velocity
    14, // aftertouch
    12, // keyboard
    15, // mod wheel
    16, // engine source 16
    17, // pitch bend
    5,
    6,
    7,  // VCO1..VCO3 audio
    23, // engine source 23 (noise)
    25, // LFO1
    24, // arpeggiator
    26, // LFO2
};

constexpr std::array<int32_t, ModRouteMap::numTargets> engineTargets{
    ModRouteMap::noId,
    8,
    10,
    11,
    33,
    15,
    16,
    17,
    34,
    35,
    36,
    1,
    2,
    5,
    6,
    9,
    39,
    40,
    41,
    42,
    12,
    18,
    43,
    44,
    45,
    46,
    47,
    48,
    49,
    50,
    3,
    7,
    51,
    52,
    54,
    53,
    55,
    56,
    57,
    21,
    58,
    59,
    60,
    61,
};
} // namespace

int32_t ModRouteMap::engineSourceOf (int sourceId) noexcept
{
    return sourceId >= 0 && sourceId < numSources ? engineSources[static_cast<std::size_t> (sourceId)] : noId;
}

int32_t ModRouteMap::engineTargetOf (int targetId) noexcept
{
    return targetId >= 0 && targetId < numTargets ? engineTargets[static_cast<std::size_t> (targetId)] : noId;
}

double ModRouteMap::scaleModulationAmount (int32_t engineTarget, double amount) noexcept
{
    switch (engineTarget)
    {
        case 1:  // VCF1 cutoff
        case 5:  // VCF2 cutoff
        case 45: // noise low-pass
        case 46: // noise high-pass
            return amount * envelopeScale;
        case 8:  // VCO1 pitch
        case 15: // VCO2 pitch
        case 21: // VCO3 pitch
        case 51: // LFO1 rate
        case 52: // LFO2 rate
        case 61: // master tune
            return amount * keyboardScale;
        case 10: // VCO1 PWM
        case 16: // VCO2 PWM
            return amount * 0.5;
        default:
            return amount;
    }
}

int32_t ModRouteMap::routeKind (int32_t engineSource) noexcept
{
    switch (engineSource)
    {
        case 2:
        case 3:
        case 4:
        case 13:
        case 14:
        case 15:
        case 16:
        case 24:
            return unipolarKind;
        case 5:
        case 12:
        case 17:
        case 23:
        case 25:
        case 26:
        case 27:
            return bipolarKind;
        default:
            return otherKind;
    }
}
