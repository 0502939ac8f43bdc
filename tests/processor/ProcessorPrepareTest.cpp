/*
 * Checks what PluginProcessor tells its host and how it takes up changes, without judging the
 * sound itself. A typical test stores the process-wide GlobalSettings or sets parameters, calls
 * prepareToPlay, runs a block and then reads back the factor, latency, mirror or pending flags.
 * Parameter changes reach the mirror at once but leave a group or amount pending until
 * processBlock collects it, so the order of change, check, block, check matters. Oversampling
 * changes go through needsReprepare instead, and their latency report depends on which thread ran
 * the block. Wrapper types and preset files outlive a single processor, so the tests that touch
 * them put them back between instances.
 */
#include "ProcessorTestSupport.h"

#include <thread>

using namespace ProcessorTestSupport;

namespace
{
// The framework's own latency figure for our oversampler settings.
int frameworkLatency (int factor, int channels, int blockSize)
{
    // The second argument is an exponent, not the factor: 1 stage gives 2x and 2 stages give 4x.
    // Anything but 2 is taken as 4x here, so callers handle factor 1 themselves, where the latency
    // is 0. The last flag asks for whole-sample latency, which leaves lround only the conversion
    // to int.
    juce::dsp::Oversampling<double> reference ((size_t)channels, factor == 2 ? 1u : 2u,
                                               juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR, false,
                                               true);
    reference.initProcessing ((size_t)blockSize);
    return (int)std::lround (reference.getLatencyInSamples());
}

// Counts only notifications that carry all three flags together. One that announces nothing but a
// latency change adds 0, so the count separates the processor's full refresh from the smaller
// notices the framework may send.
struct ChangeRecorder : juce::AudioProcessorListener
{
    int refreshes = 0; // the full refresh: latency, parameter info, program
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        refreshes += details.latencyChanged && details.parameterInfoChanged && details.programChanged ? 1 : 0;
    }
};

// Plays one stereo block without MIDI and throws the audio away. Tests call it for its side
// effects: pending groups and amounts are collected, a requested re-preparation happens and the
// tempo is read.
void runBlock (PluginProcessor& p, int samples = 256)
{
    juce::AudioBuffer<double> buffer (2, samples);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace

using ProcessorPrepareTest = ProcessorTest;

TEST_F (ProcessorPrepareTest, FixedAnswers)
{
    PluginProcessor p;
    EXPECT_EQ (p.getName(), "Tavro");
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (p.isUsingDoublePrecision());
    // Compares pointers: the host must be handed the very parameter object held by the tree, not
    // another one with the same value.
    EXPECT_EQ (p.getBypassParameter(), p.getValueTreeState().getParameter ("ol_tvr_bypass_b"));
    EXPECT_EQ (p.getParameters().size(), PluginProcessor::numParameters);
    EXPECT_EQ (p.getValueTreeState().state.getType().toString(), "TAVRO");

    // The editor comes from the layer above, through the factory the plug-in's
    // entry point installs; without one there is none.
    EXPECT_FALSE (p.hasEditor());
    EXPECT_EQ (p.createEditor(), nullptr);
    PluginProcessor* madeFor = nullptr;
    p.editorFactory = [&madeFor] (PluginProcessor& owner) -> juce::AudioProcessorEditor*
    {
        madeFor = &owner;
        struct PlainEditor : juce::AudioProcessorEditor
        {
            explicit PlainEditor (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor) {}
        };
        return new PlainEditor (owner);
    };
    ASSERT_TRUE (p.hasEditor());
    // createEditor hands over a raw pointer that the caller owns. The editor refers to its
    // processor, so it is declared after p and is destroyed before it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (madeFor, &p);
    EXPECT_EQ (editor->getAudioProcessor(), &p);
}

TEST_F (ProcessorPrepareTest, BusLayouts)
{
    PluginProcessor p;
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);

    juce::AudioProcessor::BusesLayout layout;
    // Only the output set varies and the input buses stay empty, as suits an instrument without
    // inputs. Mono and stereo pass; four channels are refused just as six are, so the rule is not
    // simply an even channel count.
    for (const auto& [set, ok] :
         std::vector<std::pair<juce::AudioChannelSet, bool>>{{juce::AudioChannelSet::stereo(), true},
                                                             {juce::AudioChannelSet::mono(), true},
                                                             {juce::AudioChannelSet::create5point1(), false},
                                                             {juce::AudioChannelSet::quadraphonic(), false}})
    {
        layout.outputBuses = {set};
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), ok) << set.getDescription();
    }

    // Mono renders into one channel.
    layout.outputBuses = {juce::AudioChannelSet::mono()};
    ASSERT_TRUE (p.setBusesLayout (layout));
    setParameter (p, idOf (FixedParameter::oversampling), 1.0f);
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<double> buffer (1, 128);
    // A stray sample left in the host's buffer must not come through. No note is played, so the
    // peak over the whole block has to be exactly zero, which holds only if the old content is
    // overwritten or cleared.
    buffer.setSample (0, 5, 1.0);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 128), 0.0);
    // Mono goes through the oversampled path too; the factor does not fall back to 1 with a single
    // channel.
    EXPECT_EQ (p.getProcessingFactor(), 2);
}

