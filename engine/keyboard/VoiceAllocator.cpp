/*
 * Hands notes to voices and takes them back, writing gate, trigger and pitch straight into the
 * per-voice control signals. A voice's note carries its state in the sign: positive while it
 * sounds, negated once released, so the last note stays readable. soundingCount counts notes, not
 * voices, and is compared with the held keys on release to decide between ending a voice and
 * handing it to a waiting key. prepare empties the voice list and the mode, so addVoice and then
 * setPlayingMode must follow before noteOn can allocate anything.
 */
#include "engine/keyboard/VoiceAllocator.h"

#include "engine/keyboard/ControllerSignals.h"
#include "engine/keyboard/HeldKeys.h"

#include <algorithm>
#include <cmath>

namespace
{
// Window of the poly round robin for a voice list of n voices.
int allocationWindow (int n) noexcept
{
    // The result is at most n in each branch, so the caller's n - w + 1 window positions are at
    // least one. A list of 8 gets a window of 7 and two positions; a list of 3, 7 or 13 is covered
    // whole by its window.
    if (n < 3)
        return n;
    if (n <= 6)
        return 3;
    if (n <= 12)
        return 7;
    return 13;
}
} // namespace

void VoiceAllocator::prepare (VoiceControlSignals* signals, int numVoices) noexcept
{
    voiceSignals = signals;
    // Null signals give a count of 0, and the range checks against numVoiceSignals then keep the
    // null pointer from being read.
    numVoiceSignals = signals != nullptr ? std::clamp (numVoices, 0, maxVoices) : 0;
    voices.fill (Voice{});
    voiceCount = 0;
    soundingCount = 0;
    windowStart = 0;
    searchPointer = 0;
    // Mode 0 is neither modePoly nor modeMono, so noteOn starts no voice until setPlayingMode has
    // run.
    playingMode = 0;
    voicesPerNote = 1;
    legato = 0;
    arpRunning = 0;
    arpAllowed = 0;
}

// Changes the bookkeeping only: gates, triggers and pitches stay as they are, unlike releaseNote
// (-1, ...), which also closes the gates.
void VoiceAllocator::forgetNotes() noexcept
{
    soundingCount = 0;
    for (auto& v : voices)
    {
        // Only positive notes are flipped; negating an already released one would make it sound
        // again.
        if (v.note > 0)
            v.note = -v.note;
        v.velocity = -1;
    }
}

void VoiceAllocator::addVoice (int voice)
{
    // voiceList may hold only indices below numVoiceSignals, because isVoiceFree and voiceSignal
    // index the signals without a check of their own.
    if (voiceCount >= maxVoices || voice < 0 || voice >= numVoiceSignals)
        return;
    for (int i = 0; i < voiceCount; ++i)
        if (voiceList[static_cast<size_t> (i)] == voice)
            return;
    voiceList[static_cast<size_t> (voiceCount++)] = voice;
    // The priority list holds 0..15 in ascending order.
    std::sort (voiceList.begin(), voiceList.begin() + voiceCount);
}

// Applies a mode change or a new number of voices per note. A mode change releases everything; a
// smaller stack in an unchanged mono mode silences only the surplus voices. The monophonic marks
// cover the voices listed at the time of the call, so voices are added first.
void VoiceAllocator::setPlayingMode (int mode, int newVoicesPerNote, int allowArp)
{
    arpAllowed = allowArp;
    newVoicesPerNote = std::clamp (newVoicesPerNote, 1, maxVoices);
    // Range tests like this one need the mono modes numbered without a stranger between
    // modeMonoLow and modeMono.
    const bool monoFamily = playingMode >= modeMonoLow && playingMode <= modeMono;

    if (mode != playingMode)
    {
        playingMode = mode;
        releaseNote (-1, 0);
    }
    else if (newVoicesPerNote < voicesPerNote && monoFamily)
    {
        // Going from 4 voices per note to 2 closes list positions 2 and 3, while 0 and 1 keep
        // sounding. soundingCount stays put, since the note itself goes on.
        for (int pos = newVoicesPerNote; pos < std::min (voicesPerNote, voiceCount); ++pos)
        {
            const int v = voiceList[static_cast<size_t> (pos)];
            auto& voice = voices[static_cast<size_t> (v)];
            if (voice.note > 0)
            {
                setVoiceGate (v, false);
                voice.note = -voice.note;
                voice.glideOrigin = -60.0f;
            }
        }
        for (int pos = newVoicesPerNote; pos < voiceCount; ++pos)
            markMonophonic (voiceList[static_cast<size_t> (pos)], false);
    }

    playingMode = mode;
    voicesPerNote = newVoicesPerNote;

    const bool mono = mode >= modeMonoLow && mode <= modeMono;
    for (int pos = 0; pos < voiceCount; ++pos)
        markMonophonic (voiceList[static_cast<size_t> (pos)], mono && pos < voicesPerNote);
}

