/*
 * Turns the fixed parameter table and the route table into JUCE parameters. createParameterLayout
 * walks both tables in order and hands each entry to an add function, which records the ID in the
 * shared list as it adds the parameter. List position and layout position therefore stay equal,
 * and ParameterIndex relies on that to find a value by number. Fixed parameters take their
 * defaults from the value mirror, while amounts start at 0.
 */
#include "processor/ParameterLayout.h"

namespace ParameterLayout
{
juce::NormalisableRange<float> amountRange (int32_t kind)
{
    const auto start = kind == ModRouteTarget::unipolar ? 0.0f : -amountRangeEnd;
    // The final true makes the skew symmetric. On a bipolar knob, three quarters of the travel
    // lies 0.5 from the middle, which skew 0.5 squares to 0.25, so the value is 250.
    return {start, amountRangeEnd, 1.0f, amountSkew, true};
}

namespace
{
    void addFloat (Layout& layout, juce::StringArray& parameterIdList, const juce::String& id, const juce::String& name,
                   juce::NormalisableRange<float> range, float defaultValue, ParameterTexts::TextFunction text,
                   ParameterTexts::ParseFunction parse)
    {
        parameterIdList.add (id);

        // The host only ever sees the default clamped and snapped; handing
        // the parameter that value also keeps its plain value in range
        // before the first set (AudioParameterFloat stores it unclamped).
        const auto snappedDefault = range.snapToLegalValue (defaultValue);

        auto attributes = juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction (std::move (text))
                              .withValueFromStringFunction (std::move (parse));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{id, parameterVersion}, name, range,
                                                                 snappedDefault, attributes));
    }
} // namespace

void addFloatParameter (Layout& layout, juce::StringArray& parameterIdList, const juce::String& id,
                        const juce::String& name, const std::atomic<float>& defaultMirror, float start, float end,
                        float interval, float skew, ParameterTexts::TextFunction text,
                        ParameterTexts::ParseFunction parse)
{
    // The mirror is read once here, so later changes to it leave the default as it is.
    addFloat (layout, parameterIdList, id, name, {start, end, interval, skew, false}, defaultMirror.load(),
              std::move (text), std::move (parse));
}

void addBoolParameter (Layout& layout, juce::StringArray& parameterIdList, const juce::String& id,
                       const juce::String& name, const std::atomic<float>& defaultMirror,
                       ParameterTexts::TextFunction text, ParameterTexts::ParseFunction parse)
{
    parameterIdList.add (id);

    // The wrappers adapt a bool to the float-based functions that all kinds share, and the init
    // captures move those functions in, so each wrapper owns its own.
    auto attributes = juce::AudioParameterBoolAttributes()
                          .withStringFromValueFunction ([text = std::move (text)] (bool on, int maximumLength)
                                                        { return text (on ? 1.0f : 0.0f, maximumLength); })
                          .withValueFromStringFunction ([parse = std::move (parse)] (const juce::String& t)
                                                        { return parse (t) != 0.0f; }); // NaN, were it possible, is on
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{id, parameterVersion}, name,
                                                            defaultMirror.load() != 0.0f, attributes));
}

void addAmountParameter (Layout& layout, juce::StringArray& parameterIdList, const juce::String& source,
                         const ModRouteTarget& route)
{
    // A default of 0 is legal in both ranges: it is the middle of a bipolar one and the bottom of
    // a unipolar one.
    addFloat (layout, parameterIdList, ModAmountParameterId (source, route.target),
              source + "->" + route.target + " Amt", amountRange (route.kind), 0.0f, ParameterTexts::wholeNumberText,
              ParameterTexts::parseNumberText);
}

Layout createParameterLayout (const ParameterValueMirror& mirror, const ModRouteTable& routes,
                              juce::StringArray& parameterIdList)
{
    Layout layout;

    for (int i = 0; i < numFixedParameters; ++i)
    {
        const auto p = static_cast<FixedParameter> (i);
        const auto& spec = specOf (p);
        // The pointer goes to the mirror's atomic, not to a copy of its value, so a rate text
        // follows its switch after the layout is built. Null counts as switched off.
        const auto* tempoSwitch = spec.tempoSwitch == FixedParameter::none ? nullptr : &mirror[spec.tempoSwitch];
        auto text = ParameterTexts::makeTextFunction (spec.text, tempoSwitch);
        auto parse = ParameterTexts::makeParseFunction (spec.parse, tempoSwitch);

        if (spec.isSwitch)
            addBoolParameter (layout, parameterIdList, spec.id, spec.name, mirror[p], std::move (text),
                              std::move (parse));
        else
            addFloatParameter (layout, parameterIdList, spec.id, spec.name, mirror[p], spec.start, spec.end,
                               spec.interval, spec.skew, std::move (text), std::move (parse));
    }

    // This nesting defines the amount index. If the first source has 3 routes, the first route of
    // the second source is amount 3.
    for (const auto& source : routes)
        for (const auto& route : source.routes)
            addAmountParameter (layout, parameterIdList, source.source, route);

    return layout;
}
} // namespace ParameterLayout
