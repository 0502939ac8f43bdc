/*
 * Measures peak and RMS per channel in one pass and keeps the sums from which the overall figures
 * are worked out on request.
 */
#include "tools/SignalLevels.h"

#include <algorithm>
#include <cmath>

SignalLevels::SignalLevels (const juce::AudioBuffer<float>& buffer)
{
    const int length = buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        Channel channel;
        double squares = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double x = data[i];
            // One infinity or NaN would spoil the sum of squares, so such samples are only
            // counted.
            if (!std::isfinite (x))
            {
                ++nonFinite;
                continue;
            }
            channel.peak = std::max (channel.peak, std::abs (x));
            squares += x * x;
        }
        // Skipped samples still count in length, as if they were silent.
        channel.rms = length > 0 ? std::sqrt (squares / length) : 0.0;
        sumOfSquares += squares;
        numSamples += length;
        channels.push_back (channel);
    }
}

double SignalLevels::getPeak() const
{
    double peak = 0.0;
    for (auto& channel : channels)
        peak = std::max (peak, channel.peak);
    return peak;
}

double SignalLevels::getRms() const
{
    // Channels with RMS 1 and 0 give 0.707 here, not their average 0.5.
    return numSamples > 0 ? std::sqrt (sumOfSquares / (double)numSamples) : 0.0;
}
