#include "dsp/stk/Effect.h"

#include "dsp/core/DSPHost.h"
#include "dsp/stk/StkError.h"

namespace stk
{
void Effect::setEffectMix (double mix)
{
    if (mix < 0.0)
    {
        host->handleError ("Effect::setEffectMix: mix parameter is less than zero ... setting to zero!",
                           StkError::WARNING);
        effectMix = 0.0;
    }
    else if (mix > 1.0)
    {
        host->handleError ("Effect::setEffectMix: mix parameter is greater than 1.0 ... setting to one!",
                           StkError::WARNING);
        effectMix = 1.0;
    }
    else
    {
        effectMix = mix;
    }
}
} // namespace stk
