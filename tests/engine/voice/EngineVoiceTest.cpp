/*
 * Drives one synth voice from outside: signals enter through numbered input ports, routes set
 * their amounts, and module outputs are fetched by port number, which also counts a user. A voice
 * must be prepared first and is then run chunk by chunk: processModulation, the LFOs,
 * processOutput. Whether it is summed follows the first envelope, EG1, unless the voice is
 * monophonic, and its active flag catches up in processOutput. The spread sequence is shared by
 * all voices and advanced by prepare and applySpread, so the tests read its current state instead
 * of assuming one.
 */
#include "engine/voice/EngineVoice.h"

#include "engine/keyboard/ControlSection.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
// The audio test counts 300 chunks as 0.3 s, so chunk counts below can be read as milliseconds at
// this rate.
constexpr int kChunk = EngineVoice::blockLength;
using Family = EngineVoice::Family;
namespace In = InputPortNumbers;
namespace Out = OutputPortNumbers;

// The engine's 8192-point sine table with its guard point.
const double* sineTable()
{
    // Built once on the first call and kept for the whole run, so the raw pointer handed to each
    // voice stays valid however long that voice lives.
    static const std::vector<double> table = []
    {
        // Index 8192 is wrapped to 0 by the modulo, so the guard point equals the first point
        // exactly instead of carrying the rounding error of sin (2 pi).
        std::vector<double> t (8193);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = std::sin (2.0 * 3.14159265358979323846 * static_cast<double> (i % 8192) / 8192.0);
        return t;
    }();
    return table.data();
}

// A module output stand-in: one chunk, published with the given type and rate.
struct Source
{
    // The port refers to this object's own buffer, so a Source must stay where it was built and
    // outlive its use by a voice. A copy would still have a port that reads the original's buffer.
    explicit Source (int rate = OutputPort::blockConstant, int32_t portType = OutputPort::samplePortType)
    {
        port.publish (buffer.data(), rate, OutputPort::unipolar);
        port.portType = portType;
    }
    // Changes what connected modules read without publishing or connecting again. The whole chunk
    // gets the value, so block-constant and per-sample readers see the same level.
    void set (float v) { buffer.fill (v); }

    std::array<float, kChunk> buffer{};
    OutputPort port;
};

std::unique_ptr<EngineVoice> preparedVoice()
{
    auto voice = std::make_unique<EngineVoice>();
    // Besides setting up the modules, prepare advances the shared spread sequence by one step.
    // Tests that check the sequence must count each call of this helper.
    voice->prepare (kRate, sineTable());
    return voice;
}

// The connection list a module input of the voice keeps, or nullptr.
const InputBus* busOf (const EngineVoice& v, Family family, int instance, int local)
{
    // Families with a single module ignore the instance number. The single-input shell keeps no
    // InputBus and so ends in the default branch, as do the oscillator's two single-source inputs
    // through a null bus or their own getters.
    switch (family)
    {
        case Family::levelStage:
            return v.getLevelStage (instance).inputBus (local);
        case Family::amplifier:
            return v.getAmplifier (instance).inputBus (local);
        case Family::envelope:
            return v.getEnvelope (instance).inputBus (local);
        case Family::fiveInput:
            return v.getFiveInputModule().inputBus (local);
        case Family::nineInput:
            return v.getNineInputModule().inputBus (local);
        case Family::thirteenInput:
            return v.getThirteenInputModule().inputBus (local);
        case Family::twoInput:
            return v.getTwoInputModule().inputBus (local);
        case Family::oscillator:
            return v.getLegacyOscillator().inputBus (local);
        case Family::filter:
            return v.getLegacyFilter().inputBus (local);
        case Family::lfo:
            return v.getLfo (instance).inputBus (local);
        default:
            return nullptr;
    }
}

// Connections held anywhere in the voice, so a test sees where a port landed
// and that a reserved port reached nothing.
int totalConnections (const EngineVoice& v)
{
    int total = 0;
    // Local numbers without a bus are skipped, so a range given below may contain gaps.
    auto add = [&] (Family family, int instances, int firstLocal, int lastLocal)
    {
        for (int i = 0; i < instances; ++i)
            for (int local = firstLocal; local <= lastLocal; ++local)
                if (const auto* bus = busOf (v, family, i, local))
                    total += bus->size();
    };
    add (Family::levelStage, EngineVoice::numLevelStages, 0, 2);
    add (Family::amplifier, EngineVoice::numAmplifiers, 0, 6);
    // Envelope inputs are numbered 12 to 23; 24 to 27 are its outputs, as the output test further
    // down shows.
    add (Family::envelope, EngineVoice::numEnvelopes, 12, 23);
    add (Family::fiveInput, 1, 0, 4);
    add (Family::nineInput, 1, 0, 8);
    add (Family::thirteenInput, 1, 0, 12);
    add (Family::twoInput, 1, 0, 1);
    add (Family::oscillator, 1, 0, 18);
    add (Family::filter, 1, 0, 4);
    add (Family::lfo, EngineVoice::numLfos, 0, 4);
    // These inputs hold their sources outside any InputBus, so the sweep above cannot see them.
    // Without these three terms a port that landed there by mistake would go unnoticed.
    total += v.getSingleInputModule().getConnectionCount();
    total += v.getLegacyOscillator().getSyncSource() != nullptr ? 1 : 0;
    total += v.getLegacyOscillator().getPlainSource() != nullptr ? 1 : 0;
    return total;
}
} // namespace

// ---------------------------------------------------------------------------
// Port dispatch

