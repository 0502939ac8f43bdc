/*
 * Lends keyboard and controller signals to routes as raw pointers and keeps the use counts that
 * decide whether a counted signal is computed. Per-voice signals sit in voiceSignals, which
 * prepare also hands to the keyboard controller; controller-wide ones are fetched from that
 * controller. A route must pair each get with one release of the same kind, or the counts drift.
 * After a chunk has been read, endBlock drops the triggers.
 */
#include "engine/keyboard/ControlSection.h"

#include <algorithm>

void ControlSection::prepare (double rate, int chunkSize, int voices)
{
    numVoices = std::clamp (voices, 0, maxVoices);
    blockSize = std::clamp (chunkSize, 1, ControlSignal::maxChunkSize);
    // This covers all maxVoices slots and zeroes the use counts too, so routes have to fetch their
    // signals again after a prepare.
    for (auto& voice : voiceSignals)
        for (auto& signal : voice)
            signal.reset();
    // A rate of 0 or less is ignored here, which is why the keyboard is given the stored
    // sampleRate and not the argument.
    setSampleRate (rate);
    keyboard().prepare (sampleRate, blockSize, voiceSignals.data(), numVoices);
}

void ControlSection::setSampleRate (double rate)
{
    if (rate <= 0.0)
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001;
    inverseSampleRate = 1.0 / rate;
    keyboard().setSampleRate (rate);
}

KeyboardController* ControlSection::getController (int controller) noexcept
{
    return controller == -1 || controller == 0 ? &controllers[0] : nullptr;
}

ControlSignal* ControlSection::getVoiceSignal (int kind, int controller, int voice) noexcept
{
    if (ControlSignalKinds::isPerVoice (kind))
    {
        if (voice < 0 || voice >= numVoices)
            return nullptr;
        auto& signal = voiceSignals[static_cast<size_t> (voice)][static_cast<size_t> (kind)];
        if (kind == ControlSignalKinds::toInt (ControlSignalKind::polyPressure))
            ++signal.users;
        return &signal;
    }

    auto* kb = getController (controller);
    if (kb == nullptr)
        return nullptr;
    auto* signal = kb->getControllerSignal (kind);
    if (signal == nullptr)
        return nullptr;
    // One wheel route plus one bipolar route leave the wheel at 2 users and the bipolar wheel at
    // 1.
    if (ControlSignalKinds::isCounted (kind))
        ++signal->users;
    // The bipolar wheel is computed from the wheel, so it needs the wheel running too.
    if (kind == ControlSignalKinds::toInt (ControlSignalKind::modWheelBipolar))
        ++kb->getControllerSignal (ControlSignalKinds::toInt (ControlSignalKind::modWheel))->users;
    return signal;
}

void ControlSection::releaseVoiceSignal (int kind, int controller, int voice) noexcept
{
    auto release = [] (ControlSignal* s)
    {
        // The floor at 0 keeps a surplus release from driving the count negative, which would
        // swallow the next route's increment.
        if (s != nullptr)
            s->users = std::max (0, s->users - 1);
    };

    if (ControlSignalKinds::isPerVoice (kind))
    {
        if (voice >= 0 && voice < numVoices && kind == ControlSignalKinds::toInt (ControlSignalKind::polyPressure))
            release (&voiceSignals[static_cast<size_t> (voice)][static_cast<size_t> (kind)]);
        return;
    }

    auto* kb = getController (controller);
    if (kb == nullptr || !ControlSignalKinds::isCounted (kind))
        return;
    release (kb->getControllerSignal (kind));
    if (kind == ControlSignalKinds::toInt (ControlSignalKind::modWheelBipolar))
        release (kb->getControllerSignal (ControlSignalKinds::toInt (ControlSignalKind::modWheel)));
}

void ControlSection::endBlock()
{
    keyboard().endChunk();
    // A trigger's pulse sits in its first sample, so zeroing that one ends it.
    for (int v = 0; v < numVoices; ++v)
        voiceSignals[static_cast<size_t> (v)][static_cast<size_t> (ControlSignalKind::trigger)].setFirst (0.0f);
    keyboard().getControllerSignal (ControlSignalKinds::toInt (ControlSignalKind::controllerTrigger))->setFirst (0.0f);
}

void ControlSection::resetVoices()
{
    // Use counts survive, so routes stay connected.
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voiceSignals[static_cast<size_t> (v)];
        voice[static_cast<size_t> (ControlSignalKind::gate)].clear();
        voice[static_cast<size_t> (ControlSignalKind::trigger)].clear();
        voice[static_cast<size_t> (ControlSignalKind::velocity)].clear();
    }
    keyboard().resetKeys();
}

void ControlSection::freeBuffers()
{
    for (auto& voice : voiceSignals)
        for (auto& signal : voice)
            signal.clear();
}
