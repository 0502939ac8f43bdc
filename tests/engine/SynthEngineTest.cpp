/*
 * Drives SynthEngine one 44-sample chunk at a time and checks the sound of its built-in patch, its
 * routes, the shared lookup tables, the size of the noise buffers and that rendering allocates
 * nothing. EngineRig prepares an engine in poly mode, and its renderChunk makes the calls for one
 * chunk in order. The routing tests change routes through the engine or its Impl, then read the
 * result from the Impl: the route count of a voice and the connections on a module's input bus.
 * Audio is read through output ports acquired per voice.
 */
#include "engine/SynthEngine.h"

#include "engine/SynthEngineImpl.h"
#include "engine/routing/EngineSourceId.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr int numVoices = 16;
constexpr int chunk = 44;
// Added to the source port to form the key of a matrix route. It is 1183, so a matrix route from
// port 70 has key 1253 and cannot be mistaken for the built-in route with key 70.
constexpr int matrixSlot = 7 * 169; // the key offset Synth gives its matrix routes

// An input port and the key of the route that ends there. For the built-in routes the key is the
// plain source port, with no offset.
struct Route
{
    int input, key;
};

// An engine prepared as Synth prepares it (units outside the engine) unless
// told otherwise, in poly mode, driven chunk by chunk in the fixed order.
class EngineRig
{
public:
    // Passing 0 for a unit keeps it inside the engine, which brings its built-in routes back.
    explicit EngineRig (int externalFilters = 1, int externalOscillators = 1, double rate = 44100.0)
    {
        engine.prepare (rate, externalFilters, externalOscillators);
        engine.setPlayingMode (3, 1); // poly
    }

    SynthEngine::Impl& impl() { return engine.getImpl(); }

    // Two passes over the voices are needed because the noise is rendered once for the whole
    // engine between them: after the modulation of all voices, and before any voice output.
    void renderChunk()
    {
        engine.tick();
        for (int v = 0; v < numVoices; ++v)
        {
            engine.processVoiceModulation (v);
            // Set before processNoise runs. Voice 0 counts as active for the noise even when no
            // note is held.
            engine.setNoiseVoiceActive (v, v == 0 || engine.isVoiceActive (v));
        }
        engine.processNoise();
        for (int v = 0; v < numVoices; ++v)
            engine.processVoiceOutput (v);
        engine.endBlock();
    }

    SynthEngine engine;
};

double rms (const float* data)
{
    double sum = 0.0;
    for (int n = 0; n < chunk; ++n)
        sum += static_cast<double> (data[n]) * data[n];
    return std::sqrt (sum / chunk);
}

TEST (SynthEngine, ANoteThroughTheBuiltInPatchSoundsWithItsEnvelope)
{
    EngineRig rig;
    auto& engine = rig.engine;
    // Sources 0 and 1 are the left and right output of a voice. The ports are acquired once and
    // kept for the whole test; their data pointer is read again after each chunk.
    std::vector<std::pair<const OutputPort*, const OutputPort*>> outputs;
    for (int v = 0; v < numVoices; ++v)
        outputs.emplace_back (engine.acquireSourceBuffer (0, v), engine.acquireSourceBuffer (1, v));
    ASSERT_NE (outputs[0].first, nullptr);
    ASSERT_NE (outputs[0].second, nullptr);

    // Left and right of the sounding voices, as Synth mixes them.
    auto level = [&]
    {
        // Summing over the sounding voices keeps the test independent of which voice the note is
        // given to.
        double left = 0.0, right = 0.0;
        for (int v = 0; v < numVoices; ++v)
            if (engine.isVoiceSounding (v))
            {
                left += rms (outputs[static_cast<size_t> (v)].first->data);
                right += rms (outputs[static_cast<size_t> (v)].second->data);
            }
        return std::make_pair (left, right);
    };

    for (int c = 0; c < 5; ++c)
        rig.renderChunk();
    EXPECT_EQ (level().first, 0.0) << "silent before the note";

    engine.handleNoteEvent ({60, 1, 100, 0});
    std::vector<double> held;
    for (int c = 0; c < 40; ++c)
    {
        rig.renderChunk();
        held.push_back (level().first);
        EXPECT_NEAR (level().first, level().second, 1e-9 + 0.05 * level().first) << "centre pan: both sides alike";
    }
    int sounding = 0;
    // The level is a sum, so it could hide a note that started two voices; count them as well.
    for (int v = 0; v < numVoices; ++v)
        sounding += engine.isVoiceSounding (v) ? 1 : 0;
    EXPECT_EQ (sounding, 1);
    // The noise reaches the amplifiers a chunk after it is rendered; then the
    // attack of 1 ms is over and the sustain (1.0) holds steady.
    const double sustain = held.back();
    EXPECT_GT (sustain, 0.1);
    // The first five chunks, about 5 ms, cover the delay and the attack. The tolerance is wide
    // because the RMS of only 44 noise samples varies a good deal from chunk to chunk, and sustain
    // is itself one such reading.
    for (size_t c = 5; c < held.size(); ++c)
        EXPECT_NEAR (held[c], sustain, 0.35 * sustain) << c;

    engine.handleNoteEvent ({60, 0, 0, 0});
    std::vector<double> released;
    for (int c = 0; c < 60; ++c)
    {
        rig.renderChunk();
        released.push_back (level().first);
    }
    // Release of 10 ms (about ten chunks): falling, then silent.
    EXPECT_LT (released[3], 0.9 * sustain);
    EXPECT_LT (released[12], released[3]);
    EXPECT_LT (released[30], 0.01 * sustain);
    for (int v = 0; v < numVoices; ++v)
        EXPECT_FALSE (engine.isVoiceSounding (v)) << v;
}

