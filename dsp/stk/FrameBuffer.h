#pragma once

#include <cstddef>
#include <memory>

namespace stk
{
// Interleaved frames of doubles. Grows only: resizing to a smaller size keeps
// the allocation, so owners can re-size freely after preparation.
class FrameBuffer
{
public:
    FrameBuffer() = default;
    FrameBuffer (size_t frames, unsigned channels);

    void resize (size_t frames, unsigned channels);
    void resizeAndFill (size_t frames, unsigned channels, double value);

    double& operator[] (size_t i) noexcept { return data[i]; }
    double operator[] (size_t i) const noexcept { return data[i]; }

    size_t frames() const noexcept { return numFrames; }
    unsigned channels() const noexcept { return numChannels; }
    size_t size() const noexcept { return numFrames * numChannels; }
    size_t capacity() const noexcept { return allocated; }
    bool empty() const noexcept { return size() == 0; }

private:
    std::unique_ptr<double[]> data;
    size_t numFrames = 0;
    unsigned numChannels = 0;
    size_t allocated = 0;
};
} // namespace stk
