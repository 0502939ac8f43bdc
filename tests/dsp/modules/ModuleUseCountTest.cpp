/*
 * Checks when modules do their work and which connections they accept. getOutput() and
 * releaseOutput() count users, and process() or run() computes only while there is one; level and
 * amplifier stages must also be switched on with setActive (1). The tests change one of these
 * conditions at a time and look for a changed or untouched block, or for an envelope event. The
 * ModulePorts tests cover the connection side: the limit per input, unknown input numbers,
 * block-constant reading and the silent port behind an empty input.
 */
#include "ModuleTestSource.h"
#include "dsp/modules/AmplifierModule.h"
#include "dsp/modules/EnvelopeModule.h"
#include "dsp/modules/LevelModule.h"
#include "dsp/modules/LfoModule.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
constexpr int blockLength = 44;
}

// isActive() follows the users here, as setActive() is never called. Had the stray release taken
// the count to -1, the next take would only bring it back to 0 and isActive() would not return 1.
TEST (ModuleUseCount, TakesAndReleasesNeverGoBelowZero)
{
    LevelModule level;
    level.prepare (44100.0, blockLength);
    EXPECT_EQ (level.isActive(), 0);
    level.getOutput();
    level.getOutput();
    level.releaseOutput();
    EXPECT_EQ (level.isActive(), 1);
    level.releaseOutput();
    EXPECT_EQ (level.isActive(), 0);
    level.releaseOutput(); // stray release
    level.getOutput();
    EXPECT_EQ (level.isActive(), 1);
    level.releaseOutput();
    EXPECT_EQ (level.isActive(), 0);
}

TEST (ModuleUseCount, EnvelopeCountsPerOutputAndRejectsUnknownOutputs)
{
    EnvelopeModule env;
    env.prepare (44100.0, blockLength);
    // A refused output number must not count as a user either, which isInUse() confirms below.
    EXPECT_EQ (env.getOutput (23), nullptr);
    EXPECT_EQ (env.getOutput (28), nullptr);
    EXPECT_FALSE (env.isInUse());
    env.getOutput (EnvelopeModule::scaledOutput);
    env.releaseOutput (EnvelopeModule::envelopeOutput); // not taken: must not cancel output 25's user
    EXPECT_TRUE (env.isInUse());
    env.releaseOutput (EnvelopeModule::scaledOutput);
    EXPECT_FALSE (env.isInUse());
}

TEST (ModuleUseCount, AStageNobodyReadsDoesNotComputeAndClearsOnceAfterTheLastUser)
{
    LevelModule level;
    level.prepare (44100.0, blockLength);
    ModuleTestSource in (blockLength);
    in.set (1.0f);
    level.connectInput (LevelModule::signalInput, &in.port, 1, 0, 0);
    level.setInputAmount (1, LevelModule::signalInput, 1.0f);
    level.setActive (1);
    // outputPort() looks at the block without registering a user; getOutput() here would start the
    // computing that the first check rules out.
    const OutputPort& port = level.outputPort();

    level.process();
    EXPECT_EQ (port.data[0], 0.0f); // no user: nothing computed

    level.getOutput();
    level.process();
    EXPECT_EQ (port.data[0], 1.0f);

    level.releaseOutput();
    level.process();
    EXPECT_EQ (port.data[0], 0.0f); // the one clearing
    // The constant port still allows this write, since only its pointer is constant. The 0.5 shows
    // whether a later process() touches the block again.
    port.data[0] = 0.5f;
    level.process();
    EXPECT_EQ (port.data[0], 0.5f); // left alone afterwards
}

