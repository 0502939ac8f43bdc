#include "engine/keyboard/KeyboardController.h"

#include <algorithm>
#include <cmath>

int KeyboardController::controllerModeForEngineMode (int engineMode) noexcept
{
    static constexpr int map[] = {modeMonoLow, modeMonoHigh, modeMono, modePoly, 2, 3};
    return engineMode >= 0 && engineMode < 6 ? map[engineMode] : engineMode;
}

void KeyboardController::prepare (double rate, int chunkSize, VoiceControlSignals* signals, int numVoices)
{
    const int blockSize = std::clamp (chunkSize, 1, ControlSignal::maxChunkSize);

    controllerSignals.prepare (blockSize);
    heldKeys.reset();
    allocator.prepare (signals, numVoices);

    sustainActive = 0;
    holdMode = 1;
    pedalState = 0;
    clearSustainList();
    pressedThisChunk.fill (false);
    deferredReleases.clear();

    channelFilter = -1;
    keyLow = 12;
    keyHigh = 127;

    glide.prepare (rate);
    glideSettingsChanged = false;
    arpeggiator.prepare (rate, blockSize);
    setSampleRate (rate);
}

void KeyboardController::setSampleRate (double rate)
{
    if (rate <= 0.0)
        return;
    controllerSignals.setSampleRate (rate);
    glide.setSampleRate (rate);
    arpeggiator.setSampleRate (rate);
}

void KeyboardController::setKeyRange (int low, int high, int channel)
{
    keyLow = std::clamp (low, 0, numNotes - 1);
    keyHigh = std::clamp (high, 0, numNotes - 1);
    channelFilter = channel;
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
        deferredReleases.clear();
        clearSustainList();
        for (int n = 0; n < numNotes; ++n)
        {
            if (!heldKeys.isHeld (n))
                continue;
            heldKeys.clear (n);
            heldKeys.decreaseCount();
            noteOff ({n, 0, 0, ev.channel});
        }
        return;
    }

    if (!heldKeys.isHeld (ev.note))
        return;

    if (sustainActive != 0)
    {
        sustainListInUse = true;
        sustainList.add (ev);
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
        deferredReleases.add (ev);
        return;
    }
    heldKeys.clear (ev.note);
    heldKeys.decreaseCount();
    noteOff (ev);
}

void KeyboardController::handleNoteOnEvent (NoteEvent ev)
{
    if (sustainActive != 0 && holdMode != 0 && !sustainList.isEmpty())
        releaseSustainList();

    if (!heldKeys.isHeld (ev.note))
    {
        heldKeys.press (ev.note, ev.velocity, ev.channel);
        pressedThisChunk[static_cast<size_t> (ev.note)] = true;

        if (allocator.isArpRunning())
        {
            // The arpeggiator plays the key at its next step.
            controllerSignals[ControlSignalKind::controllerTrigger].setFirst (1.0f);
            controllerSignals[ControlSignalKind::controllerKey].setFirst (1.0f);
            arpeggiator.keyPressed();
        }
        else
        {
            noteOn (ev.note, ev.velocity, ev.channel);
        }
        return;
    }

    // Struck again before a deferred note-off took effect: the key simply stays down.
    deferredReleases.remove (ev.note);

    if (sustainActive != 0)
    {
        bool found = false;
        for (int pos = 0; pos < allocator.getVoiceCount(); ++pos)
        {
            const int v = allocator.getVoiceAt (pos);
            if (allocator.voiceSounds (v, ev.note))
            {
                allocator.setVoiceGate (v, true);
                allocator.getVoice (v).velocity = ev.velocity;
                found = true;
            }
        }
        sustainList.remove (ev.note);
        pressedThisChunk[static_cast<size_t> (ev.note)] = true;
        if (!found)
            noteOn (ev.note, ev.velocity, ev.channel);
    }
}

void KeyboardController::noteOff (NoteEvent ev)
{
    heldKeys.rebuildList();
    if (!allocator.isArpRunning())
        releaseNote (ev.note, ev.velocity);
}

