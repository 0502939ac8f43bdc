/*
 * Writes the stored message to standard error, between line breaks.
 */
#include "dsp/stk/StkError.h"

#include <iostream>

namespace stk
{
void StkError::printMessage() const
{
    std::cerr << '\n' << message << "\n\n";
}
} // namespace stk