TEST (SynthEngine, ControlOutputsYieldSignalsOnlyWhereTheyHaveOne)
{
    EngineRig rig;
    auto& impl = rig.impl();
    const int carrying[] = {89,  90,  91,  92,  94,  101, 105, 106, 107, 108, 110,
                            111, 112, 113, 114, 115, 116, 117, 118, 119, 167};
    const int empty[] = {93, 95, 96, 97, 98, 99, 100, 102, 103, 104, 109, 120, 121, 122, 123, 124};
    // The first and the last voice, to catch an offset that is right for voice 0 only.
    for (int voice : {0, 15})
    {
        for (int port : carrying)
        {
            const auto* out = impl.getOutput (port, voice);
            EXPECT_NE (out, nullptr) << port;
            if (out != nullptr)
            {
                EXPECT_NE (out->data, nullptr) << port;
                // A successful getOutput is paired with a release, so the port's users are back
                // where they were for the next check. A null result leaves nothing to release.
                impl.releaseOutput (port, voice);
            }
        }
        for (int port : empty)
            EXPECT_EQ (impl.getOutput (port, voice), nullptr) << port;
    }
    // No source id leads to the reserved ports either.
    for (int id = 0; id < EngineSourceIds::count; ++id)
    {
        const int port = EngineSourceIds::outputPort (id);
        EXPECT_FALSE (port >= 95 && port <= 100) << id;
    }
    // Control signals are block-constant.
    EXPECT_EQ (impl.getOutput (107, 3)->rate, OutputPort::blockConstant);
    impl.releaseOutput (107, 3);
}

TEST (SynthEngine, WithBothUnitsOutsidePrepareMakesOnlyGateTriggerEnvelopeAndNoiseRoutes)
{
    // Thirteen different pairs. A route count of 13 together with a hit for each pair shows that
    // there are no further routes.
    const Route expected[] = {{217, 107}, {229, 107}, {241, 107}, {295, 107}, {300, 107}, {218, 106}, {230, 106},
                              {242, 106}, {137, 65},  {144, 65},  {84, 167},  {136, 43},  {143, 43}};
    {
        EngineRig rig (1, 1);
        for (int v = 0; v < numVoices; ++v)
        {
            EXPECT_EQ (rig.impl().getRouteCount (v), 13) << v;
            for (const auto& r : expected)
                EXPECT_TRUE (rig.impl().hasRoute (r.input, r.key, v)) << v << ": " << r.input << " from " << r.key;
        }
        // The gate reaches EG1 as one connection.
        EXPECT_EQ (rig.impl().getVoice (0).getAmplifier (0).inputBus (3)->size(), 1);
    }
    {
        EngineRig rig (0, 0);
        // With the units inside, the thirteen routes stay and others are added to them.
        EXPECT_GT (rig.impl().getRouteCount (7), 13);
        for (const auto& r : expected)
            EXPECT_TRUE (rig.impl().hasRoute (r.input, r.key, 7));
        // The legacy oscillator and filter routes come back.
        EXPECT_TRUE (rig.impl().hasRoute (96, 0, 7));
        EXPECT_TRUE (rig.impl().hasRoute (132, 156, 7));
        EXPECT_TRUE (rig.impl().hasRoute (90, 70, 7));
    }
}

