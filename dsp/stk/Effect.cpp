/*
 * Limits the wet/dry mix before storing it: 1.3 warns the host and becomes 1.0, while exactly 0.0
 * or 1.0 passes without a warning.
 */
#include "dsp/stk/Effect.h"

#include "dsp/core/DSPHost.h"

namespace stk
{
void Effect::setEffectMix (double mix) noexcept
{
    if (mix < 0.0)
    {
        host->warn (DSPHost::Warning::mixBelowZero);
        effectMix = 0.0;
    }
    else if (mix > 1.0)
    {
        host->warn (DSPHost::Warning::mixAboveOne);
        effectMix = 1.0;
    }
    else
    {
        effectMix = mix;
    }
}
} // namespace stk
