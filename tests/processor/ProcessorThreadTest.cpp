#include "ProcessorTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

using namespace ProcessorTestSupport;

// Host automation and rendering on an audio thread while the editor edits on
// the message thread, as in a session where the user tweaks a playing patch.
// Bounded by iteration counts; scripts/test-tsan runs it under ThreadSanitizer,
// which is what finds a race here; the checks at the end catch hand-overs that
// lose an edit.
namespace
{
// Parameters the host automates (audio thread), among them one that switches
// the oversampling and so re-selects the rate on the audio thread.
constexpr FixedParameter hostAutomated[] = {
    FixedParameter::vcf1Freq, FixedParameter::vcf1Res,    FixedParameter::lfo1Rate,
    FixedParameter::arpRate,  FixedParameter::masterTune, FixedParameter::oversampling,
};

// Parameters the editor changes (message thread); switchable knobs among them.
constexpr FixedParameter editorEdited[] = {
    FixedParameter::vco1Gain,  FixedParameter::vcaOut,   FixedParameter::noiseLevel, FixedParameter::eg1Attack,
    FixedParameter::glideTime, FixedParameter::vcf2Freq, FixedParameter::lfo2Depth,  FixedParameter::arpOn,
};
constexpr FixedParameter editorSwitched[] = {FixedParameter::vco1Gain, FixedParameter::vcaOut,
                                             FixedParameter::noiseLevel, FixedParameter::lfo2Depth};

constexpr int editorIterations = 240;
constexpr int maximumAudioBlocks = 200000; // a bound should the editor side stall
constexpr int blockSize = 128;

struct Route
{
    juce::String source, target;
};

std::vector<Route> allRoutes (const PluginProcessor& p)
{
    std::vector<Route> routes;
    for (const auto& s : p.getModRouteTable())
        for (const auto& r : s.routes)
            routes.push_back ({s.source, r.target});
    return routes;
}

juce::RangedAudioParameter* parameterOf (PluginProcessor& p, const juce::String& id)
{
    return p.getValueTreeState().getParameter (id);
}

// A state to load from the editor side (an A/B slot or a preset).
juce::MemoryBlock makeState (uint32_t seed)
{
    PluginProcessor donor;
    juce::Random random ((juce::int64)seed);
    for (const auto& id : donor.getParameterIdList())
        parameterOf (donor, id)->setValueNotifyingHost (random.nextFloat());
    const auto routes = allRoutes (donor);
    for (size_t r = 0; r < routes.size(); r += 3)
        donor.setModConnection (routes[r].source, routes[r].target, random.nextBool());
    donor.setLastModSource ("EG2");
    juce::MemoryBlock block;
    donor.getStateInformation (block);
    return block;
}
} // namespace

using ProcessorThreadTest = ProcessorTest;