TEST (SynthEngine, AModulationRouteAndABuiltInRouteBetweenTheSamePortsAreIndependent)
{
    EngineRig rig (0, 0); // the built-in EG2 -> VCF1 envelope-amount route exists
    auto& engine = rig.engine;
    auto& impl = rig.impl();
    const int v = 4;
    const auto* stageInput = impl.getVoice (v).getLevelStage (3).inputBus (2); // input port 90
    ASSERT_EQ (stageInput->size(), 1);

    // Matrix route EG2 (source 3 -> port 70) to target 37 (port 90).
    const auto* eg2 = engine.acquireSourceBuffer (3, v);
    // The arguments are target, source and key offset, then the port to read from and the voice.
    // The new key is 70 + 1183 = 1253, so the bus now holds two connections from the same port.
    ASSERT_TRUE (engine.connectMapped (37, 3, matrixSlot, eg2, v, 1));
    EXPECT_EQ (stageInput->size(), 2);

    // The connection is removed first, and only then is the source buffer it reads from given
    // back.
    ASSERT_TRUE (engine.disconnectMapped (37, 3, matrixSlot, v));
    engine.releaseSourceBuffer (3, v);
    EXPECT_EQ (stageInput->size(), 1);
    // The size alone would not tell which of the two was removed; the key does.
    EXPECT_EQ ((*stageInput)[0].connectionId, 70); // the built-in one stayed

    // And the other way round: the built-in route goes, the matrix one stays.
    ASSERT_TRUE (engine.connectMapped (37, 3, matrixSlot, engine.acquireSourceBuffer (3, v), v, 1));
    // Offset 0 names the built-in route. The matrix route has the same two ports and differs only
    // in its offset, so it must survive.
    EXPECT_TRUE (impl.disconnect (90, 70, 0, v));
    EXPECT_EQ (stageInput->size(), 1);
    EXPECT_EQ ((*stageInput)[0].connectionId, 70 + matrixSlot);
}

TEST (SynthEngine, RoutesByIdConnectAndDisconnectExactlyOnce)
{
    EngineRig rig;
    auto& engine = rig.engine;
    auto& impl = rig.impl();
    const int v = 9;

    // A voice unit's output (VCF1, source 10) into the left amplifier's
    // VCF1 input (target 27, port 132, amplifier input 4): a buffer Synth owns.
    std::vector<float> unitBuffer (chunk, 0.25f);
    OutputPort unitPort;
    // The connection refers to this port, which is destroyed before the rig, so both routes made
    // from it are taken out again before the test ends.
    unitPort.publish (unitBuffer.data(), OutputPort::perSample, OutputPort::noPolarity);
    const auto* vcf1Input = impl.getVoice (v).getAmplifier (0).inputBus (4);
    const int routes = impl.getRouteCount (v);

    EXPECT_TRUE (engine.connectMapped (27, 10, 0, &unitPort, v, 0));
    // The return value tells whether a route was made or removed. A repeated call must return
    // false and leave the bus and the count as they are.
    EXPECT_FALSE (engine.connectMapped (27, 10, 0, &unitPort, v, 0)) << "connecting twice changes nothing";
    ASSERT_EQ (vcf1Input->size(), 1);
    EXPECT_EQ (impl.getRouteCount (v), routes + 1);
    engine.setRouteAmount (27, 10, 0, 0.7f, v);
    EXPECT_FLOAT_EQ ((*vcf1Input)[0].amount, 0.7f);

    // Another unit source into the same input is a route of its own.
    EXPECT_TRUE (engine.connectMapped (27, 11, 0, &unitPort, v, 0));
    EXPECT_EQ (vcf1Input->size(), 2);
    // The source is part of the key. Without that, removing source 10 below could take the route
    // from source 11 with it.
    EXPECT_NE ((*vcf1Input)[0].connectionId, (*vcf1Input)[1].connectionId);

    EXPECT_TRUE (engine.disconnectMapped (27, 10, 0, v));
    EXPECT_FALSE (engine.disconnectMapped (27, 10, 0, v)) << "disconnecting twice changes nothing";
    ASSERT_EQ (vcf1Input->size(), 1);
    EXPECT_TRUE (engine.disconnectMapped (27, 11, 0, v));
    EXPECT_EQ (vcf1Input->size(), 0);
    EXPECT_EQ (impl.getRouteCount (v), routes);

    // The engine's own connect takes one user of the source per route made,
    // and only one however often it is asked.
    const int before = impl.getControlSection().keyboard().getControllerSignal (10)->users;
    EXPECT_TRUE (impl.connect (86, 89, matrixSlot, v, 1)); // mod wheel into the FM stage
    EXPECT_FALSE (impl.connect (86, 89, matrixSlot, v, 1));
    EXPECT_EQ (impl.getControlSection().keyboard().getControllerSignal (10)->users, before + 1);
    EXPECT_TRUE (impl.disconnect (86, 89, matrixSlot, v));
    EXPECT_FALSE (impl.disconnect (86, 89, matrixSlot, v));
    EXPECT_EQ (impl.getControlSection().keyboard().getControllerSignal (10)->users, before);
}

