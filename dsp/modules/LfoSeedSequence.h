#pragma once

// The process-wide sequence the LFOs draw their seeds from, so that the LFOs
// of different voices do not run in step: a logistic map just short of full
// chaos. Shared by every instance and advanced only at construction, which
// may happen on several threads at once.
class LfoSeedSequence
{
public:
    // The next seed, in 0..1.
    static double next() noexcept;

    // Back to the start, where a fresh process has the sequence.
    static void restart() noexcept;
};
