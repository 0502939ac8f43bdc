/*
 * Holds the modulation matrix in three forms: the MODMATRIX part of the state tree, an array of
 * atomic connection flags, and the connections in the Synth. Setters on the message thread edit
 * the tree with undo, and a tree listener copies the result into the flags. On the audio thread, a
 * raised routesDirty makes applyModMatrixChanges resend the routes from the flags and the amount
 * parameters, while applyAmount forwards a single amount. Tables built in the constructor let the
 * audio side go by index instead of by name.
 */
#include "processor/ModMatrixState.h"

#include "processor/Consts.h"

#include <cmath>

namespace
{
// One row of 44 target flags per source: source 4 with target 17 lands at 4 * 44 + 17 = 193, and
// the last pair, 12 and 43, at 571. Check both indices first, since a target of -1 would land in
// the row before.
constexpr int routeFlagIndex (int sourceIndex, int targetIndex) noexcept
{
    return sourceIndex * numModTargetKeys + targetIndex;
}

// Name lookups give -1 for an unknown name, so this test stands between them and the arrays.
constexpr bool isRoute (int sourceIndex, int targetIndex) noexcept
{
    return sourceIndex >= 0 && sourceIndex < numModSourceKeys && targetIndex >= 0 && targetIndex < numModTargetKeys;
}
} // namespace

//==============================================================================
// Keeps the connection flags equal to MODMATRIX after changes that do not go
// through our setters (undo and redo, a replaced state). Message thread.
class ModMatrixState::Watcher : public juce::ValueTree::Listener
{
public:
    // JUCE keeps listeners per ValueTree object, so adding and removing must go through the same
    // state member. Listening at the root also reports changes in its descendants.
    explicit Watcher (ModMatrixState& s) : owner (s) { owner.tree.state.addListener (this); }
    ~Watcher() override { owner.tree.state.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier&) override
    {
        // Connection flags are properties of the SRC groups; a write to MODMATRIX's own lastSource
        // needs no refresh.
        if (changed.hasType (Consts::modSourceTreeType) && changed.getParent().hasType (Consts::modMatrixTreeType))
            owner.refreshRouteConnectionFlags();
    }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
    {
        childChanged (parent, child);
    }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override
    {
        childChanged (parent, child);
    }
    // Assigning another tree to the state is reported by this callback, not as separate child or
    // property changes, so everything is read again.
    void valueTreeRedirected (juce::ValueTree&) override { owner.refreshRouteConnectionFlags(); }

private:
    void childChanged (const juce::ValueTree& parent, const juce::ValueTree& child)
    {
        // The parent test catches a SRC group coming or going, the child test MODMATRIX as a
        // whole. A removed child has already lost its parent, so the parent has to come from the
        // argument.
        if (parent.hasType (Consts::modMatrixTreeType) || child.hasType (Consts::modMatrixTreeType))
            owner.refreshRouteConnectionFlags();
    }

    ModMatrixState& owner;
};

//==============================================================================
ModMatrixState::ModMatrixState (juce::AudioProcessorValueTreeState& treeToUse, juce::UndoManager& undo,
                                const ModRouteTable& routes, const ParameterIndex& parameterIndex, Synth& synthToUse,
                                std::atomic<bool>& dirtyFlag)
    : tree (treeToUse), undoManager (undo), routeTable (routes), parameters (parameterIndex), synth (synthToUse),
      routesDirty (dirtyFlag)
{
    // Amount parameters follow the fixed ones in route-table order.
    int amount = 0;
    for (const auto& source : routeTable)
    {
        const int sourceIndex = Consts::modSourceNames.indexOf (source.source);
        for (const auto& route : source.routes)
        {
            // The running count must name the same route as ParameterIndex does, so both have to
            // follow the table in one order. Debug builds check it here.
            jassert (parameters.amountIndexOf (ModAmountParameterId (source.source, route.target)) == amount);
            const int targetIndex = Consts::modTargetNames.indexOf (route.target);
            // Stored even if a name lookup gave -1, so that later entries keep their positions;
            // applyAmount rejects such a pair. The per-source lists below take only routes with
            // both keys known.
            amountRoutes[(size_t)amount] = {sourceIndex, targetIndex};
            if (sourceIndex >= 0 && targetIndex >= 0)
                routesBySourceIndex[(size_t)sourceIndex].push_back ({targetIndex, amount});
            ++amount;
        }
    }
    jassert (amount == ParameterIndex::numAmountParameters);

    // Prepared once so that a refresh, which visits all 13 * 44 = 572 pairs, has no names to
    // sanitise or join.
    for (int i = 0; i < numModSourceKeys; ++i)
        sourceIds[(size_t)i] = sanitiseForId (Consts::modSourceNames[i]);
    for (int j = 0; j < numModTargetKeys; ++j)
        connectionIds[(size_t)j] = Consts::modConnectionPrefix + sanitiseForId (Consts::modTargetNames[j]);

    for (auto& flag : routeConnectionFlags)
        flag.store (false);
    // Created last, because its callbacks use the id tables and flags filled above.
    watcher = std::make_unique<Watcher> (*this);
}