TEST (EngineVoicePorts, EachInputPortReachesItsModuleInput)
{
    struct Case
    {
        int port;
        Family family;
        int instance;
        int local;
    };
    // Ports come in equal strides per instance: 3 for a level stage from 80, 7 for an amplifier
    // from 131, 12 for an envelope from 217 and 5 for an LFO from 292. Port 234 is thus 217 + 12 +
    // 5, the sixth input of envelope 1. Within a stride the local numbers do not follow port
    // order: 80, 81 and 82 reach locals 0, 2 and 1.
    const Case cases[] = {
        {0, Family::oscillator, 0, 7},      {1, Family::oscillator, 0, 8},      {2, Family::oscillator, 0, 9},
        {9, Family::oscillator, 0, 12},     {10, Family::oscillator, 0, 13},    {80, Family::levelStage, 0, 0},
        {81, Family::levelStage, 0, 2},     {82, Family::levelStage, 0, 1},     {84, Family::levelStage, 1, 2},
        {98, Family::levelStage, 6, 0},     {100, Family::levelStage, 6, 1},    {101, Family::fiveInput, 0, 0},
        {102, Family::fiveInput, 0, 3},     {105, Family::fiveInput, 0, 2},     {131, Family::amplifier, 0, 0},
        {132, Family::amplifier, 0, 4},     {136, Family::amplifier, 0, 6},     {137, Family::amplifier, 0, 3},
        {138, Family::amplifier, 1, 0},     {143, Family::amplifier, 1, 6},     {144, Family::amplifier, 1, 3},
        {173, Family::nineInput, 0, 0},     {174, Family::nineInput, 0, 5},     {181, Family::nineInput, 0, 4},
        {191, Family::thirteenInput, 0, 0}, {192, Family::thirteenInput, 0, 7}, {203, Family::thirteenInput, 0, 6},
        {217, Family::envelope, 0, 21},     {218, Family::envelope, 0, 20},     {219, Family::envelope, 0, 23},
        {220, Family::envelope, 0, 22},     {221, Family::envelope, 0, 15},     {222, Family::envelope, 0, 13},
        {223, Family::envelope, 0, 14},     {224, Family::envelope, 0, 12},     {225, Family::envelope, 0, 17},
        {226, Family::envelope, 0, 18},     {227, Family::envelope, 0, 16},     {228, Family::envelope, 0, 19},
        {229, Family::envelope, 1, 21},     {234, Family::envelope, 1, 13},     {241, Family::envelope, 2, 21},
        {252, Family::envelope, 2, 19},     {292, Family::lfo, 0, 0},           {293, Family::lfo, 0, 1},
        {294, Family::lfo, 0, 2},           {295, Family::lfo, 0, 4},           {296, Family::lfo, 0, 3},
        {297, Family::lfo, 1, 0},           {300, Family::lfo, 1, 4},           {301, Family::lfo, 1, 3},
        {328, Family::filter, 0, 1},        {331, Family::filter, 0, 4},        {357, Family::twoInput, 0, 0},
        {358, Family::twoInput, 0, 1},
    };
    Source source;
    for (const auto& c : cases)
    {
        // A fresh voice per row keeps the totals below meaningful, since an earlier row's
        // connection would otherwise be counted again.
        auto voice = preparedVoice();
        voice->connect (c.port, 40, &source.port, 1, 0);
        const auto* bus = busOf (*voice, c.family, c.instance, c.local);
        // The bus is dereferenced next, so a wrong family or local number must end the test here.
        ASSERT_NE (bus, nullptr) << "port " << c.port;
        ASSERT_EQ (bus->size(), 1) << "port " << c.port;
        EXPECT_EQ ((*bus)[0].connectionId, 40) << "port " << c.port;
        EXPECT_EQ ((*bus)[0].source, &source.port) << "port " << c.port;
        // The right bus holding the connection is not enough; a total of 1 also rules out that the
        // port reached a second module.
        EXPECT_EQ (totalConnections (*voice), 1) << "port " << c.port;

        voice->disconnect (c.port, 40);
        // Removal uses the same port number and connection id as the connect, so this also proves
        // that both calls resolve the port the same way.
        EXPECT_EQ (totalConnections (*voice), 0) << "port " << c.port;
    }
}

TEST (EngineVoicePorts, SingleSourceInputsOfTheShells)
{
    auto voice = preparedVoice();
    // The second source differs from the first in both rate and port type.
    Source plain, marks (OutputPort::perSample, OutputPort::cycleStartPortType);

    // Port 7, the legacy oscillator's sync: only cycle-start marks are kept.
    voice->connect (7, 1, &plain.port, 0, 0);
    EXPECT_EQ (voice->getLegacyOscillator().getSyncSource(), nullptr);
    voice->connect (7, 2, &marks.port, 0, 0);
    EXPECT_EQ (voice->getLegacyOscillator().getSyncSource(), &marks.port);
    // Port 8 keeps whatever it is given.
    voice->connect (8, 3, &plain.port, 0, 0);
    EXPECT_EQ (voice->getLegacyOscillator().getPlainSource(), &plain.port);
    voice->disconnect (7, 2);
    voice->disconnect (8, 3);
    // Zero also shows that the source refused on port 7 left no trace anywhere in the voice.
    EXPECT_EQ (totalConnections (*voice), 0);

    // Port 325: the single-input shell counts one connection, a second is refused.
    voice->connect (325, 4, &plain.port, 0, 0);
    voice->connect (325, 5, &plain.port, 0, 0);
    EXPECT_EQ (voice->getSingleInputModule().getConnectionCount(), 1);
    // The first connection wins; a refused second one must not replace it.
    EXPECT_EQ (voice->getSingleInputModule().getConnection (0).connectionId, 4);
}

TEST (EngineVoicePorts, ReservedAndEngineInputPortsChangeNothing)
{
    // Instances the voice does not hold, numbers without a module, the
    // engine's noise and fan-out inputs, and numbers outside the space.
    const int ports[] = {11,  12,  21,  60,  61,  79,  106, 130, 145, 172, 182, 190, 204, 216,
                         253, 260, 288, 289, 291, 302, 306, 307, 324, 326, 327, 332, 335, 336,
                         356, 359, 360, 361, 363, 367, 368, 370, 373, 374, -1,  1000};
    Source source;
    // One voice serves the whole list, so anything a port leaves behind also fails the ports after
    // it.
    auto voice = preparedVoice();
    for (int port : ports)
    {
        voice->connect (port, 7, &source.port, 0, 0);
        // Setting an amount and disconnecting must be harmless for a connection that was never
        // made.
        voice->setRouteParameter (port, 7, 0, 1.0f);
        voice->disconnect (port, 7);
        EXPECT_EQ (totalConnections (*voice), 0) << "port " << port;
        // The static lookup has to agree with what connect did, since callers can ask it without a
        // voice.
        EXPECT_EQ (EngineVoice::inputTarget (port).family, Family::none) << "port " << port;
    }
}

TEST (EngineVoicePorts, EachOutputPortGivesItsModuleOutputAndCountsAUser)
{
    auto voice = preparedVoice();
    struct Case
    {
        int port;
        const OutputPort* expected;
    };
    // The expected pointers come from the modules directly, while getOutput goes through the port
    // number. Envelopes take 4 ports each from 65, so 70 is 65 + 4 + 1, the second output (local
    // 25) of envelope 1. LFOs take 5 each from 125, so 130 starts the second one.
    const Case cases[] = {
        {42, &voice->getLevelStage (0).outputPort()},
        {43, &voice->getLevelStage (1).outputPort()},
        {48, &voice->getLevelStage (6).outputPort()},
        {55, &voice->getAmplifier (0).outputPort()},
        {56, &voice->getAmplifier (1).outputPort()},
        {65, &voice->getEnvelope (0).outputPort (24)},
        {66, &voice->getEnvelope (0).outputPort (25)},
        {68, &voice->getEnvelope (0).outputPort (27)},
        {70, &voice->getEnvelope (1).outputPort (25)},
        {73, &voice->getEnvelope (2).outputPort (24)},
        {76, &voice->getEnvelope (2).outputPort (27)},
        {125, voice->getLfo (0).outputPort (LfoModule::sumOutput)},
        {126, voice->getLfo (0).outputPort (LfoModule::sineOutput)},
        {127, voice->getLfo (0).outputPort (LfoModule::squareOutput)},
        {128, voice->getLfo (0).outputPort (LfoModule::rampOutput)},
        {129, voice->getLfo (0).outputPort (LfoModule::triangleOutput)},
        {130, voice->getLfo (1).outputPort (LfoModule::sumOutput)},
        {134, voice->getLfo (1).outputPort (LfoModule::triangleOutput)},
    };
    for (const auto& c : cases)
        EXPECT_EQ (voice->getOutput (c.port), c.expected) << "port " << c.port;

    // The users were counted: the envelope and the stages are now in use.
    EXPECT_TRUE (voice->getEnvelope (1).isInUse());
    EXPECT_TRUE (voice->getLfo (1).isInUse());
    EXPECT_EQ (voice->getLevelStage (1).isActive(), 1);
    // Balances the single getOutput (43) made by the table above; with its last user gone the
    // stage reports itself inactive.
    voice->releaseOutput (43);
    EXPECT_EQ (voice->getLevelStage (1).isActive(), 0);

    // Outputs of the shells and the legacy modules count users as well.
    for (int port : {0, 5})
        EXPECT_NE (voice->getOutput (port), nullptr) << "port " << port;
    // The oscillator counts users per output, which is why this getter takes an output number and
    // the others below do not.
    EXPECT_EQ (voice->getLegacyOscillator().getUserCount (5), 1);
    // Six ports, each fetched once, and six modules that each end with a count of exactly 1: no
    // two of these ports can share a module.
    for (int port : {49, 61, 63, 153, 156, 165})
        ASSERT_NE (voice->getOutput (port), nullptr) << "port " << port;
    EXPECT_EQ (voice->getFiveInputModule().getUserCount(), 1);
    EXPECT_EQ (voice->getNineInputModule().getUserCount(), 1);
    EXPECT_EQ (voice->getThirteenInputModule().getUserCount(), 1);
    EXPECT_EQ (voice->getSingleInputModule().getUserCount(), 1);
    EXPECT_EQ (voice->getLegacyFilter().getUserCount(), 1);
    EXPECT_EQ (voice->getTwoInputModule().getUserCount(), 1);
    voice->releaseOutput (165);
    EXPECT_EQ (voice->getTwoInputModule().getUserCount(), 0);
}

