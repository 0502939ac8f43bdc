#include "engine/keyboard/KeyboardController.h"

#include "dsp/core/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
// Window of the poly round robin for a voice list of n voices.
int allocationWindow (int n) noexcept
{
    if (n < 3)
        return n;
    if (n <= 6)
        return 3;
    if (n <= 12)
        return 7;
    return 13;
}
} // namespace

int KeyboardController::controllerModeForEngineMode (int engineMode) noexcept
{
    static constexpr int map[] = {modeMonoLow, modeMonoHigh, modeMono, modePoly, 2, 3};
    return engineMode >= 0 && engineMode < 6 ? map[engineMode] : engineMode;
}

void KeyboardController::prepare (double rate, int chunkSize, VoiceControlSignals* signals, int numVoices)
{
    voiceSignals = signals;
    numVoiceSignals = signals != nullptr ? std::clamp (numVoices, 0, maxVoices) : 0;
    blockSize = std::clamp (chunkSize, 1, ControlSignal::maxChunkSize);

    for (auto& s : controllerSignals)
        s.reset();
    for (auto& k : heldKeyTable)
        k = HeldKey{};
    for (int n = 0; n < numNotes; ++n)
        heldKeyTable[static_cast<size_t> (n)].note = n;
    heldNoteCount = 0;
    heldNotesChanged = false;
    pressCounter = 0;
    heldCount = 0;

    voices.fill (Voice{});
    voiceCount = 0;
    soundingCount = 0;
    windowStart = 0;
    searchPointer = 0;
    playingMode = 0;
    voicesPerNote = 1;

    sustainActive = 0;
    holdMode = 1;
    pedalState = 0;
    clearSustainList();
    pressedThisChunk.fill (false);
    deferredCount = 0;

    channelFilter = -1;
    keyLow = 12;
    keyHigh = 127;
    legato = 0;
    arpRunning = 0;
    arpAllowed = 0;
    wheelFactor = velocityFactor = pressureFactor = 1.0f;

    glide.prepare (rate);
    glideSettingsChanged = false;
    arpeggiator.prepare (rate, blockSize);
    setSampleRate (rate);
}

void KeyboardController::setSampleRate (double rate)
{
    if (rate <= 0.0)
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001;
    computeCoefficients();
    glide.setSampleRate (rate);
    arpeggiator.setSampleRate (rate);
}

void KeyboardController::computeCoefficients() noexcept
{
    c10 = Smoothing::onePole (10.0, samplesPerMs);
    c30 = Smoothing::onePole (30.0, samplesPerMs);
    c50 = Smoothing::onePole (50.0, samplesPerMs);
}

//==============================================================================
// Signals

ControlSignal* KeyboardController::getControllerSignal (int kind) noexcept
{
    if (!ControlSignalKinds::isController (kind))
        return nullptr;
    return &controllerSignals[static_cast<size_t> (kind - ControlSignalKinds::firstController)];
}

const ControlSignal* KeyboardController::getControllerSignal (int kind) const noexcept
{
    return const_cast<KeyboardController*> (this)->getControllerSignal (kind);
}

ControlSignal* KeyboardController::getVoiceSignal (int kind, int voice) noexcept
{
    if (!ControlSignalKinds::isPerVoice (kind) || voice < 0 || voice >= numVoiceSignals)
        return nullptr;
    return &voiceSignals[voice][static_cast<size_t> (kind)];
}

const ControlSignal* KeyboardController::getVoiceSignal (int kind, int voice) const noexcept
{
    return const_cast<KeyboardController*> (this)->getVoiceSignal (kind, voice);
}

ControlSignal& KeyboardController::controllerSignal (ControlSignalKind kind) noexcept
{
    return controllerSignals[static_cast<size_t> (ControlSignalKinds::toInt (kind) -
                                                  ControlSignalKinds::firstController)];
}

ControlSignal& KeyboardController::voiceSignal (ControlSignalKind kind, int voice) noexcept
{
    return voiceSignals[voice][static_cast<size_t> (ControlSignalKinds::toInt (kind))];
}