// Defined here because unique_ptr needs the complete Watcher type to delete it. As the last member
// declared, watcher is destroyed first and stops listening while the tables it uses still exist.
ModMatrixState::~ModMatrixState() = default;

//==============================================================================
juce::ValueTree ModMatrixState::findModMatrixTree() const
{
    return tree.state.getChildWithName (Consts::modMatrixTreeType);
}

// The caller decides whether creating the child can be undone: nullptr leaves no undo step.
juce::ValueTree ModMatrixState::getOrCreateModMatrixTree (juce::UndoManager* undo)
{
    auto modMatrix = findModMatrixTree();
    if (!modMatrix.isValid())
    {
        modMatrix = juce::ValueTree (Consts::modMatrixTreeType);
        tree.state.appendChild (modMatrix, undo);
    }
    return modMatrix;
}

juce::String ModMatrixState::getLastModSource() const
{
    return findModMatrixTree().getProperty (Consts::lastSourceProperty).toString();
}

void ModMatrixState::setLastModSource (const juce::String& source)
{
    getOrCreateModMatrixTree (&undoManager).setProperty (Consts::lastSourceProperty, source, &undoManager);
}

void ModMatrixState::setModConnection (const juce::String& source, const juce::String& target, bool connected)
{
    auto modMatrix = getOrCreateModMatrixTree (&undoManager);
    const auto s = sanitiseForId (source);
    const auto t = sanitiseForId (target);

    auto group = modMatrix.getChildWithProperty (Consts::modSourceProperty, s);
    if (!group.isValid())
    {
        group = juce::ValueTree (Consts::modSourceTreeType);
        // Named before it is attached, so the refresh triggered by appendChild can already find
        // the group by its source.
        group.setProperty (Consts::modSourceProperty, s, &undoManager);
        modMatrix.appendChild (group, &undoManager);
    }
    // Disconnecting writes false and keeps the property; a missing property also reads as false.
    group.setProperty (Consts::modConnectionPrefix + t, connected, &undoManager);

    const int i = Consts::modSourceNames.indexOf (source);
    const int j = Consts::modTargetNames.indexOf (target);
    // Only names with a key position have a flag. It takes its value from the tree, so the two
    // agree. routesDirty is not raised here, and the Synth gets the new connection only in a
    // rebuild that follows it.
    if (i >= 0 && j >= 0)
        routeConnectionFlags[(size_t)routeFlagIndex (i, j)].store (isModConnected (source, target),
                                                                   std::memory_order_release);
}

// Answers from the tree by sanitised name, while getRouteConnectionFlag answers from the atomics
// by index.
bool ModMatrixState::isModConnected (const juce::String& source, const juce::String& target) const
{
    const auto modMatrix = findModMatrixTree();
    if (!modMatrix.isValid())
        return false;
    const auto group = modMatrix.getChildWithProperty (Consts::modSourceProperty, sanitiseForId (source));
    if (!group.isValid())
        return false;
    return (bool)group.getProperty (Consts::modConnectionPrefix + sanitiseForId (target), false);
}

