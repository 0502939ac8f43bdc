#pragma once

#include "processor/ModKeyMaps.h"

#include <juce_core/juce_core.h>
#include <vector>

// One allowed modulation route of a source.
struct ModRouteTarget
{
    static constexpr int32_t bipolar = 0;  // amount -1000 .. 1000
    static constexpr int32_t unipolar = 1; // amount 0 .. 1000

    juce::String target; // raw target key, e.g. "VCO1 Tune"
    int32_t kind = bipolar;
};

// Identifier form of a modulation key: letters and digits kept, every run of
// anything else (underscores included) one "_", nothing trimmed.
juce::String sanitiseForId (const juce::String& name);

// ID of the amount parameter of a route, e.g. "tvr_amt_LFO1__VCO1_Tune". The
// "__" goes in after sanitising, which never makes one, so the ID splits back
// into its two keys.
juce::String ModAmountParameterId (const juce::String& source, const juce::String& target);

// Which targets each modulation source may drive, and with which polarity.
// Built by the processor's constructor on the message thread and only read
// afterwards (message thread and the audio thread's route rebuild).
class ModRouteTable
{
public:
    struct SourceRoutes
    {
        juce::String source;
        std::vector<ModRouteTarget> routes;
        juce::StringArray targets; // the route targets alone, same order
    };

    // The sources that have routes, in the order that fixes the host index of
    // their amount parameters (it is neither the key order nor the fill order).
    static constexpr std::array<ModSourceId, 10> offeredSources{
        ModSourceId::velocity, ModSourceId::lfo1, ModSourceId::lfo2, ModSourceId::aftertouch,  ModSourceId::modWheel,
        ModSourceId::eg1,      ModSourceId::eg2,  ModSourceId::eg3,  ModSourceId::arpeggiator, ModSourceId::keyboard,
    };

    ModRouteTable();

    void buildDefaultRoutes();
    void setTargetsForSource (const juce::String& source, const std::vector<ModRouteTarget>& routes);

    // Target keys of a source in route order; a shared empty list for a key
    // without routes. The reference lives as long as the table.
    const juce::StringArray& getTargetsForSource (const juce::String& source) const;
    const std::vector<ModRouteTarget>& getRoutesForSource (const juce::String& source) const;

    // Sources in iteration order (offeredSources first, anything else after).
    const std::vector<SourceRoutes>& getSources() const noexcept { return sources; }
    std::vector<SourceRoutes>::const_iterator begin() const noexcept { return sources.begin(); }
    std::vector<SourceRoutes>::const_iterator end() const noexcept { return sources.end(); }

    int getNumRoutes() const noexcept;

private:
    const SourceRoutes* find (const juce::String& source) const noexcept;

    std::vector<SourceRoutes> sources;
};