TEST_F (ProcessorThreadTest, HostAutomationAndEditorEditsAtOnceKeepStateConsistent)
{
    const std::array<juce::MemoryBlock, 2> states{makeState (11), makeState (23)};

    PluginProcessor p;
    TestPlayHead head;
    head.playing = true;
    head.bpm = 120.0;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, blockSize);
    p.startPresetModifiedTimer();

    const auto routes = allRoutes (p);
    ASSERT_GT (routes.size(), 10u);

    // The host's share of the amount parameters: every route's amount at an
    // even position; the editor keeps to the odd ones.
    std::vector<juce::RangedAudioParameter*> hostParameters, editorAmounts;
    for (const auto f : hostAutomated)
        hostParameters.push_back (parameterOf (p, idOf (f)));
    for (size_t r = 0; r < routes.size(); ++r)
        (r % 2 == 0 ? hostParameters : editorAmounts)
            .push_back (parameterOf (p, ModAmountParameterId (routes[r].source, routes[r].target)));

    std::atomic<bool> stop{false};
    std::atomic<int> audioBlocks{0};
    std::atomic<bool> audioOutputFinite{true};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<double> buffer (2, blockSize);
            juce::AudioBuffer<float> floatBuffer (2, blockSize * 3); // larger than prepared: pieces
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 3);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 90);
            juce::Random random (5);

            for (int block = 0; block < maximumAudioBlocks && !stop.load(); ++block)
            {
                // The host's automation lane writes a few values per block,
                // the way a format client hands them over before processing.
                for (int k = 0; k < 3; ++k)
                {
                    auto* parameter = hostParameters[(size_t)random.nextInt ((int)hostParameters.size())];
                    parameter->setValueNotifyingHost (random.nextFloat());
                }
                head.bpm = 90.0 + (block % 40); // a tempo ramp: re-sends of the synced rates

                if (block % 2 == 0)
                    p.processBlock (buffer, midi);
                else
                    p.processBlock (floatBuffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    if (!std::isfinite (buffer.getSample (ch, blockSize - 1)) ||
                        !std::isfinite (floatBuffer.getSample (ch, blockSize - 1)))
                        audioOutputFinite.store (false);
                audioBlocks.fetch_add (1);
            }
        });

    // The editor starts once audio runs, so the two sides overlap.
    while (audioBlocks.load() == 0)
        std::this_thread::yield();

    juce::Random random (7);
    auto& undo = p.getUndoManager();
    for (int i = 0; i < editorIterations; ++i)
    {
        undo.beginNewTransaction(); // the editor's gesture boundary

        // A knob through the parameter tree, as an attachment does.
        auto* knob = parameterOf (p, idOf (editorEdited[(size_t)random.nextInt ((int)std::size (editorEdited))]));
        knob->beginChangeGesture();
        knob->setValueNotifyingHost (random.nextFloat());
        knob->endChangeGesture();

        // A route's amount and its connection in the matrix panel.
        const auto& route = routes[(size_t)random.nextInt ((int)routes.size())];
        auto* amount = editorAmounts[(size_t)random.nextInt ((int)editorAmounts.size())];
        amount->setValueNotifyingHost (random.nextFloat());
        p.setModConnection (route.source, route.target, random.nextBool());
        p.setLastModSource (route.source);
        p.routesDirty.store (true, std::memory_order_release);

        // A knob switched off or on.
        p.setParameterActive (editorSwitched[(size_t)random.nextInt ((int)std::size (editorSwitched))],
                              random.nextBool());

        switch (i % 8)
        {
            case 1:
                undo.undo(); // parameter values and connections come back through the tree
                p.routesDirty.store (true, std::memory_order_release);
                break;
            case 2:
                undo.redo();
                p.routesDirty.store (true, std::memory_order_release);
                break;
            case 3:
            {
                const auto& state = states[(size_t)(i / 8) % 2]; // the A/B switch, a preset load
                p.setStateInformation (state.getData(), (int)state.getSize());
                break;
            }
            case 5:
            {
                juce::MemoryBlock saved; // the host saves the project mid-play
                p.getStateInformation (saved);
                p.setExtraProperty (i, Consts::widthKey, Consts::extraTreeType);
                break;
            }
            case 6:
                // The editor's oversampling menu; timer 9 asks the audio thread to re-select.
                GlobalSettings::globalOsFactor().store ((i / 8) % 2 == 0 ? 4.0f : 2.0f);
                break;
            default:
                break;
        }

        // Timers (the tree's flush, processor timers 0 and 9) and async updates.
        if (i % 4 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // The editor's last word: every knob on again, the panel's final state.
    for (const auto f : editorSwitched)
        p.setParameterActive (f, true);
    p.routesDirty.store (true, std::memory_order_release);

    stop.store (true);
    audio.join();
    p.setPlayHead (nullptr);

    const int blocks = audioBlocks.load();
    EXPECT_GT (blocks, editorIterations / 8) << "the audio thread hardly ran";
    EXPECT_LT (blocks, maximumAudioBlocks);
    EXPECT_TRUE (audioOutputFinite.load());

    // One more block takes whatever the editor left pending.
    juce::AudioBuffer<double> buffer (2, blockSize);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int g = 0; g < numDispatchGroups; ++g)
        EXPECT_FALSE (p.isGroupPending (static_cast<DispatchGroup> (g))) << g;
    for (int a = 0; a < PluginProcessor::numAmountParameters; ++a)
        ASSERT_FALSE (p.isAmountPending (a)) << a;

    // Route flags equal the tree, and the audio thread's last rebuild used them.
    for (const auto& r : routes)
    {
        const int i = Consts::modSourceNames.indexOf (r.source);
        const int j = Consts::modTargetNames.indexOf (r.target);
        ASSERT_EQ (p.getRouteConnectionFlag (i, j), p.isModConnected (r.source, r.target))
            << r.source << " > " << r.target;
    }
    int count = 0;
    const auto* commands = p.getLastRouteRebuild (count);
    EXPECT_EQ (count, (int)routes.size());
    for (int c = 0; c < count; ++c)
        ASSERT_EQ (commands[c].connect,
                   p.getRouteConnectionFlag (sourceIndexOf (commands[c].source), targetIndexOf (commands[c].target)))
            << c;

    // Only the message thread wrote these, so the mirror holds the tree's value.
    for (const auto f : editorEdited)
        EXPECT_EQ (p.getMirror().get (f), valueOf (p, idOf (f))) << idOf (f);
    // The host's parameters met loads from the editor side: sane, whichever won.
    for (const auto f : hostAutomated)
    {
        const auto range = parameterOf (p, idOf (f))->getNormalisableRange();
        const float v = p.getMirror().get (f);
        EXPECT_TRUE (std::isfinite (v) && v >= range.start && v <= range.end) << idOf (f) << " = " << v;
    }
}