// Walks the route table, so the result has table order and omits a pair the table does not list,
// even if the tree marks it as connected.
juce::StringArray ModMatrixState::getConnectedTargets (const juce::String& source) const
{
    juce::StringArray targets;
    for (const auto& target : routeTable.getTargetsForSource (source))
        if (isModConnected (source, target))
            targets.add (target);
    return targets;
}

juce::StringArray ModMatrixState::getUnconnectedTargets (const juce::String& source) const
{
    juce::StringArray targets;
    for (const auto& target : routeTable.getTargetsForSource (source))
        if (!isModConnected (source, target))
            targets.add (target);
    return targets;
}

// Goes by the atomic flags, not the tree. A source without a key gets index -1, so none of its
// routes counts as connected and getUnconnectedRoutes returns them all.
std::vector<ModMatrixState::RouteAmount> ModMatrixState::getConnectedRoutes (const juce::String& source) const
{
    std::vector<RouteAmount> routes;
    const int i = Consts::modSourceNames.indexOf (source);
    for (const auto& target : routeTable.getTargetsForSource (source))
        if (getRouteConnectionFlag (i, Consts::modTargetNames.indexOf (target)))
            routes.push_back ({target, getModAmount (source, target)});
    return routes;
}

std::vector<ModMatrixState::RouteAmount> ModMatrixState::getUnconnectedRoutes (const juce::String& source) const
{
    std::vector<RouteAmount> routes;
    const int i = Consts::modSourceNames.indexOf (source);
    for (const auto& target : routeTable.getTargetsForSource (source))
        if (!getRouteConnectionFlag (i, Consts::modTargetNames.indexOf (target)))
            routes.push_back ({target, getModAmount (source, target)});
    return routes;
}

float ModMatrixState::getModAmount (const juce::String& source, const juce::String& target) const
{
    // The plain parameter value, or 0 if the pair has no amount parameter. The audio-thread calls
    // divide it by 1000, so 250 here is 0.25 there before the curve.
    const int amountIndex = parameters.amountIndexOf (ModAmountParameterId (source, target));
    return amountIndex >= 0 ? parameters.amountValue (amountIndex) : 0.0f;
}

bool ModMatrixState::getRouteConnectionFlag (int sourceIndex, int targetIndex) const noexcept
{
    if (!isRoute (sourceIndex, targetIndex))
        return false;
    return routeConnectionFlags[(size_t)routeFlagIndex (sourceIndex, targetIndex)].load (std::memory_order_acquire);
}

void ModMatrixState::normaliseModMatrixState (juce::ValueTree modMatrix)
{
    // Of several groups for one of our 13 sources, the first wins; the later
    // ones go, flags and all. Unrecognised children stay untouched.
    std::array<bool, numModSourceKeys> seen{};
    for (int c = 0; c < modMatrix.getNumChildren();)
    {
        const auto src = modMatrix.getChild (c).getProperty (Consts::modSourceProperty).toString();
        int recognised = -1;
        for (int i = 0; i < numModSourceKeys; ++i)
            if (src == sourceIds[(size_t)i])
                recognised = i;

        if (recognised >= 0 && seen[(size_t)recognised])
        {
            // The next child moves into position c, so c must not advance or that child would be
            // skipped. The nullptr keeps the removal out of the undo history.
            modMatrix.removeChild (c, nullptr);
            continue;
        }
        if (recognised >= 0)
            seen[(size_t)recognised] = true;
        ++c;
    }
    // Needed even if nothing was removed. It looks up MODMATRIX in the state and not in the
    // argument, so the argument counts only once it is attached there.
    refreshRouteConnectionFlags();
}

void ModMatrixState::refreshRouteConnectionFlags()
{
    const auto modMatrix = findModMatrixTree();
    for (int i = 0; i < numModSourceKeys; ++i)
    {
        // Without MODMATRIX or the group, the whole row is written as false, so no old connection
        // survives a replaced state.
        const auto group = modMatrix.isValid()
                               ? modMatrix.getChildWithProperty (Consts::modSourceProperty, sourceIds[(size_t)i])
                               : juce::ValueTree();
        for (int j = 0; j < numModTargetKeys; ++j)
        {
            const bool on = group.isValid() && (bool)group.getProperty (connectionIds[(size_t)j], false);
            routeConnectionFlags[(size_t)routeFlagIndex (i, j)].store (on, std::memory_order_release);
        }
    }
}