TEST_F (ProcessorPrepareTest, OversamplingChoice)
{
    struct Case
    {
        int forceMode;
        bool parameterOn;
        float osFactor;
        int expected;
    };
    // Mode 0 follows the parameter, 1 forces oversampling on and 2 forces it off; an unknown mode
    // such as 5 acts like 0. The stored factor counts only when oversampling is on, and anything
    // other than 4 gives 2: {0, true, 3.0f} and {0, true, 8.0f} both expect 2, while {2, true,
    // 4.0f} expects 1.
    const Case cases[] = {
        {0, false, 2.0f, 1}, {0, true, 2.0f, 2},  {0, true, 4.0f, 4}, {0, true, 3.0f, 2}, {0, true, 8.0f, 2},
        {1, false, 4.0f, 4}, {1, false, 2.0f, 2}, {2, true, 4.0f, 1}, {5, true, 4.0f, 4}, {5, false, 4.0f, 1},
    };
    PluginProcessor p;
    // One processor goes through all the cases, so the latency must also fall again: the
    // forced-off case follows one at 2x and has to report 0, not the earlier figure.
    for (const auto& c : cases)
    {
        GlobalSettings::globalForceOsMode().store (c.forceMode);
        GlobalSettings::globalOsFactor().store (c.osFactor);
        setParameter (p, idOf (FixedParameter::oversampling), c.parameterOn ? 1.0f : 0.0f);
        // The factor is chosen during preparation, so both globals and the parameter have to be
        // set before this call.
        p.prepareToPlay (44100.0, 512);
        SCOPED_TRACE (testing::Message() << "force " << c.forceMode << " on " << c.parameterOn << " factor "
                                         << c.osFactor);
        EXPECT_EQ (p.getProcessingFactor(), c.expected);
        EXPECT_EQ (p.isOversamplingActive(), c.expected > 1);
        const int latency = c.expected == 1 ? 0 : frameworkLatency (c.expected, 2, 512);
        EXPECT_EQ (p.getReportedLatency(), latency);
        EXPECT_EQ (p.getLatencySamples(), latency);
    }
    // Guards the comparisons above: if the reference latency were 0, or the same for 2x and 4x, a
    // processor that reported the wrong factor's latency could still pass.
    EXPECT_GT (frameworkLatency (2, 2, 512), 0);
    EXPECT_NE (frameworkLatency (2, 2, 512), frameworkLatency (4, 2, 512));
}

