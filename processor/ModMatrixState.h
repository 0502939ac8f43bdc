#pragma once

#include "engine/Synth.h"
#include "processor/ModKeyMaps.h"
#include "processor/ModRouteTable.h"
#include "processor/ParameterIndex.h"

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

// The modulation matrix: its part of the state tree (MODMATRIX > SRC groups
// with one "con_" flag per target), the connection flags the audio thread
// reads, and the route commands it sends to the voice layer. Tree calls run
// on the message thread; the apply calls on the audio thread.
class ModMatrixState
{
public:
    struct RouteAmount
    {
        juce::String target;
        float amount;
    };

    // What one route rebuild hands to the voice layer, in sending order.
    struct RouteCommand
    {
        ModSourceId source;
        ModTargetId target;
        float amount; // already divided by 1000 and curved
        bool connect;
    };

    ModMatrixState (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undoManager,
                    const ModRouteTable& routeTable, const ParameterIndex& parameters, Synth& synth,
                    std::atomic<bool>& routesDirty);
    ~ModMatrixState();

    // The state tree (message thread). Reads never create the MODMATRIX child.
    // "lastSource" of MODMATRIX; empty when the child or the property is missing.
    juce::String getLastModSource() const;
    void setLastModSource (const juce::String& source);
    juce::StringArray getConnectedTargets (const juce::String& source) const;
    juce::StringArray getUnconnectedTargets (const juce::String& source) const;
    void setModConnection (const juce::String& source, const juce::String& target, bool connected);
    bool isModConnected (const juce::String& source, const juce::String& target) const;
    std::vector<RouteAmount> getConnectedRoutes (const juce::String& source) const;
    std::vector<RouteAmount> getUnconnectedRoutes (const juce::String& source) const;
    float getModAmount (const juce::String& source, const juce::String& target) const;
    juce::ValueTree findModMatrixTree() const;
    juce::ValueTree getOrCreateModMatrixTree (juce::UndoManager* undo);
    // Of several groups for one source the first wins; then the flags follow the tree.
    void normaliseModMatrixState (juce::ValueTree modMatrix);

    // The connection of a route as the audio thread sees it. Any thread.
    bool getRouteConnectionFlag (int sourceIndex, int targetIndex) const noexcept;

    // Audio thread: re-applies every allowed route when routesDirty is set.
    void applyModMatrixChanges() noexcept;
    // Audio thread: one amount parameter's new value, connection unchanged.
    void applyAmount (int amountIndex) noexcept;

    // The last rebuild (audio-thread owned; read it only between blocks).
    const RouteCommand* getLastRouteRebuild (int& count) const noexcept
    {
        count = numRouteCommands;
        return routeCommands.data();
    }

    // LFO pitch curve: LFO1/LFO2 to a tune target use sgn(a) |a|^1.5.
    static float curveModAmount (int sourceIndex, int targetIndex, float amount) noexcept;

private:
    class Watcher;

    void refreshRouteConnectionFlags();
    void applyModRoute (int sourceIndex, int targetIndex, float amount, bool connect) noexcept;

    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;
    const ModRouteTable& routeTable;
    const ParameterIndex& parameters;
    Synth& synth;
    std::atomic<bool>& routesDirty; // loads, matrix panel, A/B -> audio thread (exchange)

    // Lookup tables built at construction, read-only afterwards (any thread).
    struct AmountRoute
    {
        int sourceIndex;
        int targetIndex;
    };
    struct RouteRef
    {
        int targetIndex;
        int amountIndex;
    };
    std::array<AmountRoute, ParameterIndex::numAmountParameters> amountRoutes{};
    std::array<std::vector<RouteRef>, numModSourceKeys> routesBySourceIndex;
    std::array<juce::String, numModSourceKeys> sourceIds;         // "src" values
    std::array<juce::Identifier, numModTargetKeys> connectionIds; // "con_" + target

    std::array<std::atomic<bool>, numModSourceKeys * numModTargetKeys> routeConnectionFlags; // message -> audio
    std::array<RouteCommand, ParameterIndex::numAmountParameters> routeCommands{};           // audio thread
    int numRouteCommands = 0;                                                                // audio thread

    std::unique_ptr<Watcher> watcher;
};
