#include "engine/voice/EngineVoice.h"
#include "support/FreshProcess.h"

// Each test starts from the process-wide state of a fresh process.
namespace
{
void restart()
{
    FreshProcess::restartDspState();
    EngineVoice::restartVoiceSpread();
}

[[maybe_unused]] const bool registered = FreshProcess::beforeEveryTest (&restart);
} // namespace
