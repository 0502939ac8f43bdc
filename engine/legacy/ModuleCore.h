// Legacy: part of the shells that render nothing.

#pragma once

#include <cstdint>

// Inner block of the single-input shell and the legacy filter: three fields
// that start at 0 and that nothing reads. Kept so those shells have the same
// make-up as the modules they stand in for.
struct ModuleCore
{
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
};