//==============================================================================
// The processor re-sends some parameters by itself: the tempo-synced groups on
// every tempo change, a knob when it is switched on or off, everything when the
// host prepares. Host automation of the same parameter may arrive at any
// moment of such a re-send and must never be undone by it.
namespace
{
// A host whose automation of one parameter lands at the worst moment: inside
// a callback the host did not cause, after its caller read the value it
// passes and before the processor stores it. A change no such callback meets
// lands when the test asks.
class InterleavingProcessor : public PluginProcessor
{
public:
    void armHostChange (FixedParameter p, float normalisedValue)
    {
        armed = p;
        armedValue = normalisedValue;
    }

    void landArmedChange()
    {
        if (armed == FixedParameter::none)
            return;
        const auto p = std::exchange (armed, FixedParameter::none);
        hostWriting = true;
        getValueTreeState().getParameter (idOf (p))->setValueNotifyingHost (armedValue);
        hostWriting = false;
    }

    void parameterChanged (const juce::String& parameterId, float newValue) override
    {
        if (!hostWriting && armed != FixedParameter::none && parameterId == idOf (armed))
            landArmedChange();
        PluginProcessor::parameterChanged (parameterId, newValue);
    }

private:
    FixedParameter armed = FixedParameter::none;
    float armedValue = 0.0f;
    bool hostWriting = false;
};

void runBlock (PluginProcessor& p, int samples)
{
    juce::AudioBuffer<double> buffer (2, samples);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// The value the engine is to get: the knob's off value while it is off.
float expectedEngineValue (PluginProcessor& p, FixedParameter f)
{
    const int k = switchableKnobIndex (f);
    return p.isParameterActive (f) || k < 0 ? valueOf (p, idOf (f)) : switchableKnobs[(size_t)k].offValue;
}

// "VCA OUT" alone keeps unity in its mirror while off.
float expectedMirrorValue (PluginProcessor& p, FixedParameter f)
{
    return f == FixedParameter::vcaOut && !p.isParameterActive (f) ? 0.0f : valueOf (p, idOf (f));
}
} // namespace

TEST_F (ProcessorThreadTest, HostAutomationInsideAReSendIsKept)
{
    enum class ReSend
    {
        tempoChange,
        knobOff,
        knobOn,
        hostPreparation
    };
    struct Case
    {
        ReSend reSend;
        FixedParameter parameter;
    };
    const Case cases[] = {
        {ReSend::tempoChange, FixedParameter::arpBpm},       {ReSend::tempoChange, FixedParameter::lfo1Bpm},
        {ReSend::tempoChange, FixedParameter::lfo2Bpm},      {ReSend::knobOff, FixedParameter::vco1Gain},
        {ReSend::knobOff, FixedParameter::lfo2Depth},        {ReSend::knobOn, FixedParameter::noiseLevel},
        {ReSend::knobOn, FixedParameter::vcf1Eg2Amt},        {ReSend::hostPreparation, FixedParameter::arpBpm},
        {ReSend::hostPreparation, FixedParameter::vcf1Freq},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << idOf (c.parameter) << " re-send " << (int)c.reSend);
        InterleavingProcessor p;
        TestPlayHead head;
        head.playing = true;
        head.bpm = 120.0;
        p.setPlayHead (&head);
        p.prepareToPlay (48000.0, 64);
        p.startPresetModifiedTimer();
        if (c.reSend == ReSend::knobOn)
            p.setParameterActive (c.parameter, false);
        runBlock (p, 64);

        auto* parameter = parameterOf (p, idOf (c.parameter));
        const float before = parameter->getValue();
        const float hostValue = before < 0.5f ? 1.0f : 0.0f;
        p.parameterTouched.store (false);

        p.armHostChange (c.parameter, hostValue);
        switch (c.reSend)
        {
            case ReSend::tempoChange:
                head.bpm = 133.0;
                runBlock (p, 64);
                break;
            case ReSend::knobOff:
                p.setParameterActive (c.parameter, false);
                break;
            case ReSend::knobOn:
                p.setParameterActive (c.parameter, true);
                break;
            case ReSend::hostPreparation:
                p.prepareToPlay (48000.0, 64);
                break;
        }
        p.landArmedChange();
        runBlock (p, 64);

        ASSERT_EQ (parameter->getValue(), hostValue);
        EXPECT_EQ (p.getMirror().get (c.parameter), valueOf (p, idOf (c.parameter)));
        EXPECT_EQ (p.engineValue (c.parameter), expectedEngineValue (p, c.parameter));
        EXPECT_FALSE (p.isGroupPending (dispatchGroupOf (c.parameter)));
        EXPECT_TRUE (p.parameterTouched.load());

        // The host going back is a change too: the processor's idea of the
        // last value seen is the host's, not the re-sent one.
        p.parameterTouched.store (false);
        parameter->setValueNotifyingHost (before);
        EXPECT_TRUE (p.parameterTouched.load()) << "return to the earlier value not noticed";
        EXPECT_EQ (p.getMirror().get (c.parameter), valueOf (p, idOf (c.parameter)));
        p.setPlayHead (nullptr);
    }
}