TEST (EngineVoicePorts, ReservedAndEngineOutputPortsGiveNoPort)
{
    // Gaps between the module ranges, the engine's noise output 167, and numbers outside the port
    // space.
    std::vector<int> ports = {6,   20,  35,  36,  41,  50,  54,  57,  60,  62,  64,  77,  80, 88, 135,
                              139, 140, 152, 154, 155, 157, 158, 164, 166, 167, 168, 169, -1, 500};
    // The control section's ports are the engine's.
    for (int port = 89; port <= 124; ++port)
        ports.push_back (port);

    auto voice = preparedVoice();
    for (int port : ports)
    {
        EXPECT_EQ (voice->getOutput (port), nullptr) << "port " << port;
        // Releasing a port that was never handed out must be tolerated, so a caller may release by
        // number without checking first.
        voice->releaseOutput (port);
    }
    EXPECT_TRUE (Out::isEnginePort (89) && Out::isEnginePort (124) && Out::isEnginePort (167));
    // 88 and 125 are the neighbours of the control section's range 89 to 124 and pin both of its
    // ends.
    EXPECT_FALSE (Out::isEnginePort (125) || Out::isEnginePort (88));
}

TEST (EngineVoicePorts, RouteAmountsNeverReachTriggerInputs)
{
    struct Case
    {
        int port;
        Family family;
        int instance;
        int local;
        bool takesAmount;
    };
    // Envelope locals 20 to 23 and LFO locals 3 and 4 are the inputs that refuse an amount. The
    // rows at envelope 1 and 2 and LFO 1 check that the rule follows the local input and not a
    // fixed port number.
    const Case cases[] = {
        {217, Family::envelope, 0, 21, false}, {218, Family::envelope, 0, 20, false},
        {219, Family::envelope, 0, 23, false}, {220, Family::envelope, 0, 22, false},
        {221, Family::envelope, 0, 15, true},  {228, Family::envelope, 0, 19, true},
        {229, Family::envelope, 1, 21, false}, {234, Family::envelope, 1, 13, true},
        {242, Family::envelope, 2, 20, false}, {246, Family::envelope, 2, 13, true},
        {292, Family::lfo, 0, 0, true},        {293, Family::lfo, 0, 1, true},
        {295, Family::lfo, 0, 4, false},       {296, Family::lfo, 0, 3, false},
        {300, Family::lfo, 1, 4, false},       {301, Family::lfo, 1, 3, false},
    };
    Source source;
    for (const auto& c : cases)
    {
        auto voice = preparedVoice();
        voice->connect (c.port, 107, &source.port, 1, 0);
        // A new connection starts with amount 0, so 0.7 on the bus can only come from this call,
        // and 0 means that it was ignored.
        voice->setRouteParameter (c.port, 107, 0, 0.7f);
        const auto* bus = busOf (*voice, c.family, c.instance, c.local);
        // Refusing the amount must not refuse the connection: the trigger input still has its one
        // source.
        ASSERT_EQ (bus->size(), 1) << "port " << c.port;
        EXPECT_FLOAT_EQ ((*bus)[0].amount, c.takesAmount ? 0.7f : 0.0f) << "port " << c.port;
    }
}

TEST (EngineVoicePorts, RouteAmountIsKeyedBySourcePortPlusSlot)
{
    auto voice = preparedVoice();
    Source source;
    const int vcf1 = In::amplifier (0, In::amplifierVcf1);
    // Neighbouring ids 55, 56 and 57 show that the slot picks one exact connection, and 59 that a
    // later id is left alone.
    for (int id : {55, 56, 57, 59})
        voice->connect (vcf1, id, &source.port, 0, 0);
    // Source port 55 with slot 2 addresses connection id 55 + 2 = 57.
    voice->setRouteParameter (vcf1, 55, 2, 0.5f);

    const auto& bus = *voice->getAmplifier (0).inputBus (AmplifierModule::firstSignalInput);
    ASSERT_EQ (bus.size(), 4);
    // Looks connections up by id, so the check does not depend on the order in which the bus
    // stores them.
    for (int i = 0; i < bus.size(); ++i)
        EXPECT_FLOAT_EQ (bus[i].amount, bus[i].connectionId == 57 ? 0.5f : 0.0f) << "id " << bus[i].connectionId;
}

TEST (EngineVoicePorts, NamedPortNumbersMatchTheEngineRoutes)
{
    // The numbers the engine's built-in patch uses.
    EXPECT_EQ (In::envelope (0, In::envelopeGate), 217);
    // Follows from the stride: 217 + 2 * 12 + 1 = 242. The amplifier numbers below work the same
    // way, 131 + 7 + 6 = 144.
    EXPECT_EQ (In::envelope (2, In::envelopeTrigger), 242);
    EXPECT_EQ (In::envelope (0, In::envelopeAttackTime), 222);
    EXPECT_EQ (In::envelope (2, In::envelopeAmount), 252);
    EXPECT_EQ (In::amplifier (1, In::amplifierEnvelope), 144);
    EXPECT_EQ (In::amplifier (1, In::amplifierNoise), 143);
    EXPECT_EQ (In::levelStage (1, In::levelSignal), 84);
    EXPECT_EQ (In::lfo (0, In::lfoGate), 295);
    EXPECT_EQ (In::lfo (1, In::lfoRestart), 301);
    EXPECT_EQ (In::toInt (InputPortNumber::fanOutGain2), 373);
    EXPECT_EQ (Out::envelope (1, Out::envelopeScaled), 70);
    EXPECT_EQ (Out::lfo (1, Out::lfoSum), 130);
    EXPECT_EQ (Out::levelStage (1), 43);
    EXPECT_EQ (Out::toInt (OutputPortNumber::voiceGate), 107);
    EXPECT_EQ (Out::toInt (OutputPortNumber::noise), 167);
    // Route keys step by the output count, one past the noise output.
    EXPECT_EQ (Out::count, 169);
    // Valid input ports run from 0 to 373, so fanOutGain2 above is the last one.
    EXPECT_EQ (In::count, 374);
}

// ---------------------------------------------------------------------------
// Switching on and off with EG1