TEST (SynthEngine, IdsThatMapToNothingChangeNothing)
{
    EngineRig rig;
    auto& engine = rig.engine;
    auto& impl = rig.impl();
    const int v = 2;
    const auto* noiseInput = impl.getVoice (v).getLevelStage (1).inputBus (2); // port 84
    const int routes = impl.getRouteCount (v);
    const int noiseRoutes = noiseInput->size();
    // Source ids inside and outside the range that have no output port. Target 36 is valid, so a
    // refusal can only come from the source.
    for (int source : {18, -1, 30, 99})
    {
        EXPECT_EQ (engine.acquireSourceBuffer (source, v), nullptr) << source;
        EXPECT_FALSE (engine.disconnectMapped (36, source, 0, v)) << source;
        // A real port is borrowed from the built-in noise route, so the call is not refused for
        // lack of a signal.
        EXPECT_FALSE (engine.connectMapped (36, source, 0, noiseInput->begin()->source, v, 0)) << source;
    }
    for (int target : {0, 5, 8, 22, 61, -4, 70})
        EXPECT_FALSE (engine.connectMapped (target, 23, 0, noiseInput->begin()->source, v, 0)) << target;
    // The built-in noise route from port 167 has key 167; target 36 is port
    // 83, so nothing above may have touched 84 either.
    EXPECT_FALSE (engine.disconnectMapped (36, 23, 0, v));
    EXPECT_EQ (impl.getRouteCount (v), routes);
    // An unchanged total could hide one route swapped for another, so the noise input is checked
    // as well.
    EXPECT_EQ (noiseInput->size(), noiseRoutes);
}

TEST (SynthEngine, FanOutInputsFeedBothSidesWithTheRightNegated)
{
    EngineRig rig;
    auto& engine = rig.engine;
    auto& impl = rig.impl();
    const int v = 0;
    const auto* lfo = engine.acquireSourceBuffer (25, v);
    ASSERT_TRUE (engine.connectMapped (39, 25, matrixSlot, lfo, v, 2)); // VCF1 pan: port 371
    // The amount is set once and reaches both amplifiers, as 0.5 on the left and -0.5 on the
    // right. A rising LFO thus raises one side while it lowers the other, which moves the sound
    // sideways.
    engine.setRouteAmount (39, 25, matrixSlot, 0.5f, v);
    const auto* left = impl.getVoice (v).getAmplifier (0).inputBus (0);
    const auto* right = impl.getVoice (v).getAmplifier (1).inputBus (0);
    ASSERT_EQ (left->size(), 1);
    ASSERT_EQ (right->size(), 1);
    EXPECT_FLOAT_EQ ((*left)[0].amount, 0.5f);
    EXPECT_FLOAT_EQ ((*right)[0].amount, -0.5f);

    // The output level (target 42) shares the amplifiers' envelope inputs
    // with the built-in EG1 route, under a key bank of its own.
    const auto* eg1 = engine.acquireSourceBuffer (2, v);
    ASSERT_TRUE (engine.connectMapped (42, 2, matrixSlot, eg1, v, 1));
    const auto* envelope = impl.getVoice (v).getAmplifier (1).inputBus (3);
    ASSERT_EQ (envelope->size(), 2);
    // The key is 66 + 1183 + 169 = 1418, one bank of 169 above the usual matrix keys and far from
    // the built-in key 65.
    EXPECT_EQ ((*envelope)[1].connectionId, 66 + matrixSlot + 169);
    engine.setRouteAmount (42, 2, matrixSlot, 0.3f, v);
    EXPECT_FLOAT_EQ ((*envelope)[1].amount, 0.3f);
    // Changing the matrix amount must leave the built-in envelope at full level, or the note
    // itself would become quieter.
    EXPECT_FLOAT_EQ ((*envelope)[0].amount, 1.0f);
    EXPECT_TRUE (engine.disconnectMapped (42, 2, matrixSlot, v));
    EXPECT_EQ (envelope->size(), 1);
    EXPECT_EQ ((*envelope)[0].connectionId, 65);
}