TEST_F (ProcessorThreadTest, HostAutomationDuringTempoRampAndKnobSwitchingIsKept)
{
    // What the processor re-sends on its own: the tempo-synced switches (and
    // so their groups) on each tempo change, each switchable knob on a switch.
    constexpr FixedParameter automated[] = {
        FixedParameter::arpBpm,   FixedParameter::lfo1Bpm,   FixedParameter::lfo2Bpm,    FixedParameter::vco1Gain,
        FixedParameter::lfo2Rate, FixedParameter::lfo2Depth, FixedParameter::noiseLevel, FixedParameter::vcaOut,
    };
    constexpr FixedParameter switched[] = {FixedParameter::vco1Gain, FixedParameter::lfo2Depth,
                                           FixedParameter::noiseLevel, FixedParameter::vcaOut};
    constexpr size_t numAutomated = std::size (automated);
    constexpr int rounds = 200;
    constexpr int hostWritesPerRound = 48;
    constexpr int smallBlock = 16; // many blocks, so many re-sends, per host write

    PluginProcessor p;
    TestPlayHead head;
    head.playing = true;
    head.bpm = 120.0;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, smallBlock);

    std::vector<juce::RangedAudioParameter*> parameters;
    for (const auto f : automated)
        parameters.push_back (parameterOf (p, idOf (f)));

    int mismatches = 0;
    juce::String firstMismatch;
    const auto check = [&] (bool ok, int round, FixedParameter f, const char* what, float got, float wanted)
    {
        if (ok)
            return;
        if (mismatches++ == 0)
            firstMismatch << "round " << round << ": " << idOf (f) << " " << what << " " << got << ", host " << wanted;
    };

    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<bool> hostDone{false};
        std::array<float, numAutomated> hostLast{};

        // The host's automation lanes: the switches flip, the knobs ramp.
        std::thread host (
            [&]
            {
                for (int k = 0; k < hostWritesPerRound; ++k)
                {
                    const size_t i = (size_t)k % numAutomated;
                    const int step = k / (int)numAutomated + round;
                    const bool isSwitch = parameters[i]->getNumSteps() == 2;
                    parameters[i]->setValueNotifyingHost (isSwitch ? (float)(step % 2)
                                                                   : (float)((step * 7) % 16) / 15.0f);
                }
                for (size_t i = 0; i < numAutomated; ++i)
                    hostLast[i] = valueOf (p, idOf (automated[i]));
                hostDone.store (true);
            });

        // The audio thread: a tempo ramp and knobs switched while it plays.
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<double> buffer (2, smallBlock);
                juce::MidiBuffer midi;
                for (int block = 0; !hostDone.load(); ++block)
                {
                    head.bpm = 90.0 + (block + round) % 60;
                    const auto knob = switched[(size_t)block % std::size (switched)];
                    p.setParameterActive (knob, (block / (int)std::size (switched) + round) % 3 != 0);
                    p.processBlock (buffer, midi);
                }
            });

        host.join();
        audio.join();
        runBlock (p, smallBlock);

        for (size_t i = 0; i < numAutomated; ++i)
        {
            const auto f = automated[i];
            check (valueOf (p, idOf (f)) == hostLast[i], round, f, "tree", valueOf (p, idOf (f)), hostLast[i]);
            check (p.getMirror().get (f) == expectedMirrorValue (p, f), round, f, "mirror", p.getMirror().get (f),
                   hostLast[i]);
            check (p.engineValue (f) == expectedEngineValue (p, f), round, f, "engine value", p.engineValue (f),
                   hostLast[i]);
        }

        // What the engine itself holds for one of them: VCO1's gain, off or on.
        const float dB = expectedEngineValue (p, FixedParameter::vco1Gain);
        const float gain = p.getSynth().getOscillator (0, 0).getGain();
        const float wanted = (float)std::pow (10.0, (double)dB / 20.0);
        check (gain == wanted, round, FixedParameter::vco1Gain, "engine gain", gain, wanted);
    }
    EXPECT_EQ (mismatches, 0) << firstMismatch;
    p.setPlayHead (nullptr);
}