namespace
{
// A voice whose EG1 is gated and triggered by two block-constant sources and
// whose envelopes run with the synth's playing settings.
class GatedVoice : public ::testing::Test
{
protected:
    // Also called again by the reset test to get a fresh voice. Only the voice and envelopeOut are
    // replaced then; the two sources keep the values they had.
    void SetUp() override
    {
        voice = preparedVoice();
        for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
        {
            voice->configureEnvelope (e, 0, 0, 0, 0, 0, 1.8f, 0.02f, 0.02f, 0.0001f);
            voice->setEnvelopeFlag (e, 1);
            voice->setEnvelopeAttack (e, 2.0f);
            voice->setEnvelopeDecay (e, 5.0f);
            voice->setEnvelopeSustain (e, 0.5f);
            voice->setEnvelopeRelease (e, 10.0f);
            // The envelopes share one gate and one trigger source, so a single noteOn starts them
            // together.
            voice->connect (In::envelope (e, In::envelopeGate), gateId, &gate.port, 0, 0);
            voice->connect (In::envelope (e, In::envelopeTrigger), triggerId, &trigger.port, 0, 0);
        }
        // The amplifiers read EG1; that use keeps the envelope running.
        envelopeOut = voice->getOutput (Out::envelope (0, Out::envelopeLevel));
        for (int side = 0; side < EngineVoice::numAmplifiers; ++side)
        {
            // 65 is the output port number of EG1's level, used as connection id because route
            // amounts are keyed by source port plus slot.
            voice->connect (In::amplifier (side, In::amplifierEnvelope), 65, envelopeOut, 1, 0);
            // Without this the connection would stay at its starting amount of 0.
            voice->setRouteParameter (In::amplifier (side, In::amplifierEnvelope), 65, 0, 1.0f);
        }
    }

    void noteOn()
    {
        // The gate stays high until noteOff, whereas runChunk clears the trigger after one chunk.
        gate.set (1.0f);
        trigger.set (1.0f);
    }
    // Leaves the trigger alone; the falling gate is what sends the envelopes into release.
    void noteOff() { gate.set (0.0f); }

    struct Chunk
    {
        uint32_t sounding;     // as the mix sees it
        uint32_t activeDuring; // as the voice units see it
        uint32_t activeAfter;
        int32_t state; // EG1 after the chunk's run
    };

    // One engine chunk of the voice: modulation, (units would run), LFOs, output.
    Chunk runChunk()
    {
        // The order of the reads matters. Sounding is settled by processModulation, but active
        // only follows in processOutput, so activeDuring has to be read between the two and
        // activeAfter at the end. Reading both after processOutput would hide the one-chunk lag
        // that the tests check.
        Chunk c{};
        voice->processModulation();
        c.sounding = voice->isSounding();
        c.activeDuring = voice->isActive();
        c.state = voice->getEnvelope (0).getState();
        voice->processLfo (0);
        voice->processLfo (1);
        voice->processOutput();
        c.activeAfter = voice->isActive();
        trigger.set (0.0f); // a trigger lasts one chunk
        return c;
    }

    // True when every level stage and amplifier matches. With a mix of states both
    // modulesSwitchedOn (true) and modulesSwitchedOn (false) are false, so a test must ask for the
    // state it wants rather than negate the other.
    bool modulesSwitchedOn (bool on) const
    {
        for (int s = 0; s < EngineVoice::numLevelStages; ++s)
            if (voice->getLevelStage (s).isSwitchedOn() != on)
                return false;
        for (int a = 0; a < EngineVoice::numAmplifiers; ++a)
            if (voice->getAmplifier (a).isSwitchedOn() != on)
                return false;
        return true;
    }

    // Gate and trigger ids follow the engine's output port numbers; 107 is the voiceGate output.
    static constexpr int gateId = 107;
    static constexpr int triggerId = 106;
    std::unique_ptr<EngineVoice> voice;
    Source gate, trigger;
    // Belongs to the voice, so it is valid only until SetUp builds the next one.
    OutputPort* envelopeOut = nullptr;
};
} // namespace

TEST_F (GatedVoice, StartsInTheChunkOfItsTriggerAndStopsUnitsOneChunkAfterEG1Ends)
{
    // A chunk without a note comes first, to show that the voice is silent until its trigger.
    auto first = runChunk();
    EXPECT_EQ (first.sounding, 0u);
    EXPECT_EQ (first.activeAfter, 0u);

    noteOn();
    // No chunk of delay is allowed at the start: trigger, sounding and active must fall in the
    // same chunk.
    first = runChunk();
    EXPECT_EQ (first.sounding, 1u);
    EXPECT_EQ (first.activeDuring, 1u);
    EXPECT_TRUE (modulesSwitchedOn (true));

    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (runChunk().sounding, 1u);
    noteOff();

    // Find chunk n, the first after which EG1 is done or idle.
    Chunk previous = first;
    // Stays -1 if EG1 does not end within 200 chunks; the loop then stops and the ASSERT after it
    // reports the failure instead of hanging.
    int n = -1;
    for (int chunk = 0; chunk < 200 && n < 0; ++chunk)
    {
        const auto c = runChunk();
        if (c.state == EnvelopeModule::finishedState || c.state == EnvelopeModule::idleState)
        {
            n = chunk;
            // Sounding must drop in exactly this chunk, not earlier. Its units still run because
            // active is cleared only by processOutput.
            EXPECT_EQ (previous.sounding, 1u);
            EXPECT_EQ (c.sounding, 0u);     // not summed from chunk n on
            EXPECT_EQ (c.activeDuring, 1u); // its units still render chunk n
            EXPECT_EQ (c.activeAfter, 0u);
        }
        else
        {
            EXPECT_EQ (c.sounding, 1u) << "chunk " << chunk;
            EXPECT_EQ (c.activeDuring, 1u) << "chunk " << chunk;
        }
        previous = c;
    }
    ASSERT_GE (n, 0) << "EG1 never finished";
    EXPECT_TRUE (modulesSwitchedOn (false));
    // EG1 may have been seen as finished inside the chunk; by now each envelope, not just EG1,
    // must be back at idle so the next note starts from a clean state.
    for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
        EXPECT_EQ (voice->getEnvelope (e).getState(), EnvelopeModule::idleState) << "envelope " << e;

    // The first chunk in which the units do not run either, one after EG1 ended.
    const auto next = runChunk();
    EXPECT_EQ (next.sounding, 0u);
    EXPECT_EQ (next.activeDuring, 0u);
    EXPECT_EQ (voice->isEnvelopeRunning(), 0u);
}

TEST_F (GatedVoice, MonophonicVoiceStaysOnWhateverEG1Does)
{
    // Takes effect at once: the checks that follow run before any chunk has been processed.
    voice->setMonophonic (1);
    EXPECT_EQ (voice->isSounding(), 1u);
    EXPECT_EQ (voice->isActive(), 1u);
    EXPECT_TRUE (modulesSwitchedOn (true));

    // EG1 idle: a poly voice would stay silent, this one stays on.
    for (int i = 0; i < 5; ++i)
    {
        const auto c = runChunk();
        EXPECT_EQ (c.state, EnvelopeModule::idleState);
        EXPECT_EQ (c.sounding, 1u);
        EXPECT_EQ (c.activeAfter, 1u);
    }
    EXPECT_TRUE (modulesSwitchedOn (true));

    // Back in poly mode with EG1 idle, the voice drops out immediately. Only sounding and the
    // modules are checked here, as active needs the chunk below to follow.
    voice->setMonophonic (0);
    EXPECT_EQ (voice->isSounding(), 0u);
    EXPECT_TRUE (modulesSwitchedOn (false));
    EXPECT_EQ (runChunk().activeAfter, 0u);
}

