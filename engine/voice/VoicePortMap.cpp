/*
 * Builds two constant tables that turn a voice port number into a module family, an instance and
 * that module's own input or output number. The two make functions hand each port run, as a start
 * number and a list of local numbers, to placeInputs or placeOutputs, which fill consecutive
 * entries. A family with several instances repeats its list once per instance. The static_asserts
 * check sample entries, and the two lookups at the end check the range and copy an entry out.
 */
#include "engine/voice/VoicePortMap.h"

#include "dsp/modules/AmplifierModule.h"
#include "dsp/modules/EnvelopeModule.h"
#include "dsp/modules/LevelModule.h"
#include "dsp/modules/LfoModule.h"
#include "engine/routing/InputPortNumber.h"
#include "engine/routing/OutputPortNumber.h"

#include <array>
#include <cstddef>

namespace
{
using Family = VoicePortMap::Family;
using InputTarget = VoicePortMap::InputTarget;
using OutputTarget = VoicePortMap::OutputTarget;
using InputTable = std::array<InputTarget, static_cast<size_t> (InputPortNumbers::numVoicePorts)>;
using OutputTable = std::array<OutputTarget, static_cast<size_t> (OutputPortNumbers::numVoicePorts)>;

// Needs 0 <= local < 32. placeInputs passes each listed local number, and as the tables are
// evaluated at compile time, a negative or larger one stops the build.
constexpr uint32_t bit (int local) noexcept
{
    return 1u << static_cast<uint32_t> (local);
}

// Consecutive ports from `first` reach the module inputs in `locals`, in that
// order; trigger inputs and inputs without amount are given as bit masks.
template <size_t N>
constexpr void placeInputs (InputTable& table, int32_t first, Family family, int instance, const int8_t (&locals)[N],
                            uint32_t triggers = 0, uint32_t withoutAmount = 0) noexcept
{
    for (size_t i = 0; i < N; ++i)
    {
        // An index past the table also fails to compile, but overlapping runs do not: the later
        // placement replaces the earlier one, so a longer list or smaller stride must leave the
        // neighbouring ports free.
        auto& entry = table[static_cast<size_t> (first) + i];
        entry.family = family;
        entry.instance = static_cast<int8_t> (instance);
        entry.local = locals[i];
        // The masks are tested by local number, not by position in the list. With bit (6) | bit
        // (14) for the oscillator, the entries at first + 7 and first + 8 lose their amount,
        // because 6 and 14 stand there.
        entry.trigger = (triggers & bit (locals[i])) != 0;
        entry.takesAmount = (withoutAmount & bit (locals[i])) == 0;
    }
}

template <size_t N>
constexpr void placeOutputs (OutputTable& table, int32_t first, Family family, int instance,
                             const int8_t (&locals)[N]) noexcept
{
    for (size_t i = 0; i < N; ++i)
    {
        auto& entry = table[static_cast<size_t> (first) + i];
        entry.family = family;
        entry.instance = static_cast<int8_t> (instance);
        entry.local = locals[i];
    }
}

constexpr InputTable makeInputTable() noexcept
{
    using P = InputPortNumber;
    using InputPortNumbers::toInt;
    // Entries no run reaches keep the defaults: Family::none, but also takesAmount true, so family
    // has to be tested before the other fields mean anything.
    InputTable table{};

    // The legacy oscillator lists its pitch input 7 first; 6 (sync) and 14 keep
    // a single source and take no amount.
    constexpr int8_t oscillator[] = {7, 8, 9, 15, 16, 17, 18, 6, 14, 12, 13};
    placeInputs (table, toInt (P::legacyOscillator), Family::oscillator, 0, oscillator, 0, bit (6) | bit (14));

    // Level stages: control A, the signal, control B.
    constexpr int8_t level[] = {LevelModule::controlInputA, LevelModule::signalInput, LevelModule::controlInputB};
    for (int stage = 0; stage < VoicePortMap::numLevelStages; ++stage)
        placeInputs (table, toInt (P::levelStage0) + stage * InputPortNumbers::levelStageStride, Family::levelStage,
                     stage, level);

    // Low locals alternate with high ones: port offsets 0 to 4 reach locals 0, 3, 1, 4, 2, so 0
    // sits beside 3, 1 beside 4, and 2 comes last alone. The nine and thirteen input lists do the
    // same with distances of 5 and 7.
    constexpr int8_t five[] = {0, 3, 1, 4, 2};
    placeInputs (table, toInt (P::fiveInput), Family::fiveInput, 0, five);

    // Amplifiers: each gain modulation next to its signal, the envelope last.
    constexpr int8_t amplifier[] = {0, 4, 1, 5, 2, 6, AmplifierModule::envelopeInput};
    for (int side = 0; side < VoicePortMap::numAmplifiers; ++side)
        placeInputs (table, toInt (P::amplifierLeft) + side * InputPortNumbers::amplifierStride, Family::amplifier,
                     side, amplifier);

    constexpr int8_t nine[] = {0, 5, 1, 6, 2, 7, 3, 8, 4};
    placeInputs (table, toInt (P::nineInput), Family::nineInput, 0, nine);
    constexpr int8_t thirteen[] = {0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 6};
    placeInputs (table, toInt (P::thirteenInput), Family::thirteenInput, 0, thirteen);

    using E = EnvelopeModule;
    constexpr int8_t envelope[] = {
        E::gateInput,        E::triggerInput,          E::quickReleaseInput, E::spareTriggerInput,
        E::releaseTimeInput, E::attackTimeInput,       E::decayTimeInput,    E::sustainInput,
        E::holdTimeInput,    E::afterReleaseHoldInput, E::peakInput,         E::amountInput};
    constexpr uint32_t envelopeTriggers =
        bit (E::triggerInput) | bit (E::gateInput) | bit (E::spareTriggerInput) | bit (E::quickReleaseInput);
    // One mask serves as both arguments, so the first four ports of each envelope are triggers
    // without an amount, and the eight after them are plain inputs that take one.
    for (int index = 0; index < VoicePortMap::numEnvelopes; ++index)
        placeInputs (table, toInt (P::envelope1) + index * InputPortNumbers::envelopeStride, Family::envelope, index,
                     envelope, envelopeTriggers, envelopeTriggers);

    // LFOs: rate, AM, symmetry, then the gate (4) before the restart (3).
    constexpr int8_t lfo[] = {LfoModule::rateInput, LfoModule::amInput, LfoModule::symmetryInput, LfoModule::gateInput,
                              LfoModule::restartInput};
    constexpr uint32_t lfoTriggers = bit (LfoModule::restartInput) | bit (LfoModule::gateInput);
    for (int index = 0; index < VoicePortMap::numLfos; ++index)
        placeInputs (table, toInt (P::lfo1) + index * InputPortNumbers::lfoStride, Family::lfo, index, lfo, lfoTriggers,
                     lfoTriggers);

    constexpr int8_t single[] = {0};
    placeInputs (table, toInt (P::singleInput), Family::singleInput, 0, single);
    // Local 0 is not listed, so no voice port leads to the filter's input 0.
    constexpr int8_t filter[] = {1, 2, 3, 4};
    placeInputs (table, toInt (P::legacyFilter), Family::filter, 0, filter);
    constexpr int8_t two[] = {0, 1};
    placeInputs (table, toInt (P::twoInput), Family::twoInput, 0, two);
    return table;
}

constexpr OutputTable makeOutputTable() noexcept
{
    using P = OutputPortNumber;
    using OutputPortNumbers::toInt;
    OutputTable table{};

    constexpr int8_t oscillator[] = {0, 1, 2, 3, 4, 5};
    placeOutputs (table, toInt (P::legacyOscillator), Family::oscillator, 0, oscillator);
    // Single-output modules publish local output 0.
    constexpr int8_t only[] = {0};
    for (int stage = 0; stage < VoicePortMap::numLevelStages; ++stage)
        placeOutputs (table, OutputPortNumbers::levelStage (stage), Family::levelStage, stage, only);
    placeOutputs (table, toInt (P::fiveInput), Family::fiveInput, 0, only);
    for (int side = 0; side < VoicePortMap::numAmplifiers; ++side)
        placeOutputs (table, OutputPortNumbers::amplifier (side), Family::amplifier, side, only);
    placeOutputs (table, toInt (P::nineInput), Family::nineInput, 0, only);
    placeOutputs (table, toInt (P::thirteenInput), Family::thirteenInput, 0, only);

    // The list order sets the port order and the constants supply the module's numbering, so
    // renumbering outputs in EnvelopeModule leaves the port numbers as they are.
    constexpr int8_t envelope[] = {EnvelopeModule::envelopeOutput, EnvelopeModule::scaledOutput,
                                   EnvelopeModule::bipolarOutput, EnvelopeModule::scaledBipolarOutput};
    for (int index = 0; index < VoicePortMap::numEnvelopes; ++index)
        placeOutputs (table, toInt (P::envelope1) + index * OutputPortNumbers::envelopeStride, Family::envelope, index,
                      envelope);

    constexpr int8_t lfo[] = {LfoModule::sumOutput, LfoModule::sineOutput, LfoModule::squareOutput,
                              LfoModule::rampOutput, LfoModule::triangleOutput};
    for (int index = 0; index < VoicePortMap::numLfos; ++index)
        placeOutputs (table, toInt (P::lfo1) + index * OutputPortNumbers::lfoStride, Family::lfo, index, lfo);

    placeOutputs (table, toInt (P::singleInput), Family::singleInput, 0, only);
    placeOutputs (table, toInt (P::legacyFilter), Family::filter, 0, only);
    placeOutputs (table, toInt (P::twoInput), Family::twoInput, 0, only);
    return table;
}

// constexpr makes the compiler work out both tables, which lets the static_asserts below read them
// and leaves no start-up order to care about.
constexpr InputTable inputTable = makeInputTable();
constexpr OutputTable outputTable = makeOutputTable();

// The port names and the dispatch tables must agree.
static_assert (inputTable[InputPortNumbers::envelope (0, InputPortNumbers::envelopeGate)].local ==
               EnvelopeModule::gateInput);
// Plain numbers pin the port numbers themselves: shifting a whole run would move its names along
// and still satisfy the named checks, but not these.
static_assert (inputTable[217].trigger && !inputTable[217].takesAmount);
static_assert (inputTable[221].local == EnvelopeModule::releaseTimeInput && inputTable[221].takesAmount);
static_assert (inputTable[InputPortNumbers::amplifier (1, InputPortNumbers::amplifierEnvelope)].local ==
               AmplifierModule::envelopeInput);
static_assert (inputTable[InputPortNumbers::levelStage (1, InputPortNumbers::levelSignal)].local ==
               LevelModule::signalInput);
static_assert (inputTable[InputPortNumbers::lfo (0, InputPortNumbers::lfoRestart)].local == LfoModule::restartInput);
// Both ports lie in gaps that no run fills; a list or stride that grows into one breaks the build
// here.
static_assert (inputTable[253].family == Family::none && inputTable[332].family == Family::none);
static_assert (outputTable[OutputPortNumbers::envelope (0, OutputPortNumbers::envelopeScaled)].local ==
               EnvelopeModule::scaledOutput);
static_assert (outputTable[OutputPortNumbers::lfo (1, OutputPortNumbers::lfoTriangle)].local ==
               LfoModule::triangleOutput);
static_assert (outputTable[77].family == Family::none && outputTable[140].family == Family::none);
} // namespace

VoicePortMap::InputTarget VoicePortMap::input (int32_t inputPort) noexcept
{
    // The range is checked while the number is still signed, as the cast would turn -1 into a huge
    // index. A rejected port returns the same default entry as an unclaimed one, so callers need a
    // single test for Family::none.
    if (inputPort < 0 || inputPort >= InputPortNumbers::numVoicePorts)
        return {};
    return inputTable[static_cast<size_t> (inputPort)];
}

VoicePortMap::OutputTarget VoicePortMap::output (int32_t outputPort) noexcept
{
    if (outputPort < 0 || outputPort >= OutputPortNumbers::numVoicePorts)
        return {};
    return outputTable[static_cast<size_t> (outputPort)];
}
