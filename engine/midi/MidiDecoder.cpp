/*
 * Turns the raw bytes of a MIDI message into a typed result, with no state kept between calls. The
 * high four bits of the status byte choose the kind and the low four give the channel; whatever is
 * not handled stays ignored.
 */
#include "engine/midi/MidiDecoder.h"

MidiDecoder::Message MidiDecoder::decode (const uint8_t* data) noexcept
{
    Message m;
    const int status = data[0];
    if (status < 0x80 || status >= 0xF0)
        return m; // running status and system messages are not ours

    m.channel = status & 0x0F;
    // Masking to seven bits keeps notes and velocities within 0..127 even if a data byte has its
    // top bit set.
    const int d1 = data[1] & 0x7F;
    const int d2 = data[2] & 0x7F;

    switch (status & 0xF0)
    {
        case 0x90:
            m.kind = Kind::noteOn;
            m.note = d1;
            m.velocity = d2;
            break;
        case 0x80:
            m.kind = Kind::noteOff; // release velocity unused
            m.note = d1;
            break;
        case 0xB0:
            if (d1 >= 123)
                m.kind = Kind::releaseAll;
            else if (d1 == 64)
            {
                m.kind = Kind::sustain;
                m.pedalDown = d2 >= 64;
            }
            else if (d1 == 1 || d1 == 11)
            {
                m.kind = d1 == 1 ? Kind::modWheel : Kind::expression;
                m.value = static_cast<float> (d2) * controllerScale;
            }
            // Other controllers leave the kind ignored, though the channel is already filled in.
            break;
        case 0xA0:
            m.kind = Kind::polyPressure;
            m.note = d1;
            m.value = static_cast<float> (d2) * controllerScale;
            break;
        case 0xD0:
            m.kind = Kind::channelPressure;
            m.value = static_cast<float> (d1) * controllerScale;
            break;
        case 0xE0:
        {
            m.kind = Kind::pitchBend;
            // The second data byte holds the high seven bits: 0 and 64 make 8192, which scales to
            // 0.5 and then to a centred bend of 0.
            const float v = static_cast<float> (d2 * 128 + d1) * bendScale;
            m.value = 2.0f * v - 1.0f;
            break;
        }
        default:
            break; // program change
    }
    return m;
}
