/*
 * Derives time, beats and bars from one sample counter on each call, so they always agree with one
 * another.
 */
#include "tools/RenderPlayHead.h"

#include <cmath>

RenderPlayHead::RenderPlayHead (double rate, double tempo) : sampleRate (rate), bpm (tempo) {}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    // At 48000 Hz and 120 BPM, sample 120000 is 2.5 s or 5 quarter notes, which is bar 1, begun at
    // quarter note 4.
    const double seconds = (double)position / sampleRate;
    const double quarterNotes = seconds * bpm / 60.0;
    const double bars = std::floor (quarterNotes / 4.0);

    PositionInfo info;
    info.setTimeInSamples (position);
    info.setTimeInSeconds (seconds);
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature{4, 4});
    info.setPpqPosition (quarterNotes);
    info.setPpqPositionOfLastBarStart (bars * 4.0);
    info.setBarCount ((juce::int64)bars);
    info.setIsPlaying (true);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}