void VoiceAllocator::markMonophonic (int voice, bool on)
{
    auto& v = voices[static_cast<size_t> (voice)];
    // The listener hears of real changes only, so setPlayingMode can mark the whole list each time
    // it runs.
    if (v.monophonic == on)
        return;
    v.monophonic = on;
    if (modeListener != nullptr)
        modeListener->voiceMonophonicChanged (voice, on);
}

void VoiceAllocator::noteOn (int note, int velocity)
{
    if (voiceCount == 0)
    {
        // Without voices the press still shows in the controller-wide trigger and key signals.
        controllerSignals[ControlSignalKind::controllerTrigger].setFirst (1.0f);
        controllerSignals[ControlSignalKind::controllerKey].setFirst (1.0f);
        return;
    }

    if (playingMode == modePoly)
        allocatePoly (note, velocity);
    else if (playingMode == modeMono)
        allocateMono (note, velocity);
}

bool VoiceAllocator::isVoiceFree (int voice) const noexcept
{
    // Free means the gate is closed, not that the voice is silent: a voice in its release tail can
    // be picked. The index must be below numVoiceSignals.
    return voiceSignals[voice][static_cast<size_t> (ControlSignalKind::gate)].first() == 0.0f;
}

bool VoiceAllocator::voiceSounds (int voice, int note) const noexcept
{
    // Released voices hold a negative note and so fail to match. Note 0 has no negative form and
    // therefore never counts as sounding.
    return voices[static_cast<size_t> (voice)].note == note && note > 0;
}

// Leaves pitch, glideTarget and the gate alone. That lets releaseNote pass a voice to another key
// without a new attack; callers that want one call setVoiceGate afterwards.
void VoiceAllocator::assignVoice (int voice, int note, int velocity) noexcept
{
    auto& v = voices[static_cast<size_t> (voice)];
    v.note = note;
    v.glideOrigin = -60.0f;
    v.velocity = velocity;
}

// Gives the note voicesPerNote voices, each found in three stages: the sliding window, then the
// whole list, then a steal. Opening the gate at once makes a voice busy for the next copy's
// search, so the copies spread over different voices while free ones remain.
void VoiceAllocator::allocatePoly (int note, int velocity)
{
    const int n = voiceCount;
    const int w = allocationWindow (n);

    for (int copy = 0; copy < voicesPerNote; ++copy)
    {
        // Fixed for this copy's search, even if windowStart moves meanwhile; the next copy or note
        // sees the new limit.
        const int limit = std::min (windowStart + w, n);
        int found = -1;

        // Round robin inside a window that slides on by one voice per lap, so
        // successive notes land on fresh voices whose release tails can ring.
        for (int i = 0; i < w && found < 0; ++i)
        {
            // The pointer advances before it is tested, so the search starts one past the voice
            // used last. With 8 voices and a window of 7, reaching 7 moves windowStart to 1 and
            // resumes there; the following lap ends at 8, where windowStart would become 2 and
            // wraps to 0.
            if (++searchPointer >= limit)
            {
                if (++windowStart >= n - w + 1)
                    windowStart = 0;
                searchPointer = windowStart;
            }
            if (isVoiceFree (voiceList[static_cast<size_t> (searchPointer)]))
                found = searchPointer;
        }

        // Nothing free in the window: try every list position once, starting after the pointer,
        // before robbing a sounding note.
        for (int i = 0; i < n && found < 0; ++i)
        {
            if (++searchPointer >= n)
                searchPointer = 0;
            if (isVoiceFree (voiceList[static_cast<size_t> (searchPointer)]))
                found = searchPointer;
        }

        if (found >= 0)
        {
            const int v = voiceList[static_cast<size_t> (found)];
            assignVoice (v, note, velocity);
            // One note counts once however many voices it stacks. The count rises before the gate
            // opens because setVoiceGate raises the key signal only when soundingCount is above 0.
            if (copy == 0)
                ++soundingCount;
            setVoiceGate (v, true);
            continue;
        }

        // Every voice is busy: take one of the key pressed earliest that still
        // has a voice. Its key stays held and gets a voice back when another
        // key is released.
        const int stolenNote = findSoundingNoteToSteal();
        // Position 0 is the fallback when no voice matches, as when the search for a note to steal
        // returned -1.
        searchPointer = 0;
        for (int pos = 0; pos < n; ++pos)
        {
            if (voiceSounds (voiceList[static_cast<size_t> (pos)], stolenNote))
            {
                searchPointer = pos;
                break;
            }
        }
        const int v = voiceList[static_cast<size_t> (searchPointer)];
        assignVoice (v, note, velocity);
        setVoiceGate (v, true);
    }
}