TEST_F (ProcessorPrepareTest, FactorChangeBetweenBlocksReportsLatencyFromEitherThread)
{
    PluginProcessor p;
    ChangeRecorder recorder;
    p.addListener (&recorder);
    setParameter (p, idOf (FixedParameter::oversampling), 1.0f);
    p.prepareToPlay (44100.0, 256);
    ASSERT_EQ (p.getProcessingFactor(), 2);
    // Setting the parameter and preparing may already have notified the listener, so later counts
    // are taken relative to this point.
    const int before = recorder.refreshes;

    // Settings timer notices the menu's change; the next block switches.
    GlobalSettings::globalForceOsMode().store (2);
    // Storing the global does not by itself tell the processor anything. The callback is invoked
    // directly, in place of a running timer, and raises needsReprepare for the next block to act
    // on.
    p.timerCallback (PluginProcessor::settingsTimerId);
    EXPECT_TRUE (p.needsReprepare.load());
    runBlock (p); // on the message thread: reported at once
    EXPECT_EQ (p.getProcessingFactor(), 1);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (recorder.refreshes, before + 1);

    // From an audio thread the report waits for the settings timer.
    GlobalSettings::globalForceOsMode().store (0);
    GlobalSettings::globalOsFactor().store (4.0f);
    p.timerCallback (PluginProcessor::settingsTimerId);
    std::thread audio ([&p] { runBlock (p); });
    // Joining before the checks means the block is complete and nothing else touches the processor
    // while its state is read.
    audio.join();
    EXPECT_EQ (p.getProcessingFactor(), 4);
    // The processor already runs at 4x, yet the host still sees the 0 left from factor 1. Only the
    // next settings tick passes the new latency on, adding one refresh and making two since the
    // baseline.
    EXPECT_EQ (p.getLatencySamples(), 0) << "not yet told";
    p.timerCallback (PluginProcessor::settingsTimerId);
    EXPECT_EQ (p.getLatencySamples(), frameworkLatency (4, 2, 256));
    EXPECT_EQ (recorder.refreshes, before + 2);
    // The processor keeps only a pointer to the recorder, which is declared later and so destroyed
    // first; it has to be detached before that.
    p.removeListener (&recorder);
}

TEST_F (ProcessorPrepareTest, BadHostValuesAreRefusedOrSplit)
{
    PluginProcessor p;
    // A zero rate and a zero block size are replaced by 44100 Hz and 512 samples. The rates 1.0
    // and NaN are refused as well, and the 96000 that follows shows that a usable rate is still
    // accepted.
    p.prepareToPlay (0.0, 0);
    EXPECT_EQ (p.getHostSampleRate(), 44100.0);
    EXPECT_EQ (p.getHostBlockSize(), 512);
    p.prepareToPlay (1.0, 64);
    EXPECT_EQ (p.getHostSampleRate(), 44100.0);
    p.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 64);
    EXPECT_EQ (p.getHostSampleRate(), 44100.0);
    p.prepareToPlay (96000.0, 64);
    EXPECT_EQ (p.getHostSampleRate(), 96000.0);

    // Blocks far larger than prepared, both precisions, at 4x.
    GlobalSettings::globalOsFactor().store (4.0f);
    GlobalSettings::globalForceOsMode().store (1);
    p.prepareToPlay (48000.0, 64);
    ASSERT_EQ (p.getProcessingFactor(), 4);
    juce::MidiBuffer midi;
    // Sample 3000 lies far beyond the 64 samples prepared for, so the event must keep its place in
    // the host's block when that block is handled in pieces.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 3000);
    juce::AudioBuffer<double> big (2, 5000);
    big.clear();
    p.processBlock (big, midi);
    // 4999 is 78 x 64 + 7, so the length is not a whole number of prepared blocks and a short
    // remainder has to be rendered too.
    juce::AudioBuffer<float> bigFloat (3, 4999); // one channel more than the bus
    bigFloat.clear();
    p.processBlock (bigFloat, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE (std::isfinite (big.getSample (ch, i)));
    // The note sounds in the bus's channels; the channel beyond them stays clear.
    EXPECT_GT (bigFloat.getMagnitude (0, 0, 4999), 0.0f);
    EXPECT_EQ (bigFloat.getMagnitude (2, 0, 4999), 0.0f);
}

