/*
 * Fills the mirror from the parameter table's defaults.
 */
#include "processor/ParameterValueMirror.h"

ParameterValueMirror::ParameterValueMirror() noexcept
{
    resetToDefaults();
}

void ParameterValueMirror::resetToDefaults() noexcept
{
    // Concurrent readers can see a half-reset mirror.
    for (size_t i = 0; i < values.size(); ++i)
        values[i].store (fixedParameterTable[i].defaultValue, std::memory_order_relaxed);
}