// Plays one note on the first voicesPerNote list positions. A later note replaces the earlier one
// on the same voices, and the displaced key stays in the held keys, from where releaseNote can
// bring it back.
void VoiceAllocator::allocateMono (int note, int velocity)
{
    const int copies = std::min (voicesPerNote, voiceCount);
    bool firstNote = false;

    if (soundingCount < 1)
    {
        // Set before any gate opens, as setVoiceGate reads it for the key signal.
        soundingCount = 1;
        firstNote = true;
    }
    else if (soundingCount >= 2 || voices[static_cast<size_t> (voiceList[0])].note <= 0)
    {
        // Repair path: bring the list back to one sounding note on the first voices.
        int lowest = 127;
        for (int pos = 0; pos < voiceCount; ++pos)
        {
            const int vn = voices[static_cast<size_t> (voiceList[static_cast<size_t> (pos)])].note;
            if (vn > 0)
                lowest = std::min (lowest, vn);
        }
        for (int pos = 0; pos < voiceCount; ++pos)
        {
            const int v = voiceList[static_cast<size_t> (pos)];
            auto& voice = voices[static_cast<size_t> (v)];
            if (voice.note <= 0)
                continue;
            setVoiceGate (v, false);
            voice.note = -voice.note;
            voice.glideOrigin = -60.0f;
            voice.velocity = -1;
            // Clamped because this loop walks voices while the count is of notes: two stacked
            // voices of one note would otherwise take it from 1 to -1.
            soundingCount = std::max (0, soundingCount - 1);
        }
        for (int pos = 0; pos < copies; ++pos)
        {
            const int v = voiceList[static_cast<size_t> (pos)];
            assignVoice (v, lowest, velocity);
            if (pos == 0)
                ++soundingCount;
            // Needed with legato on: firstNote is false here, so the loop below would leave the
            // gates just closed shut.
            setVoiceGate (v, true);
        }
    }

    for (int pos = 0; pos < copies; ++pos)
    {
        const int v = voiceList[static_cast<size_t> (pos)];
        assignVoice (v, note, velocity);
        // With legato, a note that follows another only changes the voice's note, and the
        // envelopes run on. Without it each note raises the trigger again.
        if (legato != 0)
        {
            if (firstNote)
            {
                voices[static_cast<size_t> (v)].pitch = static_cast<float> (note); // no glide into a first note
                setVoiceGate (v, true);
            }
        }
        else
        {
            setVoiceGate (v, true);
        }
    }
}

