/*
 * Manages the sample storage, reallocating only when a request exceeds the largest size so far.
 */
#include "dsp/stk/FrameBuffer.h"

#include <algorithm>

namespace stk
{
FrameBuffer::FrameBuffer (size_t frames, unsigned channels)
    : numFrames (frames), numChannels (channels), allocated (frames * channels)
{
    // The trailing parentheses zero the samples; an empty buffer keeps a null pointer.
    if (allocated > 0)
        data.reset (new double[allocated]());
}

void FrameBuffer::resize (size_t frames, unsigned channels)
{
    const size_t newSize = frames * channels;
    if (newSize > allocated)
    {
        // Old samples are dropped, not copied, and the new ones start uninitialised.
        data.reset (new double[newSize]);
        allocated = newSize;
    }
    numFrames = frames;
    numChannels = channels;
}

void FrameBuffer::resizeAndFill (size_t frames, unsigned channels, double value)
{
    resize (frames, channels);
    std::fill (data.get(), data.get() + size(), value);
}
} // namespace stk
