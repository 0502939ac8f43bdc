#pragma once

#include <cstdint>

// Which module of a voice a port number reaches, and how: one table for the
// voice's input ports (0..360) and one for its output ports (0..166), built
// at compile time from each module family's port order. Plain lookups, safe
// on any thread.
class VoicePortMap
{
public:
    static constexpr int numLevelStages = 7;
    static constexpr int numAmplifiers = 2;
    static constexpr int numEnvelopes = 3;
    static constexpr int numLfos = 2;

    enum class Family : uint8_t
    {
        none,
        levelStage,
        fiveInput,
        amplifier,
        nineInput,
        thirteenInput,
        envelope,
        oscillator,
        lfo,
        twoInput,
        singleInput,
        filter
    };

    struct InputTarget
    {
        Family family = Family::none;
        int8_t instance = 0;
        int8_t local = 0;
        bool trigger = false;    // connectTrigger / disconnectTrigger
        bool takesAmount = true; // setRouteParameter reaches it
    };

    struct OutputTarget
    {
        Family family = Family::none;
        int8_t instance = 0;
        int8_t local = 0;
    };

    // Family none for a port outside the voice or of an instance it lacks.
    static InputTarget input (int32_t inputPort) noexcept;
    static OutputTarget output (int32_t outputPort) noexcept;
};