//==============================================================================
// Voice list and modes

void KeyboardController::addVoice (int voice)
{
    if (voiceCount >= maxVoices || voice < 0 || voice >= numVoiceSignals)
        return;
    for (int i = 0; i < voiceCount; ++i)
        if (voiceList[static_cast<size_t> (i)] == voice)
            return;
    voiceList[static_cast<size_t> (voiceCount++)] = voice;
    // The priority list holds 0..15 in ascending order.
    std::sort (voiceList.begin(), voiceList.begin() + voiceCount);
}

int KeyboardController::getVoiceAt (int position) const noexcept
{
    return position >= 0 && position < voiceCount ? voiceList[static_cast<size_t> (position)] : -1;
}

void KeyboardController::setKeyRange (int low, int high, int channel)
{
    keyLow = std::clamp (low, 0, numNotes - 1);
    keyHigh = std::clamp (high, 0, numNotes - 1);
    channelFilter = channel;
}

void KeyboardController::setPlayingMode (int mode, int newVoicesPerNote, int allowArp)
{
    arpAllowed = allowArp;
    newVoicesPerNote = std::clamp (newVoicesPerNote, 1, maxVoices);
    const bool monoFamily = playingMode >= modeMonoLow && playingMode <= modeMono;

    if (mode != playingMode)
    {
        playingMode = mode;
        releaseNote (-1, 0);
    }
    else if (newVoicesPerNote < voicesPerNote && monoFamily)
    {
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

void KeyboardController::markMonophonic (int voice, bool on)
{
    auto& v = voices[static_cast<size_t> (voice)];
    if (v.monophonic == on)
        return;
    v.monophonic = on;
    if (modeListener != nullptr)
        modeListener->voiceMonophonicChanged (voice, on);
}

//==============================================================================
// Note events

bool KeyboardController::admitsChannel (int channel) const noexcept
{
    return channelFilter == -1 || channel == -1 || channel == channelFilter;
}

void KeyboardController::handleNoteEvent (NoteEvent ev)
{
    if (!admitsChannel (ev.channel))
        return;
    if (ev.note != NoteEvent::allNotes && !inKeyRange (ev.note))
        return;

    if (ev.gate == 0)
        handleNoteOffEvent (ev);
    else if (ev.note >= 0) // a note-on needs a real note
        handleNoteOnEvent (ev);
}

void KeyboardController::handleNoteOffEvent (NoteEvent ev)
{
    if (ev.note == NoteEvent::allNotes)
    {
        // Release-all lets go at once, pedal or not, and leaves nothing behind:
        // a stale sustain entry would later cut a key that is held again.
        deferredCount = 0;
        clearSustainList();
        for (int n = 0; n < numNotes; ++n)
        {
            if (heldKeyTable[static_cast<size_t> (n)].stamp == -1)
                continue;
            clearKey (n);
            decreaseHeldCount();
            noteOff ({n, 0, 0, ev.channel});
        }
        return;
    }

    if (heldKeyTable[static_cast<size_t> (ev.note)].stamp == -1)
        return;

    if (sustainActive != 0)
    {
        sustainListInUse = true;
        for (int i = 0; i < sustainCount; ++i)
            if (sustainList[static_cast<size_t> (i)].note == ev.note)
                return;
        if (sustainCount < sustainListCapacity)
            sustainList[static_cast<size_t> (sustainCount++)] = ev;
        return;
    }

    letGoOfKey (ev);
}

// A key pressed in this chunk keeps its voice until the chunk is over, so
// zero-length notes from sequencers still start their envelopes.
void KeyboardController::letGoOfKey (NoteEvent ev)
{
    if (pressedThisChunk[static_cast<size_t> (ev.note)])
    {
        deferRelease (ev);
        return;
    }
    clearKey (ev.note);
    decreaseHeldCount();
    noteOff (ev);
}

void KeyboardController::handleNoteOnEvent (NoteEvent ev)
{
    if (sustainActive != 0 && holdMode != 0 && sustainCount > 0)
        releaseSustainList();

    auto& key = heldKeyTable[static_cast<size_t> (ev.note)];
    const bool wasHeld = key.stamp != -1;

    if (!wasHeld)
    {
        ++heldCount;
        key.stamp = pressCounter;
        key.velocity = ev.velocity;
        key.channel = ev.channel;
        if (++pressCounter > numNotes)
            renumberStamps();
        rebuildHeldNoteList();
        pressedThisChunk[static_cast<size_t> (ev.note)] = true;

        if (arpRunning != 0)
        {
            // The arpeggiator plays the key at its next step.
            controllerSignal (ControlSignalKind::controllerTrigger).setFirst (1.0f);
            controllerSignal (ControlSignalKind::controllerKey).setFirst (1.0f);
            arpeggiator.keyPressed();
        }
        else
        {
            noteOn (ev.note, ev.velocity, ev.channel);
        }
        return;
    }

    // Struck again before a deferred note-off took effect: the key simply stays down.
    cancelDeferredRelease (ev.note);

    if (sustainActive != 0)
    {
        bool found = false;
        for (int pos = 0; pos < voiceCount; ++pos)
        {
            const int v = voiceList[static_cast<size_t> (pos)];
            if (voiceSounds (v, ev.note))
            {
                setVoiceGate (v, true);
                voices[static_cast<size_t> (v)].velocity = ev.velocity;
                found = true;
            }
        }
        removeSustainEntry (ev.note);
        pressedThisChunk[static_cast<size_t> (ev.note)] = true;
        if (!found)
            noteOn (ev.note, ev.velocity, ev.channel);
    }
}

void KeyboardController::noteOff (NoteEvent ev)
{
    rebuildHeldNoteList();
    if (arpRunning == 0)
        releaseNote (ev.note, ev.velocity);
}

void KeyboardController::noteOn (int note, int velocity, int /*channel*/)
{
    if (voiceCount == 0)
    {
        controllerSignal (ControlSignalKind::controllerTrigger).setFirst (1.0f);
        controllerSignal (ControlSignalKind::controllerKey).setFirst (1.0f);
        return;
    }

    if (playingMode == modePoly)
        allocatePoly (note, velocity);
    else if (playingMode == modeMono)
        allocateMono (note, velocity);
}

bool KeyboardController::isVoiceFree (int voice) const noexcept
{
    return voiceSignals[voice][static_cast<size_t> (ControlSignalKind::gate)].first() == 0.0f;
}

bool KeyboardController::voiceSounds (int voice, int note) const noexcept
{
    return voices[static_cast<size_t> (voice)].note == note && note > 0;
}

void KeyboardController::assignVoice (int voice, int note, int velocity) noexcept
{
    auto& v = voices[static_cast<size_t> (voice)];
    v.note = note;
    v.glideOrigin = -60.0f;
    v.velocity = velocity;
}

void KeyboardController::allocatePoly (int note, int velocity)
{
    const int n = voiceCount;
    const int w = allocationWindow (n);

    for (int copy = 0; copy < voicesPerNote; ++copy)
    {
        const int limit = std::min (windowStart + w, n);
        int found = -1;

        // Round robin inside a window that slides on by one voice per lap, so
        // successive notes land on fresh voices whose release tails can ring.
        for (int i = 0; i < w && found < 0; ++i)
        {
            if (++searchPointer >= limit)
            {
                if (++windowStart >= n - w + 1)
                    windowStart = 0;
                searchPointer = windowStart;
            }
            if (isVoiceFree (voiceList[static_cast<size_t> (searchPointer)]))
                found = searchPointer;
        }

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
            if (copy == 0)
                ++soundingCount;
            setVoiceGate (v, true);
            continue;
        }

        // Every voice is busy: take one of the key pressed earliest that still
        // has a voice. Its key stays held and gets a voice back when another
        // key is released.
        const int stolenNote = findSoundingNoteToSteal();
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

void KeyboardController::allocateMono (int note, int velocity)
{
    const int copies = std::min (voicesPerNote, voiceCount);
    bool firstNote = false;

    if (soundingCount < 1)
    {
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
            soundingCount = std::max (0, soundingCount - 1);
        }
        for (int pos = 0; pos < copies; ++pos)
        {
            const int v = voiceList[static_cast<size_t> (pos)];
            assignVoice (v, lowest, velocity);
            if (pos == 0)
                ++soundingCount;
            setVoiceGate (v, true);
        }
    }

    for (int pos = 0; pos < copies; ++pos)
    {
        const int v = voiceList[static_cast<size_t> (pos)];
        assignVoice (v, note, velocity);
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

void KeyboardController::releaseNote (int note, int velocity)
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
        soundingCount = 0;
        pressCounter = 0;
        controllerSignal (ControlSignalKind::controllerTrigger).clear();
        if (heldCount == 0)
            controllerSignal (ControlSignalKind::controllerKey).clear();
        return;
    }

    if (heldCount < soundingCount || arpRunning != 0)
    {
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
    for (int k = 0; k < heldNoteCount; ++k)
    {
        const auto& held = heldNoteList[static_cast<size_t> (k)];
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
            replacement = held.note;
        }
        else if (replacement < 0)
        {
            replacement = held.note;
        }
    }

    for (int pos = 0; pos < voiceCount; ++pos)
    {
        const int v = voiceList[static_cast<size_t> (pos)];
        if (!voiceSounds (v, note))
            continue;
        if (replacement >= 0)
            assignVoice (v, replacement, velocity);
        else
            releaseVoice (v);
    }
}

void KeyboardController::releaseVoice (int voice) noexcept
{
    setVoiceGate (voice, false);
    auto& v = voices[static_cast<size_t> (voice)];
    v.glideOrigin = -60.0f;
    v.velocity = -1;
    v.note = -std::abs (v.note);
}

int KeyboardController::findVoiceToSteal() const
{
    int best = -1;
    int bestStamp = 0;
    // Ascending notes with a strict comparison: the stable order of equal stamps.
    for (int n = 0; n < numNotes; ++n)
    {
        const int stamp = heldKeyTable[static_cast<size_t> (n)].stamp;
        if (stamp != -1 && (best < 0 || stamp < bestStamp))
        {
            best = n;
            bestStamp = stamp;
        }
    }
    return best;
}

// Like findVoiceToSteal, but skips keys whose voices were already taken:
// otherwise the earliest key, once robbed, would match no voice and every
// further steal would land on list position 0, cutting the newest note.
int KeyboardController::findSoundingNoteToSteal() const
{
    int best = -1;
    int bestStamp = 0;
    for (int n = 0; n < numNotes; ++n)
    {
        const int stamp = heldKeyTable[static_cast<size_t> (n)].stamp;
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

void KeyboardController::setVoiceGate (int voice, bool on)
{
    if (voice < 0 || voice >= numVoiceSignals)
        return;

    auto& trigger = voiceSignal (ControlSignalKind::trigger, voice);
    auto& gate = voiceSignal (ControlSignalKind::gate, voice);
    if (on)
    {
        controllerSignal (ControlSignalKind::controllerTrigger).setFirst (1.0f);
        if (soundingCount > 0)
            controllerSignal (ControlSignalKind::controllerKey).setFirst (1.0f);
        trigger.setFirst (1.0f);
        gate.fill (1.0f);
        return;
    }

    if (soundingCount == 0 && arpRunning == 0)
        controllerSignal (ControlSignalKind::controllerKey).clear();
    gate.clear();
    trigger.clear();
    controllerSignal (ControlSignalKind::controllerTrigger).clear();
    auto& pressure = voiceSignal (ControlSignalKind::polyPressure, voice);
    pressure.target = 0.0f;
    pressure.value = 0.0f;
}

//==============================================================================
// Held keys

void KeyboardController::clearKey (int note) noexcept
{
    auto& key = heldKeyTable[static_cast<size_t> (note)];
    key.stamp = -1;
    key.velocity = 0;
    key.channel = -1;
}

void KeyboardController::decreaseHeldCount() noexcept
{
    heldCount = std::max (0, heldCount - 1);
}

bool KeyboardController::isKeyHeld (int note) const noexcept
{
    return note >= 0 && note < numNotes && heldKeyTable[static_cast<size_t> (note)].stamp != -1;
}

int KeyboardController::getPressStamp (int note) const noexcept
{
    return note >= 0 && note < numNotes ? heldKeyTable[static_cast<size_t> (note)].stamp : -1;
}

void KeyboardController::rebuildHeldNoteList() noexcept
{
    heldNoteCount = 0;
    for (const auto& key : heldKeyTable)
        if (key.stamp != -1)
            heldNoteList[static_cast<size_t> (heldNoteCount++)] = key;
    heldNotesChanged = true;
}

bool KeyboardController::takeHeldNotesChanged() noexcept
{
    const bool changed = heldNotesChanged;
    heldNotesChanged = false;
    return changed;
}

// Keeps the stamps small while preserving the press order of held keys.
void KeyboardController::renumberStamps() noexcept
{
    int smallest = numNotes;
    for (const auto& key : heldKeyTable)
        if (key.stamp != -1)
            smallest = std::min (smallest, key.stamp);

    int largest = -1;
    for (auto& key : heldKeyTable)
    {
        if (key.stamp == -1)
            continue;
        key.stamp = std::max (0, key.stamp - smallest);
        largest = std::max (largest, key.stamp);
    }
    pressCounter = largest + 1;
}

void KeyboardController::resetKeys()
{
    pressCounter = 0;
    soundingCount = 0;
    for (int n = 0; n < numNotes; ++n)
        clearKey (n);
    // A reset must leave no key behind, or an arpeggio or a mono note would
    // carry on after every key is up.
    heldCount = 0;
    rebuildHeldNoteList();
    clearSustainList();
    deferredCount = 0;
    pressedThisChunk.fill (false);
    for (auto& v : voices)
    {
        if (v.note > 0)
            v.note = -v.note;
        v.velocity = -1;
    }
    controllerSignal (ControlSignalKind::controllerTrigger).clear();
    controllerSignal (ControlSignalKind::controllerKey).clear();
}

//==============================================================================
// Sustain

void KeyboardController::setSustain (bool on, int channel)
{
    if (!admitsChannel (channel))
        return;
    sustainActive = on ? 1 : 0;
    pedalState = on ? 1 : 0;
    if (sustainActive == 0 && sustainListInUse)
        releaseSustainList();
}

void KeyboardController::releaseSustainedNotes()
{
    releaseSustainList();
}

void KeyboardController::releaseSustainList()
{
    // Take a copy first: letting go of a key may touch the list.
    std::array<NoteEvent, sustainListCapacity> entries = sustainList;
    const int count = sustainCount;
    clearSustainList();

    for (int i = 0; i < count; ++i)
    {
        const NoteEvent ev = entries[static_cast<size_t> (i)];
        // Only keys still held: an entry whose key is up has nothing left to release.
        if (isKeyHeld (ev.note))
            letGoOfKey (ev);
    }
    // The list keeps the keys that are still physically down.
    rebuildHeldNoteList();
}

void KeyboardController::clearSustainList() noexcept
{
    sustainCount = 0;
    sustainListInUse = false;
}

void KeyboardController::removeSustainEntry (int note) noexcept
{
    for (int i = 0; i < sustainCount; ++i)
    {
        if (sustainList[static_cast<size_t> (i)].note != note)
            continue;
        for (int j = i + 1; j < sustainCount; ++j)
            sustainList[static_cast<size_t> (j - 1)] = sustainList[static_cast<size_t> (j)];
        --sustainCount;
        return;
    }
}

//==============================================================================
// Short notes

void KeyboardController::deferRelease (NoteEvent ev) noexcept
{
    for (int i = 0; i < deferredCount; ++i)
        if (deferredReleases[static_cast<size_t> (i)].note == ev.note)
            return;
    if (deferredCount < numNotes)
        deferredReleases[static_cast<size_t> (deferredCount++)] = ev;
}

void KeyboardController::cancelDeferredRelease (int note) noexcept
{
    for (int i = 0; i < deferredCount; ++i)
    {
        if (deferredReleases[static_cast<size_t> (i)].note != note)
            continue;
        for (int j = i + 1; j < deferredCount; ++j)
            deferredReleases[static_cast<size_t> (j - 1)] = deferredReleases[static_cast<size_t> (j)];
        --deferredCount;
        return;
    }
}

void KeyboardController::endChunk()
{
    pressedThisChunk.fill (false);
    const int count = deferredCount;
    deferredCount = 0;
    // The pedal may have gone down since: these take the ordinary note-off path.
    for (int i = 0; i < count; ++i)
        handleNoteOffEvent (deferredReleases[static_cast<size_t> (i)]);
}

//==============================================================================
// Controllers

void KeyboardController::setPitchBend (float value, int channel)
{
    if (admitsChannel (channel))
        controllerSignal (ControlSignalKind::pitchBend).target = value;
}

void KeyboardController::setModWheel (float value, int channel)
{
    if (admitsChannel (channel))
        controllerSignal (ControlSignalKind::modWheel).target = value;
}

void KeyboardController::setExpression (float value, int channel)
{
    if (admitsChannel (channel))
        controllerSignal (ControlSignalKind::expression).target = value;
}

void KeyboardController::setChannelPressure (float value, int channel)
{
    if (admitsChannel (channel))
        controllerSignal (ControlSignalKind::channelPressure).target = value;
}

void KeyboardController::setPolyPressure (float pressure, int note, int channel)
{
    if (!admitsChannel (channel))
        return;

    if (note == NoteEvent::allNotes || inKeyRange (note))
    {
        for (int pos = 0; pos < voiceCount; ++pos)
        {
            const int v = voiceList[static_cast<size_t> (pos)];
            auto& signal = voiceSignal (ControlSignalKind::polyPressure, v);
            const int voiceNote = voices[static_cast<size_t> (v)].note;
            if (note == NoteEvent::allNotes ? voiceNote > 0 : voiceSounds (v, note))
            {
                signal.target = pressure;
            }
            else if (note == NoteEvent::allNotes)
            {
                signal.target = 0.0f;
                signal.value = 0.0f;
            }
        }
    }
    controllerSignal (ControlSignalKind::channelPressure).target = pressure;
}

namespace
{
// A used signal glides to its target with coefficient c, scaled by factor;
// an unused one is cleared once and then left alone.
void smoothSignal (ControlSignal& s, bool used, float c, float factor, int blockSize) noexcept
{
    if (used)
    {
        if (std::abs (s.value - s.target) > 0.0001f)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                s.value -= (s.value - s.target) * c;
                s.samples[static_cast<size_t> (i)] = s.value * factor;
            }
            s.value = Smoothing::flush (s.value);
        }
        else
        {
            s.value = s.target;
            s.fill (s.value * factor);
        }
        s.hasData = true;
    }
    else if (s.hasData)
    {
        s.value = s.target;
        s.clear();
        s.hasData = false;
    }
}
} // namespace

void KeyboardController::processControllerSignals()
{
    auto& bend = controllerSignal (ControlSignalKind::pitchBend);
    if (bend.users > 0)
    {
        const float d = std::abs (bend.value - bend.target);
        if (d < 0.0001f)
        {
            bend.value = bend.target;
            bend.fill (bend.target);
        }
        else
        {
            // Jumps of more than half the range move fast so a bend reset is not heard as a slide.
            const float c = d > 0.5f ? c10 : c50;
            for (int i = 0; i < blockSize; ++i)
            {
                bend.value -= (bend.value - bend.target) * c;
                bend.samples[static_cast<size_t> (i)] = bend.value;
            }
        }
        bend.value = Smoothing::flush (bend.value);
        bend.hasData = true;
    }
    else if (bend.hasData)
    {
        bend.value = bend.target;
        bend.clear();
        bend.hasData = false;
    }

    auto& wheel = controllerSignal (ControlSignalKind::modWheel);
    auto& wheelBipolar = controllerSignal (ControlSignalKind::modWheelBipolar);
    smoothSignal (wheel, wheel.users > 0, c30, wheelFactor, blockSize);
    if (wheelBipolar.users > 0)
    {
        for (int i = 0; i < blockSize; ++i)
            wheelBipolar.samples[static_cast<size_t> (i)] = 2.0f * wheel.samples[static_cast<size_t> (i)] - 1.0f;
        wheelBipolar.hasData = true;
    }
    else if (wheelBipolar.hasData)
    {
        wheelBipolar.clear();
        wheelBipolar.hasData = false;
    }

    for (auto kind :
         {ControlSignalKind::expression, ControlSignalKind::spareSmoothed, ControlSignalKind::channelPressure})
    {
        auto& s = controllerSignal (kind);
        smoothSignal (s, s.users > 0, c30, 1.0f, blockSize);
    }

    auto& pedal = controllerSignal (ControlSignalKind::sustainPedal);
    if (pedal.users > 0)
    {
        pedal.fill (static_cast<float> (pedalState));
        pedal.hasData = true;
    }
    else if (pedal.hasData)
    {
        pedal.clear();
        pedal.hasData = false;
    }
}

void KeyboardController::processPolyPressure()
{
    for (int pos = 0; pos < voiceCount; ++pos)
    {
        const int v = voiceList[static_cast<size_t> (pos)];
        if (voices[static_cast<size_t> (v)].note <= 0)
            continue;
        auto& s = voiceSignal (ControlSignalKind::polyPressure, v);
        if (s.users > 0)
        {
            const float target = s.target * pressureFactor;
            for (int i = 0; i < blockSize; ++i)
            {
                s.value = Smoothing::flush (s.value - (s.value - target) * c30);
                s.samples[static_cast<size_t> (i)] = s.value;
            }
            s.hasData = true;
        }
        else if (s.hasData)
        {
            s.target = 0.0f;
            s.value = 0.0f;
            s.clear();
            s.hasData = false;
        }
    }
}

void KeyboardController::startVoicePitch (float pitch, float targetPitch, int voice)
{
    if (voice < 0 || voice >= numVoiceSignals)
        return;
    const auto& follows = voices[static_cast<size_t> (voice)].followsGlide;
    for (int k = 0; k < numKeyboardOutputs; ++k)
    {
        const float x = follows[static_cast<size_t> (k)] ? pitch : targetPitch;
        // Four octaves either side of middle C span -1..1.
        const float value = (x - 60.0f) * 0.25f / 12.0f;
        voiceSignals[voice][static_cast<size_t> (ControlSignalKinds::toInt (ControlSignalKind::keyboard0) + k)]
            .setFirst (value);
        if (k == 0)
            controllerSignal (ControlSignalKind::controllerKeyboard).setFirst (value);
    }
}

void KeyboardController::setKeyboardOutputFollowsGlide (int voice, int output, bool follows)
{
    if (voice >= 0 && voice < maxVoices && output >= 0 && output < numKeyboardOutputs)
        voices[static_cast<size_t> (voice)].followsGlide[static_cast<size_t> (output)] = follows;
}

//==============================================================================
// Per-chunk tick, glide and arpeggiator settings

void KeyboardController::tick()
{
    arpeggiator.tick();
    processControllerSignals();
    processGlide();
}

void KeyboardController::setGlide (float timeMs, GlideMode mode)
{
    setGlide (-1, timeMs, mode != GlideMode::off, mode == GlideMode::legato);
}

void KeyboardController::setGlide (int voice, float timeMs, bool on, bool legatoOn)
{
    glide.setGlide (voice, timeMs, on);
    legato = legatoOn ? 1 : 0;
    glideSettingsChanged = true;
}

void KeyboardController::processGlide()
{
    if (voiceCount == 0)
        return;

    if (glideSettingsChanged)
    {
        glideSettingsChanged = false;
        if (soundingCount == 0)
        {
            // A legato switch must find the mono voice free for its next first note.
            const int v = voiceList[0];
            auto& voice = voices[static_cast<size_t> (v)];
            voice.glideOrigin = -60.0f;
            voice.note = -60;
            voice.velocity = -1;
            setVoiceGate (v, false);
        }
    }

    for (int pos = 0; pos < voiceCount; ++pos)
    {
        const int v = voiceList[static_cast<size_t> (pos)];
        auto& voice = voices[static_cast<size_t> (v)];

        if (!glide.isEnabled (v))
        {
            if (voice.note <= 0)
                continue; // a released voice keeps its pitch
            voice.pitch = static_cast<float> (voice.note);
            voice.glideTarget = voice.pitch;
            startVoicePitch (voice.pitch, voice.pitch, v);
        }
        else
        {
            // A released voice keeps gliding towards its last note.
            const auto target = static_cast<float> (std::abs (voice.note));
            if (voice.note <= 0 && std::abs (voice.pitch - target) <= 0.01f)
            {
                voice.pitch = target;
                voice.glideTarget = target;
                voice.glideOrigin = -target;
                continue;
            }
            // A voice just given a note, or just released (which marks the
            // origin too), starts its glide from where its pitch stands;
            // otherwise a time-mode glide would run at a speed set by the
            // marker's value instead of the interval.
            if (voice.glideOrigin < 0.0f)
                voice.glideOrigin = voice.pitch;
            const float rate = glide.rateFor (v, voice.glideOrigin, target);
            voice.pitch = Glide::step (voice.pitch, target, rate);
            voice.glideTarget = target;
            startVoicePitch (voice.pitch, target, v);
        }

        if (voice.velocity >= 1)
        {
            const float value = static_cast<float> (voice.velocity) / 127.0f;
            voiceSignal (ControlSignalKind::velocity, v).setFirst (value);
            controllerSignal (ControlSignalKind::controllerVelocity).setFirst (value);
        }
    }

    processPolyPressure();
}

void KeyboardController::setArpeggiator (bool on, ArpMode mode, int range, double rate, bool sync, double syncValue)
{
    if (on != arpeggiator.isRequested())
    {
        // Keys held before the switch are let go, so none is left sounding
        // under the arpeggio.
        if (on)
            handleNoteEvent ({NoteEvent::allNotes, 0, 0, NoteEvent::anyChannel});
        arpeggiator.setRequested (on);
        if (!on)
        {
            setSustain (false, NoteEvent::anyChannel);
            releaseSustainedNotes();
        }
    }
    arpeggiator.setPattern (mode, range + 1);
    // Full gate: the note lasts 0.97 of the step.
    arpeggiator.setClock (rate, syncValue, tempo, sync, 1.0f);
}

void KeyboardController::setArpSteps (int lastStep, int step1, int step2, int step3, int step4, int step5)
{
    const int codes[] = {step1, step2, step3, step4, step5};
    float levels[5] = {};
    for (int i = 0; i < 5; ++i)
        levels[i] = 0.5f * static_cast<float> (std::clamp (codes[i], 0, 2));
    arpeggiator.setSteps (lastStep + 1, levels, 5);
}

//==============================================================================
// Accessors

int KeyboardController::getVoiceNote (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].note : 0;
}

int KeyboardController::getVoiceVelocity (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].velocity : -1;
}

float KeyboardController::getVoicePitch (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].pitch : 0.0f;
}

float KeyboardController::getGlideOrigin (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].glideOrigin : 0.0f;
}

float KeyboardController::getGlideTarget (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices ? voices[static_cast<size_t> (voice)].glideTarget : 0.0f;
}

bool KeyboardController::isVoiceGated (int voice) const noexcept
{
    return voice >= 0 && voice < numVoiceSignals && !isVoiceFree (voice);
}

bool KeyboardController::isVoiceMonophonic (int voice) const noexcept
{
    return voice >= 0 && voice < maxVoices && voices[static_cast<size_t> (voice)].monophonic;
}