// Ends a note, or every note when note is negative. The key must already have left the held keys,
// since their count decides the outcome. With two voices and three keys held, letting go of a
// sounding key leaves 2 held against 2 sounding, so its voice moves to the waiting key. With two
// keys on two voices, 1 against 2 ends the voice.
void VoiceAllocator::releaseNote (int note, int velocity)
{
    if (voiceCount == 0 || soundingCount == 0)
        return;

    if (note < 0)
    {
        for (int pos = 0; pos < voiceCount; ++pos)
        {
            const int v = voiceList[static_cast<size_t> (pos)];
            auto& voice = voices[static_cast<size_t> (v)];
            setVoiceGate (v, false);
            if (voice.note > 0)
                voice.note = -voice.note;
            voice.velocity = -1;
            voice.pitch = 60.0f;
            voice.glideTarget = 60.0f;
            voice.glideOrigin = -60.0f;
            startVoicePitch (60.0f, 60.0f, v);
        }
        // Zeroed after the loop, so the gate-offs above leave the controller key signal alone; it
        // is cleared below only if no key is held any more.
        soundingCount = 0;
        keys.restartStamps();
        controllerSignals[ControlSignalKind::controllerTrigger].clear();
        if (keys.getCount() == 0)
            controllerSignals[ControlSignalKind::controllerKey].clear();
        return;
    }

    // While the arpeggiator runs, a voice is ended whatever is held, with no hand-over to a
    // waiting key.
    if (keys.getCount() < soundingCount || arpRunning != 0)
    {
        // Lowered before releaseVoice, so that closing the last note's gate finds 0 and clears the
        // key signal.
        soundingCount = std::max (0, soundingCount - 1);
        for (int pos = 0; pos < voiceCount; ++pos)
        {
            const int v = voiceList[static_cast<size_t> (pos)];
            if (voiceSounds (v, note))
                releaseVoice (v);
        }
        return;
    }

    // At least as many keys held as notes sounding: a held key lost its voice
    // (stolen, or waiting in mono), so hand the voice over without a new attack.
    int replacement = -1;
    int bestStamp = 0;
    for (int k = 0; k < keys.getListCount(); ++k)
    {
        const auto& held = keys.getListEntry (k);
        bool hasVoice = false;
        for (int pos = 0; pos < voiceCount && !hasVoice; ++pos)
            hasVoice = voiceSounds (voiceList[static_cast<size_t> (pos)], held.note);
        if (hasVoice)
            continue;

        if (playingMode == modeMono)
        {
            // Earliest pressed; the list runs in ascending notes, so ties go to the lower note.
            if (replacement < 0 || held.stamp < bestStamp)
            {
                replacement = held.note;
                bestStamp = held.stamp;
            }
        }
        else if (playingMode == modeMonoHigh)
        {
            // Overwritten on each pass, so the last and therefore highest waiting note wins.
            replacement = held.note;
        }
        else if (replacement < 0)
        {
            // The first waiting entry is the lowest note; poly takes this branch too.
            replacement = held.note;
        }
    }

    for (int pos = 0; pos < voiceCount; ++pos)
    {
        const int v = voiceList[static_cast<size_t> (pos)];
        // All stacked copies of the note match and move to the same replacement, so the stack
        // stays together.
        if (!voiceSounds (v, note))
            continue;
        if (replacement >= 0)
            assignVoice (v, replacement, velocity);
        else
            releaseVoice (v);
    }
}

void VoiceAllocator::releaseVoice (int voice) noexcept
{
    setVoiceGate (voice, false);
    auto& v = voices[static_cast<size_t> (voice)];
    v.glideOrigin = -60.0f;
    v.velocity = -1;
    // Taking the absolute value first keeps an already negative note negative.
    v.note = -std::abs (v.note);
}

// Like HeldKeys::findEarliest, but skips keys whose voices were already taken:
// otherwise the earliest key, once robbed, would match no voice and every
// further steal would land on list position 0, cutting the newest note.
int VoiceAllocator::findSoundingNoteToSteal() const
{
    int best = -1;
    int bestStamp = 0;
    for (int n = 0; n < HeldKeys::numNotes; ++n)
    {
        const int stamp = keys.getStamp (n);
        // Stamp -1 marks a key that is not pressed. Equal stamps keep the lower note, as the scan
        // runs upwards. If 60, 64 and 67 have stamps 3, 1 and 2 and 64 has lost its voice, 60 is
        // noted first, 64 is passed over and 67 is returned.
        if (stamp == -1 || (best >= 0 && stamp >= bestStamp))
            continue;
        for (int pos = 0; pos < voiceCount; ++pos)
        {
            if (voiceSounds (voiceList[static_cast<size_t> (pos)], n))
            {
                best = n;
                bestStamp = stamp;
                break;
            }
        }
    }
    return best;
}