TEST (SynthEngine, SwitchSettersNeverAddARouteTwiceNorRemoveAMissingOne)
{
    EngineRig rig;
    auto& engine = rig.engine;
    auto& impl = rig.impl();
    const int routes = impl.getRouteCount (5);
    // The seventh argument switches the trigger route on. The same call twice must add one route,
    // not two.
    engine.setLfo (0, 0, 2.0f, 0.0f, 0, 1.0, 1, 0);
    engine.setLfo (0, 0, 2.0f, 0.0f, 0, 1.0, 1, 0);
    EXPECT_EQ (impl.getRouteCount (5), routes + 1);
    EXPECT_TRUE (impl.hasRoute (296, 114, 5));
    // LFO2 trigger: mono takes the controller trigger, poly the voice's own.
    engine.setLfo (1, 0, 2.0f, 0.0f, 0, 1.0, 1, 1);
    EXPECT_TRUE (impl.hasRoute (301, 114, 5));
    // The last argument picks the trigger source. The route from 114 has to go when the one from
    // 106 comes, or the LFO would be triggered by both.
    engine.setLfo (1, 0, 2.0f, 0.0f, 0, 1.0, 1, 0);
    EXPECT_FALSE (impl.hasRoute (301, 114, 5));
    EXPECT_TRUE (impl.hasRoute (301, 106, 5));
    // A 0 as the seventh argument removes the route. The second removal for LFO 0 finds nothing
    // and must not lower the count any further.
    engine.setLfo (1, 0, 2.0f, 0.0f, 0, 1.0, 0, 0);
    engine.setLfo (0, 0, 2.0f, 0.0f, 0, 1.0, 0, 0);
    engine.setLfo (0, 0, 2.0f, 0.0f, 0, 1.0, 0, 0);
    EXPECT_EQ (impl.getRouteCount (5), routes);
    // With the oscillators outside the engine the keyboard switch does nothing.
    engine.setOscillatorKeyboardOff (1, true);
    EXPECT_EQ (impl.getRouteCount (5), routes);
}

TEST (SynthEngine, LookupTablesAreSharedAndFreedWithTheLastEngine)
{
    ASSERT_EQ (LookupTables::referenceCount(), 0);
    {
        // On the heap, so that it can be destroyed while the second engine is still using the
        // tables.
        auto first = std::make_unique<SynthEngine>();
        SynthEngine second;
        EXPECT_EQ (LookupTables::referenceCount(), 2);
        EXPECT_EQ (first->getImpl().getLookupTables()[0].values, second.getImpl().getLookupTables()[0].values);
        first.reset();
        EXPECT_EQ (LookupTables::referenceCount(), 1);
        // Read after the first engine is gone: index 2048 is a quarter of the 8192-point sine, its
        // peak.
        EXPECT_DOUBLE_EQ (second.getImpl().getLookupTables()[0].values[2048], 1.0);
    }
    EXPECT_EQ (LookupTables::referenceCount(), 0);
    EXPECT_EQ (LookupTables::sharedSineValues(), nullptr);
}

