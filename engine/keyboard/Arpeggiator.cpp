#include "engine/keyboard/Arpeggiator.h"

#include "engine/keyboard/ControllerSignals.h"
#include "engine/keyboard/HeldKeys.h"
#include "engine/keyboard/VoiceAllocator.h"

#include <algorithm>
#include <cmath>

namespace
{
// The phase adds up chunk lengths in ms; an armed clock must hit the step
// length exactly, whatever the rounding of (step - chunk) + chunk.
constexpr double phaseTolerance = 1.0e-9;
} // namespace

ArpMode Arpeggiator::modeFromInt (int m) noexcept
{
    if (m == 1)
        return ArpMode::down;
    if (m == 2)
        return ArpMode::upDown;
    return ArpMode::up;
}

void Arpeggiator::prepare (double sampleRate, int chunkSize)
{
    requested = false;
    mode = ArpMode::up;
    octaves = 1;
    stepCount = 0;
    sequencing = false;
    for (auto& row : stepRows)
        row.fill (0.0f);

    blockSize = std::max (1, chunkSize);
    sync = false;
    restartPending = false;
    gate = 0.97f;
    stepLengthMs = 250.0;

    arpCount = 0;
    index = -1;
    octave = 0;
    goingUp = true;
    restart = true;
    currentNote = -1;
    remainingChunks = 0;
    stepIndex = 0;
    levelsCleared = false;
    lastPlayedStep.store (0, std::memory_order_relaxed);

    setSampleRate (sampleRate);
    arm();
}

void Arpeggiator::setSampleRate (double sampleRate)
{
    if (sampleRate <= 0.0)
        return;
    samplesPerMs = sampleRate * 0.001;
    chunkLengthMs = static_cast<double> (blockSize) / samplesPerMs;
    updateNoteLength();
}

void Arpeggiator::setPattern (ArpMode newMode, int newOctaves) noexcept
{
    mode = newMode;
    octaves = std::clamp (newOctaves, 1, maxOctaves);
    octave = std::min (octave, octaves - 1);
}

void Arpeggiator::setClock (double rate, double syncValue, double bpm, bool synced, float newGate)
{
    sync = synced;
    gate = newGate;
    if (synced)
    {
        restartPending = true;
        if (bpm != 0.0)
        {
            const double beatsPerSecond = bpm / 60.0;
            if (syncValue > 0.0)
                rate = beatsPerSecond * syncValue;
            else if (syncValue < 0.0)
                rate = beatsPerSecond / -syncValue;
        }
    }
    // A rate of 0 would never step again: keep the previous step length.
    if (rate > 0.0 && std::isfinite (rate))
        stepLengthMs = 1000.0 / rate;
    updateNoteLength();
    if (currentNote >= 0 && remainingChunks > noteLengthChunks)
        remainingChunks = noteLengthChunks;
}

void Arpeggiator::updateNoteLength() noexcept
{
    const double noteLengthMs = std::clamp (static_cast<double> (gate), 0.01, 0.97) * stepLengthMs;
    noteLengthChunks = static_cast<int> (noteLengthMs * samplesPerMs / static_cast<double> (blockSize));
}

void Arpeggiator::setSteps (int count, const float* levels, int numLevels)
{
    if (levels != nullptr)
        for (int i = 0; i < std::min (numLevels, maxSteps); ++i)
            stepRows[0][static_cast<size_t> (i)] = levels[i];

    if (count < 0)
    {
        sequencing = false;
        return;
    }
    if (count > maxSteps)
        return;
    stepCount = count;
    sequencing = true;
    // A last step lowered to or below the counter restarts the pattern, and
    // the step display with it.
    if (stepIndex >= count)
    {
        stepIndex = 0;
        lastPlayedStep.store (0, std::memory_order_relaxed);
    }
}

void Arpeggiator::arm() noexcept
{
    // The next chunk's phase increment reaches the step length.
    phaseMs = stepLengthMs - chunkLengthMs;
}

void Arpeggiator::keyPressed() noexcept
{
    if (sync && restartPending)
    {
        arm();
        restartPending = false;
    }
}

void Arpeggiator::releaseCurrentNote()
{
    if (currentNote < 0)
        return;
    voices.releaseNote (currentNote, 0);
    currentNote = -1;
}

// Switching off hands the keyboard back: only keys still down in the key
// table (held, or sustained by the pedal) start as ordinary notes. The
// snapshot may still list keys that were only latched and have since been let
// go; starting those would leave notes that nothing ever releases.
void Arpeggiator::stop()
{
    releaseCurrentNote();
    voices.setArpRunning (false);
    for (int k = 0; k < keys.getListCount(); ++k)
    {
        const auto& key = keys.getListEntry (k);
        voices.noteOn (key.note, key.velocity);
    }
}

void Arpeggiator::takeSnapshot()
{
    const int oldKey = index >= 0 && index < arpCount ? arpList[static_cast<size_t> (index)].note : -1;

    arpCount = keys.getListCount();
    int below = 0;
    int found = -1;
    for (int k = 0; k < arpCount; ++k)
    {
        const auto& held = keys.getListEntry (k);
        arpList[static_cast<size_t> (k)] = {held.note, held.velocity, held.channel};
        if (held.note == oldKey)
            found = k;
        else if (held.note < oldKey)
            ++below;
    }

    if (oldKey < 0 || arpCount == 0)
        return;
    // Carry on from the same key; if it was let go, from where it stood.
    if (found >= 0)
        index = found;
    else
        index = (mode == ArpMode::up || (mode == ArpMode::upDown && goingUp)) ? below - 1 : below;
}