// Opens or closes a voice and keeps the controller-wide signals in step. Callers must bring
// soundingCount up to date first, as both directions read it to set or clear the key signal.
void VoiceAllocator::setVoiceGate (int voice, bool on)
{
    if (voice < 0 || voice >= numVoiceSignals)
        return;

    auto& trigger = voiceSignal (ControlSignalKind::trigger, voice);
    auto& gate = voiceSignal (ControlSignalKind::gate, voice);
    if (on)
    {
        controllerSignals[ControlSignalKind::controllerTrigger].setFirst (1.0f);
        if (soundingCount > 0)
            controllerSignals[ControlSignalKind::controllerKey].setFirst (1.0f);
        trigger.setFirst (1.0f);
        gate.fill (1.0f);
        return;
    }

    // The key signal outlasts a single voice's release: it drops only with no note left, and not
    // between the steps of a running arpeggiator.
    if (soundingCount == 0 && arpRunning == 0)
        controllerSignals[ControlSignalKind::controllerKey].clear();
    gate.clear();
    trigger.clear();
    // Cleared when any voice closes, even if others still sound.
    controllerSignals[ControlSignalKind::controllerTrigger].clear();
    auto& pressure = voiceSignal (ControlSignalKind::polyPressure, voice);
    // Target and current value go together; with only one zeroed, smoothing would still have a
    // distance to cover when the voice is used again.
    pressure.target = 0.0f;
    pressure.value = 0.0f;
}

void VoiceAllocator::startVoicePitch (float pitch, float targetPitch, int voice)
{
    if (voice < 0 || voice >= numVoiceSignals)
        return;
    const auto& follows = voices[static_cast<size_t> (voice)].followsGlide;
    for (int k = 0; k < numKeyboardOutputs; ++k)
    {
        // Each output chooses between the gliding pitch and the note the glide is heading for.
        const float x = follows[static_cast<size_t> (k)] ? pitch : targetPitch;
        // Four octaves either side of middle C span -1..1.
        const float value = (x - 60.0f) * 0.25f / 12.0f;
        voiceSignals[voice][static_cast<size_t> (ControlSignalKinds::toInt (ControlSignalKind::keyboard0) + k)]
            .setFirst (value);
        // The controller-wide keyboard signal follows output 0 of whichever voice was published
        // last.
        if (k == 0)
            controllerSignals[ControlSignalKind::controllerKeyboard].setFirst (value);
    }
}

void VoiceAllocator::setKeyboardOutputFollowsGlide (int voice, int output, bool follows)
{
    // Checked against maxVoices, so a voice without signals can be set too. prepare resets these
    // choices with the rest of the voice.
    if (voice >= 0 && voice < maxVoices && output >= 0 && output < numKeyboardOutputs)
        voices[static_cast<size_t> (voice)].followsGlide[static_cast<size_t> (output)] = follows;
}

ControlSignal* VoiceAllocator::getVoiceSignal (int kind, int voice) noexcept
{
    // Controller-wide kinds yield nullptr here, as do voices beyond the prepared count.
    if (!ControlSignalKinds::isPerVoice (kind) || voice < 0 || voice >= numVoiceSignals)
        return nullptr;
    return &voiceSignals[voice][static_cast<size_t> (kind)];
}

const ControlSignal* VoiceAllocator::getVoiceSignal (int kind, int voice) const noexcept
{
    // Casting const away is harmless because the other overload modifies nothing.
    return const_cast<VoiceAllocator*> (this)->getVoiceSignal (kind, voice);
}

// Unchecked: the caller must have tested the voice against numVoiceSignals.
ControlSignal& VoiceAllocator::voiceSignal (ControlSignalKind kind, int voice) noexcept
{
    return voiceSignals[voice][static_cast<size_t> (ControlSignalKinds::toInt (kind))];
}

int VoiceAllocator::getVoiceNote (int voice) const noexcept
{
    // The sign is passed on: -64 means the voice last played 64 and has been released.
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].note : 0;
}

int VoiceAllocator::getVoiceVelocity (int voice) const noexcept
{
    // -1 stands both for a released voice and for an index out of range.
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].velocity : -1;
}

float VoiceAllocator::getVoicePitch (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].pitch : 0.0f;
}

float VoiceAllocator::getGlideOrigin (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].glideOrigin : 0.0f;
}

float VoiceAllocator::getGlideTarget (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].glideTarget : 0.0f;
}

bool VoiceAllocator::isVoiceGated (int voice) const noexcept
{
    // The range test comes first because isVoiceFree reads the signals directly.
    return voice >= 0 && voice < numVoiceSignals && !isVoiceFree (voice);
}

bool VoiceAllocator::isVoiceMonophonic (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices && voices[static_cast<size_t> (voice)].monophonic;
}