TEST_F (GatedVoice, ResetClearsTheEnvelopesAndSilencesOnlyAPolyVoice)
{
    // The two modes differ only in what is still sounding after the reset.
    struct Case
    {
        uint32_t mono;
        uint32_t soundingAfter;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}})
    {
        // The fixture has already run SetUp once; calling it here gives each case a new voice, so
        // the mono case does not inherit the poly case's state.
        SetUp();
        if (c.mono != 0)
            voice->setMonophonic (1);
        noteOn();
        for (int i = 0; i < 3; ++i)
            runChunk();
        // Guards the test itself: without a running envelope, idle after reset would prove
        // nothing.
        ASSERT_EQ (voice->isEnvelopeRunning(), 1u);

        voice->reset();
        for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
            EXPECT_EQ (voice->getEnvelope (e).getState(), EnvelopeModule::idleState) << "mono " << c.mono;
        EXPECT_EQ (voice->isSounding(), c.soundingAfter) << "mono " << c.mono;
        EXPECT_EQ (voice->isActive(), 1u) << "mono " << c.mono; // active keeps its value until processOutput
        EXPECT_TRUE (modulesSwitchedOn (c.soundingAfter != 0)) << "mono " << c.mono;
    }
}

TEST_F (GatedVoice, ChunkProcessingDoesNotAllocate)
{
    Source audio (OutputPort::perSample);
    audio.set (0.5f);
    // Fetching the outputs counts a user on the amplifier and on LFO 0, so the loop measures
    // modules that are in use.
    voice->getOutput (Out::amplifier (0));
    voice->getOutput (Out::lfo (0, Out::lfoSum));
    voice->setLfoWaveFlags (0, 1, 0, 0, 0, 0, 0);
    noteOn();

    // Created after the setup, whose allocations are allowed. From here on connecting, setting a
    // route, running chunks, resetting and disconnecting must all do without the heap.
    AllocationCounter counter;
    voice->connect (In::amplifier (0, In::amplifierVcf1), 0, &audio.port, 0, 0);
    voice->setRouteParameter (In::amplifier (0, In::amplifierVcf1), 0, 0, 1.0f);
    for (int i = 0; i < 50; ++i)
    {
        // Releases the note partway, so that the measured run covers the release as well as the
        // attack and the held part.
        if (i == 20)
            noteOff();
        runChunk();
    }
    voice->reset();
    voice->disconnect (In::amplifier (0, In::amplifierVcf1), 0);
    EXPECT_EQ (counter.getCount(), 0);
}

// ---------------------------------------------------------------------------
// Audio: a note from the keyboard controller through EG1 and the amplifier

TEST (EngineVoiceAudio, KeyboardGateShapesTheAmplifierOutputWithEG1)
{
    // Used for the real controller and for the probe. Both must be set up identically, or the
    // probe's answer about voice allocation would not hold for the real one.
    auto setUpControls = [] (ControlSection& cs)
    {
        cs.prepare (kRate, kChunk, 16);
        for (int v = 0; v < 16; ++v)
            cs.keyboard().addVoice (v);
        cs.keyboard().setKeyRange (12, 127, -1);
        cs.keyboard().setPlayingMode (KeyboardController::modePoly, 1, 1);
    };
    ControlSection controls;
    setUpControls (controls);
    auto& keyboard = controls.keyboard();
    const NoteEvent middleC{60, 1, 100, -1};

    // Which voice the first note gets, asked of an identical controller.
    int target = -1;
    {
        // A separate controller is asked so that the real one is still untouched when its first
        // note arrives, after the silent chunks.
        ControlSection probe;
        setUpControls (probe);
        probe.keyboard().handleNoteEvent (middleC);
        // Stops at the first voice whose gate is high; if none is, target stays -1 and the ASSERT
        // below ends the test before it is used as an index.
        for (int v = 0; v < 16 && target < 0; ++v)
            if (probe.getVoiceSignal (ControlSignalKinds::toInt (ControlSignalKind::gate), 0, v)->first() > 0.5f)
                target = v;
    }
    ASSERT_GE (target, 0);

    // That voice's control signals as the engine publishes them: block-constant ports.
    auto publish = [&] (ControlSignalKind kind)
    {
        // Returned by value, but the copy still refers to the samples inside controls. Later note
        // events therefore reach the voice through the same port, with no new publish or connect.
        OutputPort port;
        port.publish (controls.getVoiceSignal (ControlSignalKinds::toInt (kind), 0, target)->samples.data(),
                      OutputPort::blockConstant, OutputPort::unipolar);
        return port;
    };
    OutputPort gate = publish (ControlSignalKind::gate);
    OutputPort trigger = publish (ControlSignalKind::trigger);

    auto voice = preparedVoice();
    constexpr float sustain = 0.5f;
    for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
    {
        voice->configureEnvelope (e, 0, 0, 0, 0, 0, 1.8f, 0.02f, 0.02f, 0.0001f);
        voice->setEnvelopeFlag (e, 1);
        voice->setEnvelopeAttack (e, 10.0f);
        voice->setEnvelopeDecay (e, 50.0f);
        voice->setEnvelopeSustain (e, sustain);
        voice->setEnvelopeRelease (e, 40.0f);
        voice->connect (In::envelope (e, In::envelopeGate), 107, &gate, 0, 0);
        voice->connect (In::envelope (e, In::envelopeTrigger), 106, &trigger, 0, 0);
    }
    // EG1 is the amplifier's gain control here, so the output level measured below traces the
    // envelope itself.
    const int envelopeInput = In::amplifier (0, In::amplifierEnvelope);
    voice->connect (envelopeInput, 65, voice->getOutput (Out::envelope (0, Out::envelopeLevel)), 1, 0);
    voice->setRouteParameter (envelopeInput, 65, 0, 1.0f);

    // A 1 kHz tone into the left amplifier's VCF1 input.
    Source tone (OutputPort::perSample);
    const int vcf1 = In::amplifier (0, In::amplifierVcf1);
    voice->connect (vcf1, 1, &tone.port, 0, 0);
    voice->setRouteParameter (vcf1, 1, 0, 1.0f);
    const OutputPort* left = voice->getOutput (Out::amplifier (0));
    ASSERT_NE (left, nullptr);

    // Carried from chunk to chunk so that the tone has no jumps at the chunk borders.
    double phase = 0.0;
    // Level of each chunk relative to the tone's, 0 where the voice is not summed.
    auto renderChunk = [&]
    {
        double in = 0.0, out = 0.0;
        // The buffer is filled before the voice runs, since the amplifier reads it in
        // processOutput.
        for (auto& s : tone.buffer)
        {
            s = static_cast<float> (std::sin (phase));
            phase += 2.0 * 3.14159265358979323846 * 1000.0 / kRate;
        }
        voice->processModulation();
        // Read between the two calls, the point at which the mix would decide whether to sum this
        // voice.
        const bool sounding = voice->isSounding() != 0;
        voice->processOutput();
        for (int i = 0; i < kChunk; ++i)
        {
            in += tone.buffer[static_cast<size_t> (i)] * tone.buffer[static_cast<size_t> (i)];
            // Summing squares of input and output over the same samples cancels the tone's own
            // shape: a steady gain of 0.5 yields sqrt (0.25) = 0.5. One chunk spans about one
            // period of 1 kHz, so the divisor is well above zero.
            out += left->data[i] * left->data[i];
        }
        // Comes after the voice has run, so that the voice has read this chunk's gate and trigger
        // before the controls move on.
        controls.endBlock();
        // An unsummed voice gives exactly 0, which is why the tests for silence may compare
        // without a tolerance.
        return sounding ? std::sqrt (out / in) : 0.0;
    };

    for (int i = 0; i < 10; ++i)
        ASSERT_EQ (renderChunk(), 0.0) << "silent before the note";

    keyboard.handleNoteEvent (middleC);
    std::vector<double> levels;
    for (int i = 0; i < 300; ++i) // 0.3 s held
        levels.push_back (renderChunk());
    // Same key as the note above with 0 in the second and third fields: this is its note-off.
    keyboard.handleNoteEvent (NoteEvent{60, 0, 0, -1});
    const size_t releaseStart = levels.size();
    for (int i = 0; i < 200; ++i)
        levels.push_back (renderChunk());

    // Attack: starts low, peaks near full level within about 20 ms.
    const auto peak = std::max_element (levels.begin(), levels.begin() + 40);
    EXPECT_LT (levels[1], 0.5);
    EXPECT_GT (*peak, 0.9);
    EXPECT_LE (peak - levels.begin(), 25);
    for (auto it = levels.begin() + 1; it < peak; ++it)
        EXPECT_GE (*it, *(it - 1)) << "attack rises, chunk " << (it - levels.begin());
    // Sustain: the held note settles at the sustain level.
    EXPECT_NEAR (levels[releaseStart - 1], sustain, 0.02);
    // Release: falls away, and the voice stops being summed.
    for (size_t i = releaseStart + 1; i < releaseStart + 20; ++i)
        EXPECT_LE (levels[i], levels[i - 1]) << "release falls, chunk " << i;
    // Forty chunks are about 40 ms, so the level should be 0.5 / e, about 0.184.
    EXPECT_NEAR (levels[releaseStart + 40], sustain * std::exp (-1.0), 0.03); // one 40 ms time constant
    // Three time constants leave 0.5 * exp (-3), about 0.025, comfortably under the limit.
    EXPECT_LT (levels[releaseStart + 120], 0.05);
    EXPECT_EQ (levels.back(), 0.0);
    EXPECT_EQ (voice->isSounding(), 0u);
}