void Arpeggiator::tick()
{
    if (!voices.isArpRunning())
    {
        if (requested && voices.isArpAllowed())
            voices.setArpRunning (true);
    }
    else if (!requested)
    {
        stop();
    }

    const int countBefore = arpCount;
    if (keys.takeChanged())
        takeSnapshot();
    arpCount = keys.getListCount();

    if (arpCount == 0 && countBefore > 0)
    {
        arm();
        restart = true;
        releaseCurrentNote();
    }

    if (!voices.isArpRunning())
    {
        arm();
        restart = true;
        stepIndex = 0;
        lastPlayedStep.store (0, std::memory_order_relaxed);
        if (!levelsCleared)
            clearLevelSignals();
        return;
    }
    levelsCleared = false;

    bool stepFalls = false;
    phaseMs += chunkLengthMs;
    if (phaseMs >= stepLengthMs - phaseTolerance)
    {
        phaseMs -= stepLengthMs;
        // After a jump to a much faster rate: start the new grid here.
        if (phaseMs >= stepLengthMs)
            phaseMs = 0.0;
        stepFalls = true;
    }

    if (currentNote >= 0 && (--remainingChunks < 0 || stepFalls))
        releaseCurrentNote();

    if (stepFalls)
    {
        if (arpCount > 0)
        {
            playStep();
        }
        else
        {
            arm();
            restart = true;
            stepIndex = 0;
            signals[ControlSignalKind::controllerTrigger].clear();
            if (keys.getCount() == 0)
                signals[ControlSignalKind::controllerKey].clear();
        }
    }

    // While no key is held the clock stays armed, also across a change of
    // rate, so the first key always plays in the chunk after its press.
    if (arpCount == 0)
        arm();

    updateLevelSignals();
}

void Arpeggiator::playStep()
{
    bool rest = false;
    if (sequencing)
    {
        const auto s = static_cast<size_t> (stepIndex);
        signals[ControlSignalKind::arpStepLevel].value = stepRows[0][s];
        signals[ControlSignalKind::arpSecondValue].value = stepRows[1][s];
        lastPlayedStep.store (stepIndex, std::memory_order_relaxed);
        rest = stepRows[2][s] != 0.0f;
        // No count set: one step per held key, as far as the pattern reaches.
        const int wrap = stepCount > 0 ? stepCount : std::min (arpCount, maxSteps);
        if (++stepIndex >= wrap)
            stepIndex = 0;
    }
    else
    {
        stepIndex = 0;
    }

    // Octaves above the top key of the keyboard are skipped, so the pattern
    // plays the notes that exist and keeps its rhythm. Key octave 0 always
    // exists, so one full cycle of the order always finds a note.
    int note = 0;
    const int maxTries = 2 * arpCount * maxOctaves + 2;
    for (int attempt = 0; attempt < maxTries; ++attempt)
    {
        advance();
        note = octave * 12 + arpList[static_cast<size_t> (index)].note;
        if (note <= highestNote)
            break;
    }
    note = std::min (note, highestNote);

    const auto& key = arpList[static_cast<size_t> (index)];
    currentNote = note;
    remainingChunks = noteLengthChunks;
    if (!rest)
        voices.noteOn (note, key.velocity);
}

void Arpeggiator::advanceOctave() noexcept
{
    if (++octave >= octaves)
        octave = 0;
}

void Arpeggiator::advance() noexcept
{
    const int n = arpCount;
    switch (mode)
    {
        case ArpMode::up:
            if (restart)
            {
                octave = 0;
                index = -1;
            }
            if (++index > n - 1)
            {
                index = 0;
                advanceOctave();
            }
            break;

        case ArpMode::down:
            if (restart)
            {
                index = n;
                octave = 0;
            }
            if (--index < 0)
            {
                index = n - 1;
                if (--octave < 0)
                    octave = octaves - 1;
            }
            break;

        case ArpMode::upDown:
            if (restart)
            {
                octave = 0;
                index = -1;
                goingUp = true;
            }
            if (goingUp)
            {
                if (++index > n - 1)
                {
                    if (n - 2 <= 0)
                    {
                        index = 0;
                        advanceOctave();
                    }
                    else
                    {
                        index = n - 2;
                        goingUp = false;
                    }
                }
            }
            else if (--index <= 0)
            {
                // The bottom key of a turn already belongs to the next octave.
                index = 0;
                goingUp = true;
                advanceOctave();
            }
            break;
    }
    restart = false;
    index = std::clamp (index, 0, std::max (0, n - 1));
}

void Arpeggiator::updateLevelSignals() noexcept
{
    for (auto kind : {ControlSignalKind::arpStepLevel, ControlSignalKind::arpSecondValue})
    {
        auto& s = signals[kind];
        if (s.users > 0)
        {
            if (!s.hasData || s.first() != s.value)
                s.fill (s.value);
            s.hasData = true;
        }
        else if (s.hasData)
        {
            s.clear();
            s.hasData = false;
        }
    }
}

void Arpeggiator::clearLevelSignals() noexcept
{
    for (auto kind : {ControlSignalKind::arpStepLevel, ControlSignalKind::arpSecondValue})
    {
        auto& s = signals[kind];
        s.value = 0.0f;
        s.clear();
        s.hasData = false;
    }
    levelsCleared = true;
}
