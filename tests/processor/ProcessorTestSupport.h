#pragma once

#include "processor/Consts.h"
#include "processor/GlobalSettings.h"
#include "processor/ModRouteTable.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Shared pieces of the processor tests: the message loop, a clean presets
// root and settings, and plain-value access to parameters.
namespace ProcessorTestSupport
{
inline juce::File presetsRoot()
{
    return PresetFolder().getRoot();
}

inline void setParameter (PluginProcessor& p, const juce::String& id, float plainValue)
{
    auto* parameter = p.getValueTreeState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float valueOf (PluginProcessor& p, const juce::String& id)
{
    return p.getValueTreeState().getRawParameterValue (id)->load();
}

inline std::vector<float> allValues (PluginProcessor& p)
{
    std::vector<float> values;
    for (const auto& id : p.getParameterIdList())
        values.push_back (valueOf (p, id));
    return values;
}

inline juce::String idOf (FixedParameter p)
{
    return specOf (p).id;
}

// Every parameter away from its default, every allowed route on, extras set.
inline void makeEverythingNonDefault (PluginProcessor& p)
{
    for (const auto& id : p.getParameterIdList())
    {
        auto* parameter = p.getValueTreeState().getParameter (id);
        const float d = parameter->getDefaultValue();
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            parameter->setValueNotifyingHost (d > 0.5f ? 0.0f : 1.0f);
        else
            parameter->setValueNotifyingHost (std::abs (d - 0.37f) < 0.2f ? 0.81f : 0.37f);
    }
    for (const auto& source : p.getModRouteTable())
        for (const auto& route : source.routes)
            p.setModConnection (source.source, route.target, true);
    p.setLastModSource ("LFO2");
    p.setExtraProperty (1200.0, Consts::widthKey, Consts::extraTreeType);
    p.setExtraProperty ("Bass/Deep", Consts::presetNameKey, Consts::extraTreeType);
    p.setExtraProperty (2, Consts::vcoSwitchOptionKey, Consts::extraTreeType);
}

// A patch that sounds with every route of the matrix on: VCO1 into VCF1, the
// noise low, both LFOs running, and each route's amount at 200 (a fifth of a
// unipolar range, a tenth of a bipolar one), so that no route drives its
// target to an end of its range on its own.
inline void makeEveryRouteSound (PluginProcessor& p)
{
    using P = FixedParameter;
    setParameter (p, idOf (P::vco1ToF1), 1.0f);
    setParameter (p, idOf (P::noiseLevel), -30.0f);
    setParameter (p, idOf (P::lfo1Rate), 5.0f); // Hz
    setParameter (p, idOf (P::lfo1Depth), 0.5f);
    setParameter (p, idOf (P::lfo2Rate), 0.7f); // Hz
    setParameter (p, idOf (P::lfo2Depth), 0.5f);
    for (const auto& source : p.getModRouteTable())
        for (const auto& route : source.routes)
        {
            p.setModConnection (source.source, route.target, true);
            setParameter (p, ModAmountParameterId (source.source, route.target), 200.0f);
        }
}

// A play head that reports what the test sets; no position when absent.
struct TestPlayHead : juce::AudioPlayHead
{
    bool hasPosition = true;
    bool playing = false;
    juce::Optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        return info;
    }
};

// Each test starts with the message loop running, no presets, no settings
// file and the process-wide settings at their defaults.
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presetsRoot().deleteRecursively();
        GlobalSettings::globalSettingsFile().deleteFile();
        GlobalSettings::globalOsFactor().store (2.0f);
        GlobalSettings::globalForceOsMode().store (0);
    }

    void TearDown() override
    {
        GlobalSettings::globalOsFactor().store (2.0f);
        GlobalSettings::globalForceOsMode().store (0);
    }

    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace ProcessorTestSupport