// ---------------------------------------------------------------------------
// Spread

TEST (EngineVoiceSpread, PrepareAdvancesTheSharedSequenceByOneStep)
{
    // Earlier tests in the same process have moved the sequence, so the expected value is derived
    // from the state found here.
    const double before = EngineVoice::getVoiceSpreadState();
    auto voice = preparedVoice();
    EXPECT_EQ (EngineVoice::getVoiceSpreadState(), EngineVoice::voiceSpreadStep (before));
}

TEST (EngineVoiceSpread, RestartPutsTheSequenceBackAtItsStart)
{
    // Moves the sequence away from its start first; otherwise a restart that did nothing could
    // pass.
    for (int i = 0; i < 3; ++i)
        EngineVoice::advanceVoiceSpread();
    EngineVoice::restartVoiceSpread();
    EXPECT_EQ (EngineVoice::getVoiceSpreadState(), EngineVoice::spreadStart);
    auto voice = preparedVoice();
    EXPECT_EQ (EngineVoice::getVoiceSpreadState(), EngineVoice::voiceSpreadStep (EngineVoice::spreadStart));
}

TEST (EngineVoiceSpread, SuccessiveVoicesDifferAndOneVoiceSharesItsTimeScale)
{
    constexpr float amount = 0.2f;
    std::vector<std::unique_ptr<EngineVoice>> voices;
    // The voices are prepared before the loop below because each prepare also takes a step. Doing
    // it inside would be harmless only if the state were read afterwards.
    for (int v = 0; v < 4; ++v)
        voices.push_back (preparedVoice());

    std::vector<float> factors;
    for (auto& voice : voices)
    {
        // applySpread takes two steps from here: the first value, x1, sets the spread factor, and
        // the second, x2, sets the time scale. The test replays both with voiceSpreadStep.
        const double stored = EngineVoice::getVoiceSpreadState();
        voice->applySpread (amount);
        const double x1 = EngineVoice::voiceSpreadStep (stored);
        const double x2 = EngineVoice::voiceSpreadStep (x1);
        EXPECT_EQ (EngineVoice::getVoiceSpreadState(), x2);

        const float factor = voice->getSpreadFactor();
        // With amount 0.2 this is 1 - 0.0004 * x1, hence the range from 0.9996 to 1.
        EXPECT_FLOAT_EQ (factor, static_cast<float> (1.0 - 2.0 * x1 * 0.001 * amount));
        // x1 lies within 1e-13 of 0 and 1, where the factor rounds to 1 and 0.9996f.
        EXPECT_GE (factor, 0.9996f);
        EXPECT_LE (factor, 1.0f);
        factors.push_back (factor);

        // Time scale 1 + 0.1 v with v = -0.5 x2 x amount, in [-0.1, 0).
        const float v = static_cast<float> (x2 * -2.0) * amount * 0.25f;
        EXPECT_LT (v, 0.0f);
        EXPECT_GE (v, -0.1f);
        // At v = -0.1 the 44.1 samples per millisecond shrink by 1 percent to 43.659. The
        // envelopes must share this one value, or the stages of a voice would drift against each
        // other.
        const double samplesPerMs = kRate / 1000.0 * (1.0f + 0.1f * v);
        for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
            EXPECT_DOUBLE_EQ (voice->getEnvelope (e).getSamplesPerMs(), samplesPerMs) << "envelope " << e;
        // The LFOs take the same v, weighted by their own seeds; the rate value
        // is still its default, 0.2 as a float (0.1 Hz).
        for (int l = 0; l < EngineVoice::numLfos; ++l)
        {
            const auto& lfo = voice->getLfo (l);
            // The seed differs from the shared v in that it is read from the LFO itself, so the
            // expected rate is right whatever seed it holds. Unspread, the base rate would be 0.5
            // * 0.2 = 0.1 Hz.
            const double rateScale = 1.0 - 0.2 * static_cast<double> (v) * lfo.getSeed();
            EXPECT_NEAR (lfo.getBaseRate(), 0.5 * static_cast<double> (0.2f) * rateScale, 1e-12) << "lfo " << l;
        }
    }
    // Only neighbours are compared; the test does not demand that all four factors are distinct.
    for (size_t i = 1; i < factors.size(); ++i)
        EXPECT_NE (factors[i], factors[i - 1]);
}

TEST (EngineVoiceSpread, ConcurrentPreparesLoseNoStep)
{
    constexpr int stepsPerThread = 2000;
    // The state depends on the number of steps, not on which thread took them, so 4000 steps in a
    // row predict the result of any interleaving. If two threads read the same state and both
    // wrote its successor, a step would be lost and the end value would differ.
    double expected = EngineVoice::getVoiceSpreadState();
    for (int i = 0; i < 2 * stepsPerThread; ++i)
        expected = EngineVoice::voiceSpreadStep (expected);

    auto advance = []
    {
        for (int i = 0; i < stepsPerThread; ++i)
            EngineVoice::advanceVoiceSpread();
    };
    std::thread a (advance), b (advance);
    // Both threads must have finished before the state is read for the comparison.
    a.join();
    b.join();
    EXPECT_EQ (EngineVoice::getVoiceSpreadState(), expected);
}

