/*
 * Hands out LFO seeds by stepping one atomic logistic-map value, retrying whenever another thread
 * steps it first.
 */
#include "dsp/modules/LfoSeedSequence.h"

#include <atomic>

namespace
{
// Started at 0.2; the factor is the single-precision 3.996 the sequence has
// always used.
constexpr double seedFactor = static_cast<double> (3.996f);
constexpr double seedStart = 0.2;

std::atomic<double> seedSequence{seedStart};
} // namespace

double LfoSeedSequence::next() noexcept
{
    double current = seedSequence.load();
    double next = 0.0;
    do
    {
        next = seedFactor * current * (1.0 - current);
        // Zero would hold the map at zero for good, and one would lead there on the next step.
        if (next == 0.0)
            next = 1e-6;
        else if (next == 1.0)
            next = 0.999999;
    } while (!seedSequence.compare_exchange_weak (current, next));
    return next;
}

void LfoSeedSequence::restart() noexcept
{
    seedSequence.store (seedStart);
}
