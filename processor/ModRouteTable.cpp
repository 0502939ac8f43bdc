/*
 * Builds and serves a lookup from modulation source key to the routes that source may drive. The
 * constructor runs the default fill, which turns compact rows of target ids into name and polarity
 * pairs and stores them one source at a time. Storing keeps the shared source vector sorted by the
 * rank of each key, whatever order the fills come in. The getters then search that vector linearly
 * and hand out references into it, so refilling or adding a source must not overlap with readers.
 * The ID helpers at the top work on plain strings and do not touch the table.
 */
#include "processor/ModRouteTable.h"

#include "processor/Consts.h"

#include <cwctype>

// Walks the name once and emits either the character itself or a single underscore for a run of
// others. For example "VCO1 Tune" becomes "VCO1_Tune", "A - B" becomes "A_B" and "(A)" becomes
// "_A_". Names that differ only in punctuation or spacing therefore give the same result, and an
// empty name gives an empty string.
juce::String sanitiseForId (const juce::String& name)
{
    juce::String result;
    // The input's byte count is an upper bound: a kept character takes the same bytes again, and a
    // run of others shrinks to one byte.
    result.preallocateBytes (name.getNumBytesAsUTF8());

    // Starts false so that a leading run of separators still produces its underscore.
    bool lastWasSeparator = false;
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Wide-character classes are only defined for the low 16 bits.
        if (std::iswalnum ((wint_t)(c & 0xffff)) != 0)
        {
            result += c;
            lastWasSeparator = false;
        }
        else if (!lastWasSeparator)
        {
            result += '_';
            lastWasSeparator = true;
        }
    }
    return result;
}

juce::String ModAmountParameterId (const juce::String& source, const juce::String& target)
{
    // The ID depends on the spelling of both keys, so renaming a key changes the ID of each route
    // that uses it.
    return Consts::modAmountIdPrefix + sanitiseForId (source) + "__" + sanitiseForId (target);
}

namespace
{
// One line of the default tables below: an id instead of a name, so a mistyped target fails to
// compile.
struct RouteRow
{
    ModTargetId target;
    int32_t kind;
};

constexpr auto U = ModRouteTarget::unipolar;
constexpr auto B = ModRouteTarget::bipolar;
using T = ModTargetId;

// Resolves each id to its key string and keeps the row order, which becomes the order the getters
// report. Duplicate rows are not merged.
std::vector<ModRouteTarget> makeRoutes (std::initializer_list<RouteRow> rows)
{
    std::vector<ModRouteTarget> routes;
    routes.reserve (rows.size());
    for (const auto& row : rows)
    {
        // The index is a position in Consts::modTargetNames, so that array and targetIndexOf must
        // agree on the order of the targets.
        const auto index = targetIndexOf (row.target);
        // Each id used in a row needs an entry in the name table, because the index is used as a
        // subscript right after this. The check runs in debug builds only.
        jassert (index >= 0);
        routes.push_back ({Consts::modTargetNames[index], row.kind});
    }
    return routes;
}

// The table is keyed by these strings, not by ids. The fill and rankOf both get them here, so
// their comparisons match exactly.
juce::String keyOf (ModSourceId id)
{
    return Consts::modSourceNames[sourceIndexOf (id)];
}

// Position of a source in offeredSources: velocity gives 0, lfo1 gives 1, keyboard gives 9.
int rankOf (const juce::String& source)
{
    for (size_t i = 0; i < ModRouteTable::offeredSources.size(); ++i)
        if (keyOf (ModRouteTable::offeredSources[i]) == source)
            return (int)i;
    // An unlisted key gets 10, one past the last listed rank, which sorts it behind the offered
    // sources.
    return (int)ModRouteTable::offeredSources.size();
}
} // namespace

ModRouteTable::ModRouteTable()
{
    buildDefaultRoutes();
}