TEST (ModuleUseCount, AmplifierComputesOnlyWhileInUseAndSwitchedOn)
{
    AmplifierModule amp;
    amp.prepare (44100.0, blockLength);
    ModuleTestSource in (blockLength);
    in.set (1.0f);
    amp.connectInput (AmplifierModule::firstSignalInput, &in.port, 1, 0, 0);
    amp.setInputAmount (1, AmplifierModule::firstSignalInput, 1.0f);
    auto* out = amp.getOutput();
    amp.process();
    EXPECT_EQ (out->data[0], 0.0f); // in use but not switched on
    amp.setActive (1);
    amp.process();
    EXPECT_EQ (out->data[0], 1.0f);
    amp.releaseOutput();
    EXPECT_EQ (amp.isActive(), 0);
    // A new input value makes a recomputation visible: it would give 2 instead of the old 1.
    in.set (2.0f);
    amp.process();
    EXPECT_EQ (out->data[0], 1.0f); // not recomputed (its one clearing was spent while switched off)
}

TEST (ModuleUseCount, EnvelopeStateStandsStillWithoutUsers)
{
    EnvelopeModule env;
    env.prepare (44100.0, blockLength);
    ModuleTestSource gate (blockLength, OutputPort::blockConstant);
    gate.set (1.0f);
    env.connectTrigger (EnvelopeModule::gateInput, &gate.port, 104);
    EXPECT_EQ (env.run(), EnvelopeModule::idleState);
    EXPECT_EQ (env.takeEventCount(), 0); // the gate was never looked at
    // The gate has been high all along, so the one event counted after the next run shows that the
    // earlier run did not consume its rise.
    env.getOutput (EnvelopeModule::envelopeOutput);
    env.run();
    EXPECT_EQ (env.takeEventCount(), 1);
}

TEST (ModulePorts, SixteenthConnectionIsRefusedAndHasNoEffect)
{
    LevelModule level;
    level.prepare (44100.0, blockLength);
    auto* out = level.getOutput();
    // The module keeps the address of each port. Held by pointer, the sources stay in place when
    // the vector grows; stored by value they would move and leave those addresses dangling.
    std::vector<std::unique_ptr<ModuleTestSource>> sources;
    for (int i = 0; i < 16; ++i)
    {
        sources.push_back (std::make_unique<ModuleTestSource> (blockLength));
        // The refused source is loud on purpose: 15 x 0.1 gives 1.5, while letting the sixteenth
        // in would give 101.5. Setting an amount for its unregistered id must change nothing
        // either.
        sources.back()->set (i < 15 ? 0.1f : 100.0f);
        const int32_t result = level.connectInput (LevelModule::signalInput, &sources.back()->port, i, 0, 0);
        EXPECT_EQ (result, i < 15 ? 0 : 1) << i;
        level.setInputAmount (i, LevelModule::signalInput, 1.0f);
    }
    level.setActive (1);
    level.process();
    EXPECT_NEAR (out->data[0], 1.5f, 1e-5f);
    EXPECT_EQ (level.inputBus (LevelModule::signalInput)->size(), 15);
}

TEST (ModulePorts, UnknownInputsAreIgnored)
{
    LevelModule level;
    level.prepare (44100.0, blockLength);
    ModuleTestSource in (blockLength);
    // An unknown input returns 0, the same as an accepted connection, so the result alone does not
    // prove that something was connected.
    EXPECT_EQ (level.connectInput (3, &in.port, 1, 0, 0), 0);
    EXPECT_EQ (level.inputBus (3), nullptr);

    EnvelopeModule env;
    env.prepare (44100.0, blockLength);
    // Trigger inputs take no amount-carrying connection, control inputs no trigger.
    env.connectInput (EnvelopeModule::gateInput, &in.port, 1, 0, 0);
    env.connectTrigger (EnvelopeModule::amountInput, &in.port, 1);
    EXPECT_TRUE (env.inputBus (EnvelopeModule::gateInput)->empty());
    EXPECT_TRUE (env.inputBus (EnvelopeModule::amountInput)->empty());
}