void KeyboardController::resetKeys()
{
    // A reset must leave no key behind, or an arpeggio or a mono note would
    // carry on after every key is up.
    heldKeys.releaseAll();
    clearSustainList();
    deferredReleases.clear();
    pressedThisChunk.fill (false);
    allocator.forgetNotes();
    controllerSignals[ControlSignalKind::controllerTrigger].clear();
    controllerSignals[ControlSignalKind::controllerKey].clear();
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
    const auto entries = sustainList;
    clearSustainList();

    for (int i = 0; i < entries.size(); ++i)
    {
        const NoteEvent ev = entries[i];
        // Only keys still held: an entry whose key is up has nothing left to release.
        if (heldKeys.isHeld (ev.note))
            letGoOfKey (ev);
    }
    // The list keeps the keys that are still physically down.
    heldKeys.rebuildList();
}

void KeyboardController::clearSustainList() noexcept
{
    sustainList.clear();
    sustainListInUse = false;
}

//==============================================================================
// Short notes

void KeyboardController::endChunk()
{
    pressedThisChunk.fill (false);
    if (deferredReleases.isEmpty())
        return;
    const auto pending = deferredReleases;
    deferredReleases.clear();
    // The pedal may have gone down since: these take the ordinary note-off path.
    for (int i = 0; i < pending.size(); ++i)
        handleNoteOffEvent (pending[i]);
}

//==============================================================================
// Controllers

void KeyboardController::setPitchBend (float value, int channel)
{
    if (admitsChannel (channel))
        controllerSignals[ControlSignalKind::pitchBend].target = value;
}

void KeyboardController::setModWheel (float value, int channel)
{
    if (admitsChannel (channel))
        controllerSignals[ControlSignalKind::modWheel].target = value;
}

void KeyboardController::setExpression (float value, int channel)
{
    if (admitsChannel (channel))
        controllerSignals[ControlSignalKind::expression].target = value;
}

void KeyboardController::setChannelPressure (float value, int channel)
{
    if (admitsChannel (channel))
        controllerSignals[ControlSignalKind::channelPressure].target = value;
}

void KeyboardController::setPolyPressure (float pressure, int note, int channel)
{
    if (!admitsChannel (channel))
        return;

    if (note == NoteEvent::allNotes || inKeyRange (note))
    {
        for (int pos = 0; pos < allocator.getVoiceCount(); ++pos)
        {
            const int v = allocator.getVoiceAt (pos);
            auto& signal = allocator.voiceSignal (ControlSignalKind::polyPressure, v);
            const int voiceNote = allocator.getVoice (v).note;
            if (note == NoteEvent::allNotes ? voiceNote > 0 : allocator.voiceSounds (v, note))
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
    controllerSignals[ControlSignalKind::channelPressure].target = pressure;
}

void KeyboardController::processPolyPressure()
{
    for (int pos = 0; pos < allocator.getVoiceCount(); ++pos)
    {
        const int v = allocator.getVoiceAt (pos);
        if (allocator.getVoice (v).note <= 0)
            continue;
        controllerSignals.smoothPolyPressure (allocator.voiceSignal (ControlSignalKind::polyPressure, v));
    }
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
    allocator.setLegato (legatoOn);
    glideSettingsChanged = true;
}

void KeyboardController::processGlide()
{
    if (allocator.getVoiceCount() == 0)
        return;

    if (glideSettingsChanged)
    {
        glideSettingsChanged = false;
        if (allocator.getSoundingCount() == 0)
        {
            // A legato switch must find the mono voice free for its next first note.
            const int v = allocator.getVoiceAt (0);
            auto& voice = allocator.getVoice (v);
            voice.glideOrigin = -60.0f;
            voice.note = -60;
            voice.velocity = -1;
            allocator.setVoiceGate (v, false);
        }
    }

    for (int pos = 0; pos < allocator.getVoiceCount(); ++pos)
    {
        const int v = allocator.getVoiceAt (pos);
        auto& voice = allocator.getVoice (v);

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
            allocator.voiceSignal (ControlSignalKind::velocity, v).setFirst (value);
            controllerSignals[ControlSignalKind::controllerVelocity].setFirst (value);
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
