#pragma once

#include <cstdint>
#include <vector>

// Turns the engine's whole chunks into blocks of any length: a carry-over
// buffer of three chunks, a DC blocker and the smoothed output gain, all in
// double precision at the processing rate.
//
// Output sample s of the stream always comes from engine chunk s / chunkSize,
// however the caller cuts the stream into blocks, so the engine runs up to
// chunkSize - 1 samples ahead of the caller. Audio thread only, except
// prepare and freeBuffers (the owner's set-up and tear-down).
class ChunkedRenderer
{
public:
    // What fills one engine chunk. chunkStart is the block position (in the
    // block being rendered) of the chunk's first output sample.
    struct Source
    {
        virtual ~Source() = default;
        virtual void renderEngineChunk (int32_t chunkStart, double* left, double* right) noexcept = 0;
    };

    static constexpr int fifoChunks = 3;
    static constexpr double dcBlockerExponent = -32.0; // pole 10^(-32 / fs): a corner near 11.7 Hz
    static constexpr double gainTimeMs = 70.0;
    static constexpr double flushLimit = 1e-37;

    // Allocates the buffers; the stream restarts.
    void prepare (double sampleRate, int chunkSize);
    // Coefficients only: buffers, gain and filter states stay. Never allocates.
    void setSampleRate (double sampleRate) noexcept;
    // Empty carry-over, filter states 0, gain 1.
    void reset() noexcept;
    void freeBuffers();

    // Renders numSamples into left and right (or, with right null, the
    // average of the two into left). targetGain is where the gain heads.
    void render (Source& source, double* left, double* right, int numSamples, float targetGain = 1.0f) noexcept;

    int getAvailable() const noexcept { return available; }
    int getChunkSize() const noexcept { return chunkSize; }
    float getGain() const noexcept { return gain; }
    double getDcPole() const noexcept { return dcPole; }
    float getGainCoefficient() const noexcept { return gainCoefficient; }
    bool isPrepared() const noexcept { return !fifoLeft.empty(); }

private:
    int renderPiece (Source& source, double* left, double* right, int count, int position, float targetGain) noexcept;
    // Whether the piece came out every sample +0.0 untouched by the DC blocker.
    bool takeFromFifo (Source& source, double* left, double* right, int n, int position) noexcept;
    // Every sample exactly +0.0 (a -0.0 is not: it would not come out as +0.0).
    static bool holdsOnlyZeros (const double* x, int n) noexcept;
    // Whether x was every sample +0.0 with the filter at rest (x and state untouched).
    static bool blockDc (double* x, int n, double& state, double pole, double oneMinusPole) noexcept;

    int chunkSize = 44;
    std::vector<double> fifoLeft, fifoRight;
    int available = 0;
    int readOffset = 0;

    double dcPole = 0.0;
    double dcOneMinusPole = 1.0;
    double dcStateLeft = 0.0;
    double dcStateRight = 0.0;

    float gain = 1.0f;
    float gainCoefficient = 0.0f;
};
