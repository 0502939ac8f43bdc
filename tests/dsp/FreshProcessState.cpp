#include "support/FreshProcess.h"

// Each test starts from the process-wide state of a fresh process.
namespace
{
[[maybe_unused]] const bool registered = FreshProcess::beforeEveryTest (&FreshProcess::restartDspState);
} // namespace