TEST_F (ProcessorPrepareTest, TempoIsClampedAndDefaultsTo120)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 128);
    TestPlayHead head;
    p.setPlayHead (&head);
    struct Case
    {
        bool position;
        juce::Optional<double> bpm;
        double expected;
    };
    // Finite tempos are held to 20..300, so 10 becomes 20 and 400 becomes 300. A missing tempo, a
    // missing position and infinity all give 120; infinity is not clamped to 300, and the 90 is
    // ignored because its position is absent. The missing tempo comes right after 133, which shows
    // that 120 is a default and not the last tempo kept.
    const Case cases[] = {{true, 10.0, 20.0},   {true, 400.0, 300.0},
                          {true, 133.0, 133.0}, {true, {}, 120.0},
                          {false, 90.0, 120.0}, {true, std::numeric_limits<double>::infinity(), 120.0}};
    for (const auto& c : cases)
    {
        head.hasPosition = c.position;
        head.bpm = c.bpm;
        runBlock (p, 128);
        EXPECT_DOUBLE_EQ (p.getHostBpm(), c.expected);
    }
    // The processor holds a bare pointer to the play head, and head is destroyed before p, so the
    // pointer is cleared first.
    p.setPlayHead (nullptr);
}

TEST_F (ProcessorPrepareTest, InAaxTheConstructorLoadsNoDefaultPreset)
{
    // The type is static framework state read when a processor is constructed. It stays set until
    // changed, hence the reset to undefined after this scope.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    {
        PluginProcessor p;
        EXPECT_FALSE (PresetFolder().getDefaultPresetFile().exists());
        // "INVALID" is the preset name as long as no preset has been loaded; loading the default
        // both writes its file and sets the name.
        EXPECT_EQ (p.getExtraProperty (Consts::presetNameKey, Consts::extraTreeType).toString(), "INVALID");
        p.getPresetFolder().loadDefaultPreset (p); // what the AAX editor does
        EXPECT_TRUE (PresetFolder().getDefaultPresetFile().existsAsFile());
        EXPECT_EQ (p.getExtraProperty (Consts::presetNameKey, Consts::extraTreeType).toString(), "Default");
    }
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    // The explicit load above created the default preset file. It has to go, or the next check
    // that construction writes none would fail for the wrong reason.
    presetsRoot().deleteRecursively();
    // The second way to recognise AAX: the instance's own type is undefined here and only the
    // client's global says AAX, which must be enough to hold the preset back.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
    {
        PluginProcessor clientSaysAax;
        EXPECT_FALSE (PresetFolder().getDefaultPresetFile().exists());
    }
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    // Both type settings are undefined again at this point, whatever the variable's name says. It
    // is the counterpart to the AAX cases: here construction alone creates the default preset
    // file.
    PluginProcessor vst3;
    EXPECT_TRUE (PresetFolder().getDefaultPresetFile().existsAsFile());
}

//==============================================================================
TEST_F (ProcessorPrepareTest, EachParameterMarksItsGroupUntilTheNextBlock)
{
    struct Case
    {
        FixedParameter parameter;
        float value;
        DispatchGroup group;
    };
    const Case cases[] = {
        {FixedParameter::eg2Decay, 500.0f, DispatchGroup::eg2},
        {FixedParameter::vco1FmAmt, 0.5f, DispatchGroup::vco1Fm},
        {FixedParameter::vco3Range, 2.0f, DispatchGroup::vco3Shape},
        {FixedParameter::vcf1ToF2Mode, 1.0f, DispatchGroup::vcf1},
        {FixedParameter::noisePan, 0.5f, DispatchGroup::noise},
        {FixedParameter::arpKeyHold, 1.0f, DispatchGroup::arp},
        {FixedParameter::arpStep3, 2.0f, DispatchGroup::arpSteps},
        {FixedParameter::lfo2Mono, 1.0f, DispatchGroup::lfo2},
        {FixedParameter::glideCurve, 1.0f, DispatchGroup::glide},
        {FixedParameter::unison, 1.0f, DispatchGroup::playingMode},
        {FixedParameter::playingMode, 1.0f, DispatchGroup::vco2Trig}, // key sync reads the mode
        {FixedParameter::masterTune, 20.0f, DispatchGroup::masterTune},
        {FixedParameter::plate, 25.0f, DispatchGroup::plate},
    };
    PluginProcessor p;
    p.prepareToPlay (44100.0, 64);
    // Collects whatever construction and preparation left pending, so that a flag seen in the loop
    // comes from the parameter just set.
    runBlock (p, 64);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (idOf (c.parameter));
        ASSERT_FALSE (p.isGroupPending (c.group));
        setParameter (p, idOf (c.parameter), c.value);
        EXPECT_TRUE (p.isGroupPending (c.group));
        // The mirror already holds the new value before a block has run; only the hand-over to the
        // engine waits.
        EXPECT_FLOAT_EQ (p.getMirror().get (c.parameter), valueOf (p, idOf (c.parameter)));
        runBlock (p, 64);
        EXPECT_FALSE (p.isGroupPending (c.group));
    }
}