TEST (EngineVoiceSpread, StepClampsAtBothEnds)
{
    // The map 3.99996 * x * (1 - x) gives 0 for both 0 and 1, and from 0 it would never leave. The
    // lower clamp keeps the sequence moving.
    EXPECT_EQ (EngineVoice::voiceSpreadStep (0.0), EngineVoice::spreadLow);
    EXPECT_EQ (EngineVoice::voiceSpreadStep (1.0), EngineVoice::spreadLow);
    EXPECT_DOUBLE_EQ (EngineVoice::voiceSpreadStep (0.5), 0.99999); // the map's top stays under the upper clamp
    // An ordinary value that neither clamp touches, about 0.64.
    EXPECT_DOUBLE_EQ (EngineVoice::voiceSpreadStep (0.2), 3.99996 * 0.2 * 0.8);
}

// ---------------------------------------------------------------------------
// Settings and legacy fields

TEST (EngineVoiceSettings, PitchRatioSetsTheReferencePitchFromTheTuningOffset)
{
    struct Case
    {
        float ratio;
        float tuning;
        double tuningRatio;
    };
    // The rows fit 1 - tuning / 440: 44 gives 0.9 and -44 gives 1.1.
    for (const Case c : {Case{1.0f, 0.0f, 1.0}, Case{1.0f, 44.0f, 0.9}, Case{1.059463094f, -44.0f, 1.1}})
    {
        auto voice = preparedVoice();
        voice->setPitchRatio (c.ratio, c.tuning);
        EXPECT_FLOAT_EQ (voice->getPitchRatio(), c.ratio);
        EXPECT_DOUBLE_EQ (voice->getTuningRatio(), c.tuningRatio);
        // The pitch ratio has no part in the reference pitch. The last row has a ratio of 1.059
        // but expects 1.1 * 261.62, about 287.78. The long constant is 261.62f written out as a
        // double.
        EXPECT_FLOAT_EQ (voice->getReferencePitch(), static_cast<float> (c.tuningRatio * 261.6199951171875));
    }
}

TEST (EngineVoiceSettings, PrepareSetsTheLegacyDefaults)
{
    auto voice = preparedVoice();
    // These calls move the fields off their defaults, so the second prepare has to restore them
    // and cannot pass on values left from the first.
    voice->setPitchRatio (2.0f, 44.0f);
    voice->setLegacyFilter (1, 900.0, 0.5f, 0, 10, 1.0f, 0, 0);
    voice->setFilterFollow (1);
    voice->setMonophonic (1);
    voice->prepare (kRate, sineTable());

    EXPECT_EQ (voice->getReferencePitch(), 261.62f);
    EXPECT_EQ (voice->getTuningRatio(), 1.0);
    EXPECT_EQ (voice->getPitchRatio(), 1.0f);
    EXPECT_EQ (voice->getPitchFactor(), 1.0f);
    EXPECT_EQ (voice->getSpreadFactor(), 1.0f);
    EXPECT_EQ (voice->getFilterFollow(), 0u);
    EXPECT_EQ (voice->getFollowCutoff(), 500.0);
    EXPECT_EQ (voice->getStoredCutoff (0), 500.0);
    EXPECT_EQ (voice->getStoredCutoff (1), 500.0);
    EXPECT_EQ (voice->getBlockLength(), 44);
    // The flags are joined with a bitwise or, so the result is 0 only if all four are 0.
    EXPECT_EQ (voice->isSounding() | voice->isActive() | voice->isMonophonic() | voice->isEnvelopeRunning(), 0u);
}

TEST (EngineVoiceSettings, FilterFollowCopiesTheCutoffOnlyWhenSwitchedOn)
{
    auto voice = preparedVoice();
    voice->setLegacyFilter (0, 800.0, 0.2f, 0, 10, 1.0f, 0, 0);
    voice->setFilterFollow (1);
    EXPECT_EQ (voice->getFollowCutoff(), 800.0);

    voice->setLegacyFilter (0, 1200.0, 0.2f, 0, 10, 1.0f, 0, 0);
    voice->setFilterFollow (1); // already on: no copy
    EXPECT_EQ (voice->getFollowCutoff(), 800.0);
    voice->setFilterFollow (0); // off keeps the copy
    EXPECT_EQ (voice->getFilterFollow(), 0u);
    EXPECT_EQ (voice->getFollowCutoff(), 800.0);
    // Only the change from off to on copies the cutoff, so a new value is picked up by switching
    // off and on again.
    voice->setFilterFollow (1);
    EXPECT_EQ (voice->getFollowCutoff(), 1200.0);
}

TEST (EngineVoiceSettings, LegacyFilterOneTouchesOnlyItsStoredCutoff)
{
    auto voice = preparedVoice();
    voice->setLegacyFilter (0, 700.0, 0.5f, 0, 9, 1.0f, 0, 0);
    EXPECT_EQ (voice->getLegacyFilter().getSettings().cutoff, 700.0);
    // At resonance 0.5 this is 0.1 + 4.45 = 4.55, a straight line from 0.1 to 9.
    EXPECT_FLOAT_EQ (voice->getLegacyFilter().getSettings().q, 0.1f + 8.9f * 0.5f);

    // Every argument that could show differs from the first call, so a write that leaked into
    // filter 0 would be seen in the cutoff or in the type code.
    voice->setLegacyFilter (1, 3000.0, 1.0f, 0, 12, 1.0f, 0, 0);
    EXPECT_EQ (voice->getStoredCutoff (1), 3000.0);
    EXPECT_EQ (voice->getStoredCutoff (0), 700.0);
    EXPECT_EQ (voice->getLegacyFilter().getSettings().cutoff, 700.0);
    EXPECT_EQ (voice->getLegacyFilter().getSettings().typeCode, 9);
}

TEST (EngineVoiceSettings, OscillatorSettingsOfIndexOneOrTwoStayInTheVoice)
{
    auto voice = preparedVoice();
    // Range 11 has a factor of 1, so with tune 1 the frequency is the bare reference pitch.
    voice->setOscillatorRange (0, 11);
    voice->setOscillatorTune (0, 1.0f);
    const float frequency0 = voice->getLegacyOscillator().getFrequency();
    EXPECT_FLOAT_EQ (frequency0, 261.62f);

    // Index 1 and 2 values are stored and can be read back, but the one legacy oscillator listens
    // to index 0 alone.
    voice->setOscillatorTune (2, 3.5f);
    voice->setOscillatorRange (1, 7);
    voice->setOscillatorDetune (2, 1.01f);
    EXPECT_EQ (voice->getOscillatorTune (2), 3.5f);
    EXPECT_EQ (voice->getOscillatorTune (1), 0.0f);
    EXPECT_EQ (voice->getOscillatorTune (0), 1.0f);
    EXPECT_EQ (voice->getOscillatorRange (1), 7);
    EXPECT_EQ (voice->getOscillatorRange (2), 0);
    EXPECT_EQ (voice->getOscillatorDetune (2), 1.01f);
    EXPECT_EQ (voice->getOscillatorDetune (0), 1.0f);
    // Compared exactly: the frequency must not have been recomputed from another index's settings.
    EXPECT_EQ (voice->getLegacyOscillator().getFrequency(), frequency0);

    voice->setOscillatorWidth (2, 0.5f, 0, 0);
    voice->setOscillatorParameterB (1, 2.0f);
    // The first field differs from the later call's, so the mode check shows that index 2 is
    // ignored and index 0 is taken.
    voice->configureOscillator (2, {7, 1, 0, 1, 1, 0, 0, 0, 1});
    EXPECT_EQ (voice->getLegacyOscillator().getWidth(), 0.0f);
    EXPECT_EQ (voice->getLegacyOscillator().getParameterB(), 0.0f);
    EXPECT_EQ (voice->getOscillatorMode(), 0);
    voice->configureOscillator (0, {1, 1, 0, 1, 1, 0, 0, 0, 1});
    EXPECT_EQ (voice->getOscillatorMode(), 1);
}