TEST (SynthEngine, EnginesBuiltOnSeveralThreadsAtOnceShareTheTablesAndFreeThem)
{
    ASSERT_EQ (LookupTables::referenceCount(), 0);
    constexpr int numThreads = 6;
    std::atomic<int> started{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&]
            {
                ++started;
                // Hold each thread until all have started, so that engines are built and destroyed
                // at the same time. No engine is kept outside the loop, so the tables may be freed
                // and built again many times.
                while (started.load() < numThreads)
                    std::this_thread::yield();
                for (int r = 0; r < 20; ++r)
                {
                    auto engine = std::make_unique<SynthEngine>();
                    const auto* values = engine->getImpl().getLookupTables()[LookupTables::sine8192].values;
                    // The null check comes first because the other two read through the pointer.
                    // They test the peak of the sine and the guard point, which must equal the
                    // first value.
                    if (values == nullptr || values[2048] != 1.0 || values[8192] != values[0])
                        ++wrong;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (wrong.load(), 0);
    EXPECT_EQ (LookupTables::referenceCount(), 0);
    EXPECT_EQ (LookupTables::sharedSineValues(), nullptr);
}

// The noise section's segment buffers (a second of noise each) used to be
// sized for the largest rate any host could ask for, 24 MB an instance.
TEST (SynthEngine, TheNoiseIsSizedForFourTimesThePreparedRateAndGrowsOnlyWhenReserved)
{
    const auto gradientFor = [] (double rate)
    {
        const auto block = static_cast<int32_t> (SynthEngine::blockSize);
        // Whole blocks in one second of samples. With blocks of 44 and a rate of 176400, 176400 /
        // 44 is cut to 4009, so the segment is 176396 samples, and 17 more blocks make 177144.
        const auto segment = static_cast<int32_t> (std::trunc (static_cast<float> (rate) / block)) * block;
        return static_cast<size_t> (17 * block + segment);
    };
    for (const double rate : {44100.0, 48000.0})
    {
        EngineRig rig (1, 1, rate);
        const auto& noise = rig.engine.getImpl().getNoiseSection();
        EXPECT_EQ (noise.getGradientBufferCapacity(), gradientFor (4.0 * rate)) << rate;
        // Twice the rate already fits into the room made for four times, so the capacity must
        // neither grow nor shrink.
        rig.engine.reserveRate (2.0 * rate);
        EXPECT_EQ (noise.getGradientBufferCapacity(), gradientFor (4.0 * rate)) << rate;
        // 384000 Hz is beyond what either rate was prepared for, so the buffer grows, and to the
        // same size in both cases.
        rig.engine.reserveRate (4.0 * 96000.0);
        EXPECT_EQ (noise.getGradientBufferCapacity(), gradientFor (384000.0)) << rate;
    }
}

TEST (SynthEngine, RenderingRoutingAndARateChangeAllocateNothing)
{
    EngineRig rig;
    auto& engine = rig.engine;
    // A few chunks before counting starts, so that the engine is already running when the counter
    // opens.
    for (int c = 0; c < 3; ++c)
        rig.renderChunk();
    // The buffer is made before the counter opens, because its own allocation would be counted.
    std::vector<float> unitBuffer (chunk, 0.1f);
    OutputPort unitPort;
    unitPort.publish (unitBuffer.data(), OutputPort::perSample, OutputPort::noPolarity);

    // Declared outside the counter's scope, so that the check itself runs after counting has
    // ended.
    long allocations = 0;
    {
        AllocationCounter counter;
        // Four times the prepared rate is the most that prepare reserves noise buffers for, so
        // this is the largest change that needs no call to reserveRate.
        engine.setSampleRate (44100.0 * 4.0); // an oversampling change on the audio thread
        engine.setNoise (2, 12000.0f, 0.7f, 40.0f, 0.7f, -3.0f, 0.2f);
        engine.setFilter (0, 1, 800.0f, 0.4f, 0.5f, 0.3f, 0.0f);
        engine.handleNoteEvent ({64, 1, 90, 0});
        for (int v = 0; v < numVoices; ++v)
        {
            // Routes are made and removed on all 16 voices while the counter is open, so storage
            // for them must already be there.
            engine.connectMapped (27, 10, 0, &unitPort, v, 0);
            engine.setRouteAmount (27, 10, 0, 1.0f, v);
        }
        for (int c = 0; c < 30; ++c)
            rig.renderChunk();
        engine.handleNoteEvent ({64, 0, 0, 0});
        // unitPort is destroyed before the rig, so its routes must not outlast the test.
        for (int v = 0; v < numVoices; ++v)
            engine.disconnectMapped (27, 10, 0, v);
        for (int c = 0; c < 10; ++c)
            rig.renderChunk();
        // A change back down, followed by a chunk, covers work that is put off until the next
        // render.
        engine.setSampleRate (48000.0);
        rig.renderChunk();
        allocations = counter.getCount();
    }
    EXPECT_EQ (allocations, 0);
}
} // namespace