TEST (ModulePorts, BlockConstantSourcesAreReadFromTheirFirstSampleOnly)
{
    // Envelope: a per-sample trigger source whose element 0 is low never triggers.
    EnvelopeModule env;
    env.prepare (44100.0, blockLength);
    env.getOutput (EnvelopeModule::envelopeOutput);
    ModuleTestSource trigger (blockLength), gate (blockLength, OutputPort::blockConstant);
    trigger.set (1.0f);
    trigger.buffer[0] = 0.0f;
    gate.set (1.0f);
    env.connectTrigger (EnvelopeModule::triggerInput, &trigger.port, 103);
    // A high gate alone starts the envelope in EnvelopeStateStandsStillWithoutUsers. With a
    // trigger source connected as well it must not, so the low first trigger sample decides here.
    env.connectTrigger (EnvelopeModule::gateInput, &gate.port, 104);
    env.run();
    EXPECT_EQ (env.takeEventCount(), 0);
    EXPECT_EQ (env.getState(), EnvelopeModule::idleState);

    // Amplifier: a block-constant envelope with garbage after element 0.
    AmplifierModule amp;
    amp.prepare (44100.0, blockLength);
    auto* out = amp.getOutput();
    ModuleTestSource in (blockLength), envelope (blockLength, OutputPort::blockConstant);
    in.set (1.0f);
    envelope.set (50.0f);
    // Were the 50 in the later elements read, those output samples would be far from 0.5.
    envelope.buffer[0] = 0.5f;
    amp.connectInput (AmplifierModule::firstSignalInput, &in.port, 1, 0, 0);
    amp.setInputAmount (1, AmplifierModule::firstSignalInput, 1.0f);
    amp.connectInput (AmplifierModule::envelopeInput, &envelope.port, 65, 1, 0);
    amp.setInputAmount (65, AmplifierModule::envelopeInput, 1.0f);
    amp.setActive (1);
    for (int b = 0; b < 60; ++b)
        amp.process();
    for (int n = 0; n < blockLength; ++n)
        ASSERT_NEAR (out->data[n], 0.5f, 1e-5f) << n;
}

// Each module numbers its inputs from its own first input: the lists at both
// ends of the range exist and start on a silent port of a block, and the
// numbers just outside reach nothing.
TEST (ModulePorts, EachModuleReachesExactlyItsOwnInputRange)
{
    EnvelopeModule env;
    env.prepare (44100.0, blockLength);
    LfoModule lfo;
    lfo.prepare (44100.0, nullptr, blockLength, 1, 1, 1, 1);
    LevelModule level;
    level.prepare (44100.0, blockLength);
    AmplifierModule amp;
    amp.prepare (44100.0, blockLength);

    struct Case
    {
        const char* name;
        // The modules are reached through a callable, so one loop can test four different classes.
        // The lambdas capture by reference and rely on the modules outliving the table.
        std::function<const InputBus*(int)> bus;
        int first, last;
    };
    const Case cases[] = {
        {"envelope", [&] (int i) { return env.inputBus (i); }, EnvelopeModule::sustainInput,
         EnvelopeModule::quickReleaseInput},
        {"lfo", [&] (int i) { return lfo.inputBus (i); }, LfoModule::rateInput, LfoModule::gateInput},
        {"level", [&] (int i) { return level.inputBus (i); }, LevelModule::controlInputA, LevelModule::signalInput},
        {"amplifier", [&] (int i) { return amp.inputBus (i); }, AmplifierModule::firstGainInput,
         AmplifierModule::firstSignalInput + AmplifierModule::numSignals - 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.bus (c.first - 1), nullptr);
        EXPECT_EQ (c.bus (c.last + 1), nullptr);
        for (int input : {c.first, c.last})
        {
            const InputBus* bus = c.bus (input);
            ASSERT_NE (bus, nullptr);
            EXPECT_TRUE (bus->empty());
            // Slot 0 can be read even though the list reports itself empty. Checking the last
            // sample of its block shows that the silence covers the full block length.
            const OutputPort* silent = (*bus)[0].source;
            ASSERT_NE (silent, nullptr);
            ASSERT_NE (silent->data, nullptr);
            EXPECT_EQ (silent->data[blockLength - 1], 0.0f);
        }
    }
}