// The order of these calls does not decide the order of the sources, since setTargetsForSource
// sorts them in. The order of rows inside a list does matter, as it is kept. Polarity belongs to
// the route, not to the target: fmAmount is unipolar from the LFOs but bipolar from the keyboard.
void ModRouteTable::buildDefaultRoutes()
{
    // Running this again drops all earlier changes, including sources outside the default set, and
    // invalidates references obtained from the getters.
    sources.clear();

    // The two LFOs offer the same routes, except that each may drive the other.
    const auto lfoRoutes = [] (T otherRate, T otherAm)
    {
        // Gives 26 routes for each LFO. The other LFO's rate and amount come in as arguments, so
        // neither LFO lists itself as a target.
        return makeRoutes ({
            {T::vco1Tune, B},   {T::vco2Tune, B}, {T::vco3Tune, B},   {T::vco1Pwm, B},    {T::vco2Pwm, B},
            {T::fmAmount, U},   {T::vco1Gain, U}, {T::vco2Gain, U},   {T::vco3Gain, U},   {T::noiseLevel, U},
            {T::noiseHpf, B},   {T::noiseLpf, B}, {T::noiseHpRes, B}, {T::noiseLpRes, B}, {T::noisePan, B},
            {T::vcf1Freq, B},   {T::vcf2Freq, B}, {T::vcf1Res, B},    {T::vcf2Res, B},    {T::vcf1Pan, B},
            {T::vcf2Pan, B},    {otherRate, B},   {otherAm, U},       {T::vco1Wave, B},   {T::vco2Wave, B},
            {T::masterTune, B},
        });
    };

    setTargetsForSource (keyOf (ModSourceId::lfo1), lfoRoutes (T::lfo2Rate, T::lfo2Am));
    setTargetsForSource (keyOf (ModSourceId::lfo2), lfoRoutes (T::lfo1Rate, T::lfo1Am));

    setTargetsForSource (keyOf (ModSourceId::eg1), makeRoutes ({
                                                       {T::noiseHpf, B},
                                                       {T::noiseLpf, B},
                                                       {T::noiseHpRes, B},
                                                       {T::noiseLpRes, B},
                                                       {T::noisePan, B},
                                                   }));

    // Resonance is unipolar here, while the LFO lists offer the same two targets as bipolar.
    setTargetsForSource (keyOf (ModSourceId::eg2), makeRoutes ({
                                                       {T::vcf1Res, U},
                                                       {T::vcf2Res, U},
                                                       {T::noiseLevel, U},
                                                       {T::noiseHpf, B},
                                                       {T::noiseLpf, B},
                                                       {T::noiseHpRes, B},
                                                       {T::noiseLpRes, B},
                                                   }));

    // Filter frequency and both LFO rates are unipolar from this source, unlike in the mod wheel
    // and aftertouch lists.
    setTargetsForSource (
        keyOf (ModSourceId::eg3),
        makeRoutes ({
            {T::vco1Tune, B},   {T::vco2Tune, B},   {T::vco3Tune, B},   {T::fmAmount, U}, {T::vco1Gain, U},
            {T::vco2Gain, U},   {T::vco3Gain, U},   {T::noiseLevel, U}, {T::noiseHpf, B}, {T::noiseLpf, B},
            {T::noiseHpRes, B}, {T::noiseLpRes, B}, {T::noisePan, B},   {T::vcf1Freq, U}, {T::vcf2Freq, U},
            {T::vco1Pwm, B},    {T::vco2Pwm, B},    {T::vco1Wave, B},   {T::vco2Wave, B}, {T::lfo1Rate, U},
            {T::lfo1Am, U},     {T::lfo2Rate, U},   {T::lfo2Am, U},     {T::vcf1Res, U},  {T::vcf2Res, U},
            {T::masterTune, B},
        }));

    // Filled sixth but ranked 0, so it is inserted in front of the five sources already stored.
    setTargetsForSource (keyOf (ModSourceId::velocity), makeRoutes ({
                                                            {T::vcaOut, U},
                                                            {T::vcf1EgAmount, B},
                                                            {T::vcf2EgAmount, B},
                                                            {T::vco1Tune, B},
                                                            {T::vco2Tune, B},
                                                            {T::vco3Tune, B},
                                                            {T::vcf1Res, B},
                                                            {T::vcf2Res, B},
                                                            {T::eg3Am, B},
                                                            {T::eg1Attack, B},
                                                            {T::eg2Attack, B},
                                                            {T::eg3Attack, B},
                                                            {T::eg1Decay, B},
                                                            {T::eg2Decay, B},
                                                            {T::noiseLevel, B},
                                                            {T::noiseHpf, B},
                                                            {T::noiseLpf, B},
                                                            {T::masterTune, B},
                                                        }));

    setTargetsForSource (
        keyOf (ModSourceId::modWheel),
        makeRoutes ({
            {T::fmAmount, U}, {T::vcaOut, U},    {T::eg2Am, B},    {T::eg3Am, B},      {T::vcf1Freq, B},
            {T::vcf2Freq, B}, {T::vcf1Res, B},   {T::vcf2Res, B},  {T::lfo1Am, B},     {T::lfo2Am, B},
            {T::lfo1Rate, B}, {T::lfo2Rate, B},  {T::noiseHpf, B}, {T::noiseLpf, B},   {T::eg1Attack, B},
            {T::eg1Decay, B}, {T::eg2Attack, B}, {T::eg2Decay, B}, {T::masterTune, B},
        }));

    // Rank 3, so it goes in ahead of the mod wheel (rank 4), although that was filled just before.
    setTargetsForSource (keyOf (ModSourceId::aftertouch), makeRoutes ({
                                                              {T::fmAmount, U},
                                                              {T::vcaOut, U},
                                                              {T::eg2Am, B},
                                                              {T::eg3Am, B},
                                                              {T::vcf1Freq, B},
                                                              {T::vcf2Freq, B},
                                                              {T::vcf1Res, B},
                                                              {T::vcf2Res, B},
                                                              {T::vco1Tune, B},
                                                              {T::vco2Tune, B},
                                                              {T::vco3Tune, B},
                                                              {T::lfo1Rate, B},
                                                              {T::lfo2Rate, B},
                                                              {T::lfo1Am, B},
                                                              {T::lfo2Am, B},
                                                              {T::vco3Gain, U},
                                                              {T::masterTune, B},
                                                          }));

    setTargetsForSource (keyOf (ModSourceId::arpeggiator), makeRoutes ({
                                                               {T::vcf1Freq, B},
                                                               {T::vcf2Freq, B},
                                                               {T::vcf1Res, B},
                                                               {T::vcf2Res, B},
                                                               {T::vcaOut, U},
                                                               {T::fmAmount, U},
                                                               {T::vco1Gain, U},
                                                               {T::vco2Gain, U},
                                                               {T::vco3Gain, U},
                                                               {T::noiseLevel, U},
                                                               {T::vco1Tune, B},
                                                               {T::vco2Tune, B},
                                                               {T::vco3Tune, B},
                                                               {T::vco1Pwm, B},
                                                               {T::vco2Pwm, B},
                                                               {T::masterTune, B},
                                                           }));

    // Noise level, oscillator gains and FM amount are bipolar here, while the LFO lists have them
    // as unipolar.
    setTargetsForSource (keyOf (ModSourceId::keyboard), makeRoutes ({
                                                            {T::noiseHpf, B},
                                                            {T::noiseLpf, B},
                                                            {T::noiseHpRes, B},
                                                            {T::noiseLpRes, B},
                                                            {T::noiseLevel, B},
                                                            {T::vco1Gain, B},
                                                            {T::vco2Gain, B},
                                                            {T::vco3Gain, B},
                                                            {T::vcf1Res, B},
                                                            {T::vcf2Res, B},
                                                            {T::lfo1Rate, B},
                                                            {T::lfo2Rate, B},
                                                            {T::fmAmount, B},
                                                            {T::eg2Am, B},
                                                        }));
}

