#pragma once

#include <cstdint>

// Decodes one raw MIDI message of one to three bytes into what the Synth acts
// on. The caller passes at least three bytes, those beyond the message 0.
class MidiDecoder
{
public:
    enum class Kind
    {
        ignored,
        noteOn, // also with velocity 0, which the Synth plays as a note-off
        noteOff,
        releaseAll, // CC123..127
        sustain,    // CC64
        modWheel,   // CC1
        expression, // CC11
        polyPressure,
        channelPressure,
        pitchBend
    };

    struct Message
    {
        Kind kind = Kind::ignored;
        int32_t note = -1;
        int32_t velocity = 0;
        int32_t channel = 0;
        bool pedalDown = false;
        float value = 0.0f; // controllers 0..1; pitch bend -1..0.99988
    };

    // Single-precision 1/127 and 1/16384, the controller and bend scales.
    static constexpr float controllerScale = 0.007874016f;
    static constexpr float bendScale = 6.1035156e-5f;

    static Message decode (const uint8_t* data) noexcept;
};