TEST_F (ProcessorPrepareTest, MirrorOnlyParametersAndUnknownIds)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 64);
    runBlock (p, 64);

    setParameter (p, idOf (FixedParameter::vcaOut), 6.0f);
    EXPECT_FLOAT_EQ (p.getMirror().get (FixedParameter::vcaOut), 6.0f);
    // VCA OUT is served by the mirror alone, so its group is never marked and there is nothing for
    // a block to collect.
    EXPECT_FALSE (p.isGroupPending (DispatchGroup::vcaOut));

    // Lowered by hand first, so that the flag seen below can only come from the oversampling
    // change.
    p.needsReprepare.store (false);
    setParameter (p, idOf (FixedParameter::oversampling), 1.0f);
    EXPECT_TRUE (p.needsReprepare.load());

    const float infoBefore = p.getMirror().get (FixedParameter::infoDump);
    // Calls the listener directly, past the parameter tree, to show that the callback itself
    // ignores InfoDump and leaves its mirror value alone.
    p.parameterChanged (idOf (FixedParameter::infoDump), 1.0f);
    EXPECT_EQ (p.getMirror().get (FixedParameter::infoDump), infoBefore);
    p.parameterChanged ("no_such_parameter", 1.0f); // nothing, no crash

    // Modulation amounts are not fixed parameters: they are found by ID, have an index and a
    // pending flag of their own, and are collected by the next block like the groups.
    const int amount = p.amountIndexOf ("tvr_amt_LFO1__VCO1_Tune");
    ASSERT_GE (amount, 0);
    setParameter (p, "tvr_amt_LFO1__VCO1_Tune", -500.0f);
    EXPECT_TRUE (p.isAmountPending (amount));
    runBlock (p, 64);
    EXPECT_FALSE (p.isAmountPending (amount));
}

// By ID, exactly the fifteen switchable knobs switch; any other ID reads as
// switched on and is left alone: no flag, no value change, nothing marked.
TEST_F (ProcessorPrepareTest, SwitchingByIdTouchesOnlyTheSwitchableKnobs)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 256);
    runBlock (p);

    int switched = 0;
    for (int i = 0; i < numFixedParameters; ++i)
    {
        const auto f = static_cast<FixedParameter> (i);
        const auto id = idOf (f);
        const bool switchable = switchableKnobIndex (f) >= 0;
        const float before = p.engineValue (f);
        ASSERT_TRUE (p.isParameterActive (id)) << id;

        p.setParameterActive (id, false);
        EXPECT_EQ (p.isParameterActive (id), !switchable) << id;
        EXPECT_EQ (p.isParameterActive (f), !switchable) << id;
        const auto group = dispatchGroupOf (f);
        if (group != DispatchGroup::none) // InfoDump reaches nothing
        {
            // A switch marks the group only if the knob is switchable and the engine is fed by
            // dispatch. VCA OUT is switchable but mirror-only, so it expects false here.
            EXPECT_EQ (p.isGroupPending (group), switchable && !isMirrorOnlyGroup (group)) << id;
        }
        if (!switchable)
        {
            EXPECT_EQ (p.engineValue (f), before) << id;
        }
        // Counted while the knob is still off; after the next call everything reads as on again
        // and the sum would stay 0.
        switched += p.isParameterActive (id) ? 0 : 1;

        p.setParameterActive (id, true);
        // Clears the group marked by switching off and on. Parameters can share a group, so a flag
        // left over would spoil the check for a later one.
        runBlock (p);
        EXPECT_TRUE (p.isParameterActive (id)) << id;
        EXPECT_EQ (p.engineValue (f), before) << id;
    }
    EXPECT_EQ (switched, 15);

    for (const auto* other : {"", "not_a_parameter", "tvr_amt_LFO1__VCO1_Tune"})
    {
        p.setParameterActive (other, false);
        EXPECT_TRUE (p.isParameterActive (other)) << other;
    }
    for (int k = 0; k < (int)switchableKnobs.size(); ++k)
        EXPECT_TRUE (p.isParameterActive (switchableKnobs[(size_t)k].parameter));
}