//==============================================================================
float ModMatrixState::curveModAmount (int sourceIndex, int targetIndex, float amount) noexcept
{
    static const int lfo1 = sourceIndexOf (ModSourceId::lfo1);
    static const int lfo2 = sourceIndexOf (ModSourceId::lfo2);
    const bool lfo = sourceIndex == lfo1 || sourceIndex == lfo2;
    // An out-of-range target becomes none, which is no pitch target, so its amount is returned
    // unchanged.
    const auto target = targetIndex >= 0 && targetIndex < numModTargetKeys
                            ? modTargetIdByTargetIndex[(size_t)targetIndex]
                            : ModTargetId::none;
    const bool pitch = target == ModTargetId::masterTune || target == ModTargetId::vco1Tune ||
                       target == ModTargetId::vco2Tune || target == ModTargetId::vco3Tune;
    if (!lfo || !pitch)
        return amount;
    // The power is taken of the magnitude and the sign put back, since pow of a negative base with
    // exponent 1.5 is NaN. 0.25 gives 0.125 and -0.25 gives -0.125.
    const float magnitude = std::pow (std::abs (amount), 1.5f);
    return amount < 0.0f ? -magnitude : magnitude;
}

void ModMatrixState::applyModMatrixChanges() noexcept
{
    // Cleared before any flag is read: a request raised during the rebuild stays set for the next
    // call, whereas clearing at the end would lose it.
    if (!routesDirty.exchange (false, std::memory_order_acq_rel))
        return;

    // Every allowed route, sources in key order, connected before unconnected.
    numRouteCommands = 0;
    // Starts at 1 because key 0 is ModSourceId::none.
    for (int i = 1; i < numModSourceKeys; ++i)
    {
        for (const bool connectedPass : {true, false})
        {
            for (const auto& route : routesBySourceIndex[(size_t)i])
            {
                // Both passes walk the same list and skip the routes of the other kind, which puts
                // connected ones first without sorting or allocating.
                if (getRouteConnectionFlag (i, route.targetIndex) != connectedPass)
                    continue;
                const float a = parameters.amountValue (route.amountIndex) / 1000.0f;
                applyModRoute (i, route.targetIndex, curveModAmount (i, route.targetIndex, a), connectedPass);
            }
        }
    }
}

void ModMatrixState::applyModRoute (int sourceIndex, int targetIndex, float amount, bool connect) noexcept
{
    if (!isRoute (sourceIndex, targetIndex))
        return;
    const auto sid = modSourceIdBySourceIndex[(size_t)sourceIndex];
    const auto tid = modTargetIdByTargetIndex[(size_t)targetIndex];
    synth.setModulationConnection ((int)sid, (int)tid, amount, connect);
    synth.setModulationAmount ((int)sid, (int)tid, amount);
    // The record for getLastRouteRebuild has room for one entry per amount parameter. Once it is
    // full, the Synth still gets its calls but nothing more is recorded.
    if (numRouteCommands < (int)routeCommands.size())
        routeCommands[(size_t)numRouteCommands++] = {sid, tid, amount, connect};
}

void ModMatrixState::applyAmount (int amountIndex) noexcept
{
    if (amountIndex < 0 || amountIndex >= ParameterIndex::numAmountParameters)
        return;
    const auto& route = amountRoutes[(size_t)amountIndex];
    if (!isRoute (route.sourceIndex, route.targetIndex))
        return;
    // Same scaling and curve as in a rebuild, so both send the Synth the same amount for the same
    // value: -250 from LFO1 to a tune target becomes -0.25, then -0.125.
    const float x = parameters.amountValue (amountIndex) / 1000.0f;
    const float amount = curveModAmount (route.sourceIndex, route.targetIndex, x);
    // A route not connected in the Synth keeps its connection state.
    synth.setModulationAmount ((int)modSourceIdBySourceIndex[(size_t)route.sourceIndex],
                               (int)modTargetIdByTargetIndex[(size_t)route.targetIndex], amount);
}