// Replaces the whole route list of a source, or adds the source if its key is new. An existing
// source keeps its place. An empty list leaves the source in the table with no routes. Adding can
// move the stored entries, so references and pointers taken before the call may no longer be
// valid.
void ModRouteTable::setTargetsForSource (const juce::String& source, const std::vector<ModRouteTarget>& routes)
{
    auto it = std::find_if (sources.begin(), sources.end(), [&] (const SourceRoutes& s) { return s.source == source; });
    if (it == sources.end())
    {
        // Keep the vector in iteration order, so that walking it is all the
        // ordering anyone needs.
        const auto rank = rankOf (source);
        // Finds the first entry with a strictly higher rank. With ranks 0, 1, 2, 5, 6, 7 stored,
        // modWheel (4) lands before the 5. Unlisted keys find none and go to the end, in the order
        // they were added.
        it = std::find_if (sources.begin(), sources.end(),
                           [&] (const SourceRoutes& s) { return rankOf (s.source) > rank; });
        // The insert may reallocate, so the iterator has to be taken from its result before the
        // lists are filled below.
        it = sources.insert (it, SourceRoutes{source, {}, {}});
    }

    it->routes = routes;
    // The names are rebuilt together with the routes, so that index n means the same route in both
    // lists. clearQuick keeps the storage for reuse.
    it->targets.clearQuick();
    for (const auto& r : routes)
        it->targets.add (r.target);
}

// Exact, case-sensitive match on the raw key, not on its sanitised form. The pointer goes into the
// vector, so it holds only until the table is next changed.
const ModRouteTable::SourceRoutes* ModRouteTable::find (const juce::String& source) const noexcept
{
    for (const auto& s : sources)
        if (s.source == source)
            return &s;
    return nullptr;
}

const juce::StringArray& ModRouteTable::getTargetsForSource (const juce::String& source) const
{
    // Function-local static: created once, race-free, never modified.
    static const juce::StringArray noTargets;
    const auto* s = find (source);
    return s != nullptr ? s->targets : noTargets;
}

const std::vector<ModRouteTarget>& ModRouteTable::getRoutesForSource (const juce::String& source) const
{
    // A reference is returned, so the result for an unknown source needs an object that outlives
    // the call.
    static const std::vector<ModRouteTarget> noRoutes;
    const auto* s = find (source);
    return s != nullptr ? s->routes : noRoutes;
}

// Counted afresh on each call, so it follows later changes. The default lists add up to 174: 26 +
// 26 + 5 + 7 + 26 + 18 + 19 + 17 + 16 + 14, in fill order.
int ModRouteTable::getNumRoutes() const noexcept
{
    int n = 0;
    for (const auto& s : sources)
        n += (int)s.routes.size();
    return n;
}
