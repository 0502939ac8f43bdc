#pragma once

#include "dsp/modules/NoiseSection.h"
#include "dsp/modules/OutputPort.h"
#include "engine/keyboard/ControlSection.h"
#include "engine/routing/RouteRegistry.h"
#include "engine/voice/EngineVoice.h"

#include <array>
#include <cstdint>

// The engine's routes at port level: which module serves an output port (a
// voice's modules, the control section's signals, the noise section) and
// which module inputs an input port reaches (a voice's own, the noise
// section's, or a fan-out to several), with one registry of routes per voice
// so that a repeated connect changes nothing and every disconnect gives back
// exactly the user its connect took. Audio thread only.
class EngineRouter
{
public:
    static constexpr int numVoices = 16;

    // Route commands of the switch setters.
    enum RouteOp : int
    {
        routeDisconnect = 0,
        routeConnect = 1,
        routeSetAmount = 2
    };

    using Voices = std::array<EngineVoice, numVoices>;

    EngineRouter (Voices& voices, NoiseSection& noise, ControlSection& controls) noexcept
        : voices (voices), noise (noise), controls (controls)
    {
    }
    EngineRouter (const EngineRouter&) = delete;
    EngineRouter& operator= (const EngineRouter&) = delete;

    // Forgets every route; the modules' own inputs are the caller's to reset.
    void clear() noexcept;
    // Publishes the control section's signals as the engine's output ports.
    void publishControlPorts();

    // voice >= 0 one voice, -1 all sixteen, -n voices 0..n-1.
    template <typename Fn> static void forVoices (int voice, Fn&& fn)
    {
        if (voice >= 0)
        {
            if (validVoice (voice))
                fn (voice);
            return;
        }
        const int count = voice == -1 ? numVoices : (-voice < numVoices ? -voice : numVoices);
        for (int v = 0; v < count; ++v)
            fn (v);
    }

    // Routes by id (EngineSourceId, EngineTargetId).
    const OutputPort* acquireSourceBuffer (int sourceId, int voice);
    void releaseSourceBuffer (int sourceId, int voice);
    bool connectMapped (int targetId, int sourceId, int keyOffset, const OutputPort* buffer, int voice, int kind);
    bool disconnectMapped (int targetId, int sourceId, int keyOffset, int voice);
    void setRouteAmount (int targetId, int sourceId, int keyOffset, float amount, int voice);

    // Port level. getOutput counts one more user of the port (nullptr for a
    // port that carries nothing); addRoute and removeRoute return whether a
    // route was made or removed.
    const OutputPort* getOutput (int port, int voice);
    void releaseOutput (int port, int voice);
    bool addRoute (int inputPort, int key, const OutputPort* buffer, int voice, int kind, int flag);
    bool removeRoute (int inputPort, int key, int voice);
    void setPortRouteAmount (int inputPort, int sourcePort, int keyOffset, float amount, int voice);
    // Takes the source's buffer and routes it under key sourcePort + keyOffset;
    // a route that exists already is left alone and takes no further user.
    bool connect (int inputPort, int sourcePort, int keyOffset, int voice, int kind);
    // Removes that route and drops its user of the source; nothing when
    // either port is negative or the route is not there.
    bool disconnect (int inputPort, int sourcePort, int keyOffset, int voice);
    // For the voices forVoices selects. A connect also sets the amount.
    void route (int op, int sourcePort, int inputPort, float amount, int keyOffset, int voice, int kind = 0);

    int getRouteCount (int voice) const noexcept;
    bool hasRoute (int inputPort, int key, int voice) const noexcept;

private:
    static bool validVoice (int voice) noexcept { return voice >= 0 && voice < numVoices; }

    Voices& voices;
    NoiseSection& noise;
    ControlSection& controls;

    // The published records of the control signals: per voice kinds 0..8,
    // and kinds 9..24 of the controller.
    std::array<std::array<OutputPort, ControlSignalKinds::numPerVoice>, numVoices> voiceSignalPorts{};
    std::array<OutputPort, ControlSignalKinds::numControllerSlots> controllerSignalPorts{};
    std::array<RouteRegistry, numVoices> routes{};
};