TEST (EngineVoiceSettings, LegacyOscillatorFrequencyFollowsTheRangeCode)
{
    constexpr float tune = 1.5f, detune = 1.02f, ref = 261.62f;
    struct Case
    {
        int32_t range;
        float expected;
    };
    // Range 0 leaves out the reference pitch: 1.5 * 1.02 = 1.53. Range 1 is a line of its own,
    // about 11.809 - 1.862 = 9.947. The other codes multiply the reference by a factor, so range
    // 11 gives 1.02 * 261.62 * 1.5, about 400.28.
    const Case cases[] = {
        {0, tune * detune},
        {1, tune * 7.718f * detune - 1.8616f},
        {2, detune * ref * (1.0f / 128.0f) * tune},
        {8, detune * ref * 0.375f * tune},
        {11, detune * ref * tune},
        {12, detune * ref * 1.5f * tune},
        {18, detune * ref * 32.0f * tune},
        {19, detune * ref * tune}, // outside 0..18 counts as unity
        {-4, detune * ref * tune},
    };
    for (const auto& c : cases)
    {
        auto voice = preparedVoice();
        voice->setOscillatorTune (0, tune);
        voice->setOscillatorDetune (0, detune);
        voice->setOscillatorRange (0, c.range);
        EXPECT_FLOAT_EQ (voice->getLegacyOscillator().getFrequency(), c.expected) << "range " << c.range;
    }
}

TEST (EngineVoiceSettings, SettersReachTheNamedInstanceOnly)
{
    auto voice = preparedVoice();
    voice->setLevel (3, 0.25f, LevelModule::levelAParameter);
    voice->setPan (1, 0.75f, 2);
    // Index 7 is one past the last stage. The call must be ignored, and the loop below would show
    // 0.5 on any stage that it reached.
    voice->setLevel (7, 0.5f, 0); // no such stage
    voice->setPan (2, 0.5f, 0);   // no such amplifier
    voice->setMonophonic (1);     // switching on jumps to the parameters
    for (int s = 0; s < EngineVoice::numLevelStages; ++s)
        EXPECT_FLOAT_EQ (voice->getLevelStage (s).getCurrentLevelA(), s == 3 ? 0.25f : 1.0f) << "stage " << s;
    EXPECT_FLOAT_EQ (voice->getAmplifier (1).getCurrentGain (2), 0.75f);
    EXPECT_FLOAT_EQ (voice->getAmplifier (0).getCurrentGain (2), 1.0f);

    voice->setSampleRate (48000.0);
    // 48000 / 1000 = 48 samples per millisecond, for each envelope.
    for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
        EXPECT_DOUBLE_EQ (voice->getEnvelope (e).getSamplesPerMs(), 48.0);
    for (int l = 0; l < EngineVoice::numLfos; ++l)
        EXPECT_EQ (voice->getLfo (l).getSampleRate(), 48000.0);
}

TEST (EngineVoiceSettings, FreeBuffersReleasesTheModuleBuffers)
{
    auto voice = preparedVoice();
    voice->freeBuffers();
    // The port objects outlive their buffers, so a caller holding a port has to expect null data
    // after freeBuffers.
    EXPECT_EQ (voice->getEnvelope (0).outputPort (24).data, nullptr);
    EXPECT_EQ (voice->getLfo (1).outputPort (LfoModule::sumOutput)->data, nullptr);
    for (int s = 0; s < EngineVoice::numLevelStages; ++s)
        EXPECT_FALSE (voice->getLevelStage (s).isPrepared());
    // A second prepare brings the voice back.
    voice->prepare (kRate, sineTable());
    EXPECT_NE (voice->getEnvelope (0).outputPort (24).data, nullptr);
}

// ---------------------------------------------------------------------------
// LFOs

TEST (EngineVoiceLfo, ProcessLfoRunsOnlyTheNamedLfo)
{
    auto voice = preparedVoice();
    // Fetched through getOutput so that each LFO has a user, and kept to watch the values change.
    const OutputPort* outs[] = {voice->getOutput (Out::lfo (0, Out::lfoSum)),
                                voice->getOutput (Out::lfo (1, Out::lfoSum))};
    for (int l = 0; l < EngineVoice::numLfos; ++l)
    {
        // The rate value is halved: 20 * 0.5 * 1.0 = 10 Hz.
        voice->setLfoRate (l, 20.0f, 1.0); // 10 Hz
        voice->setLfoWaveFlags (l, 1, 0, 0, 0, 0, 0);
        voice->setLfoShape (l, 0.5f, l == 0 ? 1.0f : 0.3f);
    }

    struct Case
    {
        int lfo;
        bool firstMoves, secondMoves;
    };
    // -1 and 2 lie just outside the two LFOs and must move neither. They run first, while both
    // LFOs are still at their starting point.
    for (const Case c : {Case{-1, false, false}, Case{2, false, false}, Case{0, true, false}, Case{1, false, true}})
    {
        const float before[] = {outs[0]->data[0], outs[1]->data[0]};
        // Twenty chunks are about 20 ms, a fifth of a 10 Hz cycle, so an LFO that runs cannot have
        // come round to its old value.
        for (int i = 0; i < 20; ++i)
            voice->processLfo (c.lfo);
        EXPECT_EQ (outs[0]->data[0] != before[0], c.firstMoves) << "lfo " << c.lfo;
        EXPECT_EQ (outs[1]->data[0] != before[1], c.secondMoves) << "lfo " << c.lfo;
    }
    // The shape's depth reached LFO2 alone.
    EXPECT_FLOAT_EQ (voice->getLfo (0).getAmplitude(), 1.0f);
    EXPECT_FLOAT_EQ (voice->getLfo (1).getAmplitude(), 0.3f);
    EXPECT_NEAR (voice->getLfo (0).getRate(), 10.0, 1e-3);
}

TEST (EngineVoiceLfo, StateCopyMakesAVoiceFollowAnother)
{
    auto leader = preparedVoice();
    auto follower = preparedVoice();
    // Both voices get the same settings because the copied state holds only the running position,
    // not rate or waves.
    for (auto* v : {leader.get(), follower.get()})
    {
        v->getOutput (Out::lfo (0, Out::lfoSum));
        v->setLfoRate (0, 6.0f, 1.0);
        v->setLfoWaveFlags (0, 0, 1, 0, 0, 0, 0);
    }
    // Only the leader runs, so the two voices differ before the copy.
    for (int i = 0; i < 37; ++i)
        leader->processLfo (0);

    float phase = 0.0f, value = 0.0f;
    int32_t half = 0, square = 0;
    leader->getLfoState (0, phase, value, half, square);
    follower->setLfoState (0, phase, value, half, square);
    // Filled with -1 so that a getter which wrote nothing would be noticed.
    float phase2 = -1.0f, value2 = -1.0f;
    int32_t half2 = -1, square2 = -1;
    follower->getLfoState (0, phase2, value2, half2, square2);
    EXPECT_EQ (phase2, phase);
    EXPECT_EQ (value2, value);
    EXPECT_EQ (half2, half);
    EXPECT_EQ (square2, square);
    // An LFO index the voice does not have leaves the arguments alone.
    follower->getLfoState (2, phase2, value2, half2, square2);
    EXPECT_EQ (phase2, phase);
}
