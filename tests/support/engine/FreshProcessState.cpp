#include "engine/voice/EngineVoice.h"
#include "support/FreshProcess.h"

// Each test of a suite that builds engine parts starts from the
// process-wide state of a fresh process (linked by the engine, processor and
// editor suites).
namespace
{
void restart()
{
    FreshProcess::restartDspState();
    EngineVoice::restartVoiceSpread();
}

[[maybe_unused]] const bool registered = FreshProcess::beforeEveryTest (&restart);
} // namespace