TEST_F (ProcessorPrepareTest, SwitchedOffKnobsGiveTheirOffValue)
{
    PluginProcessor p;
    // The three values differ from the off values expected below (-40, 0 and 0.707), so a switch
    // without effect cannot pass unnoticed.
    setParameter (p, idOf (FixedParameter::vco2Gain), -10.0f);
    setParameter (p, idOf (FixedParameter::vcaOut), 6.0f);
    setParameter (p, idOf (FixedParameter::noiseHpfRes), 2.0f);

    // A knob that cannot be switched has no flag to point to, so callers must check for null
    // before they store through the pointer.
    EXPECT_EQ (p.parameterActive (FixedParameter::vcf1Freq), nullptr);
    ASSERT_NE (p.parameterActive (FixedParameter::noiseLevel), nullptr);

    p.setParameterActive (FixedParameter::vco2Gain, false);
    p.setParameterActive (FixedParameter::vcaOut, false);
    p.setParameterActive (FixedParameter::noiseHpfRes, false);
    EXPECT_FALSE (p.isParameterActive (FixedParameter::vco2Gain));
    EXPECT_FLOAT_EQ (p.engineValue (FixedParameter::vco2Gain), -40.0f);
    EXPECT_FLOAT_EQ (p.getMirror().get (FixedParameter::vco2Gain), -10.0f) << "mirror keeps the knob";
    // Unlike VCO2 Gain, whose mirror keeps -10 while engineValue gives -40, VCA OUT has its off
    // value written into the mirror itself. The knob's 6 dB then remains only in the parameter.
    EXPECT_FLOAT_EQ (p.getMirror().get (FixedParameter::vcaOut), 0.0f);
    EXPECT_FLOAT_EQ (p.engineValue (FixedParameter::noiseHpfRes), 0.707f);

    // The editor's literal re-send (knob id and mirror value) brings VCA OUT
    // back to the parameter's value, not to the 0 dB held while off.
    p.parameterActive (FixedParameter::vcaOut)->store (true);
    p.parameterChanged (idOf (FixedParameter::vcaOut), p.getMirror().get (FixedParameter::vcaOut));
    EXPECT_FLOAT_EQ (p.getMirror().get (FixedParameter::vcaOut), 6.0f);

    p.setParameterActive (FixedParameter::vco2Gain, true);
    EXPECT_FLOAT_EQ (p.engineValue (FixedParameter::vco2Gain), -10.0f);
}

// The names the editor shows come from the framework, for the format the
// instance was made for.
TEST_F (ProcessorPrepareTest, WrapperAndSystemNamesComeFromTheFramework)
{
    const struct
    {
        juce::AudioProcessor::WrapperType type;
        const char* name;
    } cases[] = {
        {juce::AudioProcessor::wrapperType_VST3, "VST3"},
        {juce::AudioProcessor::wrapperType_AAX, "AAX"},
        {juce::AudioProcessor::wrapperType_Standalone, "Standalone"},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        PluginProcessor p;
        // Reset as soon as the instance exists. The names are checked afterwards, which also shows
        // that they belong to the instance and do not follow the static type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        EXPECT_EQ (p.wrapperTypeName, c.name);
        EXPECT_EQ (p.operatingSystemName, juce::SystemStats::getOperatingSystemName());
        EXPECT_TRUE (p.operatingSystemName.isNotEmpty());
    }
}
