/*
 * Builds the one section its mode names and forwards calls to it through a null check on that
 * section's pointer. The pointers are set in the constructor and cleared only in the destructor,
 * so the null checks stand in for testing the mode on each call. A call for another section does
 * nothing and returns a neutral value: null, false or zero. Chunks can also be split around
 * outside stepping, as start and finish for oscillators or begin and end for filters, and those
 * halves must be paired by the caller.
 */
#include "dsp/DSPUnit.h"

DSPUnit::DSPUnit (int32_t unitMode) : mode (unitMode)
{
    // A value outside 1 to 3, such as 0 or 4, builds nothing: all three pointers stay null and
    // every forwarded call, prepare included, is ignored.
    if (mode == oscillatorMode)
        oscillator = std::make_unique<OscillatorSection>();
    else if (mode == filterMode)
        filter = std::make_unique<FilterSection>();
    else if (mode == effectMode)
        effect = std::make_unique<EffectSection>();
}

DSPUnit::~DSPUnit()
{
    // At most one of these holds a section. The order matches what the member declarations would
    // give, so keep the two in step.
    effect.reset();
    filter.reset();
    oscillator.reset();
}

void DSPUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    // At most one branch can apply, so the order of the tests does not matter. The oscillator gets
    // the rate as a whole number, with the fraction cut off: 44100.9 becomes 44100.
    if (oscillator != nullptr)
        oscillator->prepare (static_cast<int> (spec.sampleRate));
    else if (filter != nullptr)
        filter->prepare (spec); // truncates the rate and resets the divisor itself
    else if (effect != nullptr)
        effect->prepare (spec);
}

void DSPUnit::processOscillator (float frequency, double& sawtooth, double& triangle, double& sine,
                                 double& square) noexcept
{
    // Without an oscillator the four references keep their old values, so a caller that may hold
    // another mode must initialise them.
    if (oscillator != nullptr)
        oscillator->processSample (frequency, sawtooth, triangle, sine, square);
}

void DSPUnit::processOscillatorChunk (float frequency, uint32_t waves, int n, double* sawtooth, double* triangle,
                                      double* sine, double* square, bool* wrapped) noexcept
{
    if (oscillator != nullptr)
        oscillator->processChunk (frequency, waves, n, sawtooth, triangle, sine, square, wrapped);
}

OscillatorSection::PhaseRun* DSPUnit::startOscillatorRun (float frequency, int n) noexcept
{
    // Null has two causes, a wrong mode or a run that cannot be split, and the caller cannot tell
    // them apart here.
    return oscillator != nullptr ? oscillator->startRun (frequency, n) : nullptr;
}

uint64_t DSPUnit::finishOscillatorRun (uint32_t waves, double* sawtooth, double* triangle, double* sine,
                                       double* square) noexcept
{
    return oscillator != nullptr ? oscillator->finishRun (waves, sawtooth, triangle, sine, square) : 0;
}

OscillatorSection::HeldSample DSPUnit::holdOscillatorRunEnd() const noexcept
{
    return oscillator != nullptr ? oscillator->holdRunEnd() : OscillatorSection::HeldSample{};
}

void DSPUnit::setOscillatorDraws (const int* draws) noexcept
{
    if (oscillator != nullptr)
        oscillator->setDraws (draws);
}

const int* DSPUnit::getOscillatorDrawCursor() const noexcept
{
    return oscillator != nullptr ? oscillator->getDrawCursor() : nullptr;
}

bool DSPUnit::isOscillatorReady() const noexcept
{
    return oscillator != nullptr && oscillator->isReady();
}

bool DSPUnit::takeCycleWrapped() noexcept
{
    return oscillator != nullptr && oscillator->takeCycleWrapped();
}

float DSPUnit::getSquareWidth() const noexcept
{
    // Outside oscillator mode the 0 looks the same as a real width of 0.
    return oscillator != nullptr ? oscillator->getSquareWidth() : 0.0f;
}

void DSPUnit::setSquareWidth (float w) noexcept
{
    if (oscillator != nullptr)
        oscillator->setSquareWidth (w);
}

void DSPUnit::newNoteOffset() noexcept
{
    if (oscillator != nullptr)
        oscillator->newNoteOffset();
}

void DSPUnit::resetPhases() noexcept
{
    if (oscillator != nullptr)
        oscillator->resetPhases();
}

void DSPUnit::setPhase (float v) noexcept
{
    if (oscillator != nullptr)
        oscillator->setPhase (v);
}

void DSPUnit::setModelVariant (int32_t n) noexcept
{
    if (oscillator != nullptr)
        oscillator->setVariant (n);
}

void DSPUnit::updateRates() noexcept
{
    if (oscillator != nullptr)
        oscillator->updateRates();
}

void DSPUnit::setBandLimitFactor (double factor) noexcept
{
    if (oscillator != nullptr)
        oscillator->setBandLimitFactor (factor);
}

void DSPUnit::processFilter (double& sample) noexcept
{
    // Without a filter the sample passes through unchanged.
    if (filter != nullptr)
        filter->processSample (sample);
}

void DSPUnit::processFilterChunk (double* samples, int n, const float* cutoffTargets,
                                  const float* resonanceTargets) noexcept
{
    if (filter != nullptr)
        filter->processChunk (samples, n, cutoffTargets, resonanceTargets);
}

bool DSPUnit::filterRunsInLanes() const noexcept
{
    // Ask this before beginFilterLanes, which loads the state-variable model's coefficients and
    // state whichever model is active.
    return filter != nullptr && filter->getBlock().runsInLanes();
}

void DSPUnit::beginFilterLanes (SVFilterLanes& lanes, int lane, const double* samples, int n,
                                const float* cutoffTargets, const float* resonanceTargets) noexcept
{
    // Goes straight to the filter block. This half already advances the parameter smoothers, so it
    // must be followed by endFilterLanes with the same lane and n, or the signal state stays
    // behind them.
    if (filter != nullptr)
        filter->getBlock().beginLanes (lanes, lane, samples, n, cutoffTargets, resonanceTargets);
}

void DSPUnit::endFilterLanes (const SVFilterLanes& lanes, int lane, double* samples, int n) noexcept
{
    // Replaces the filter's signal state with the lane's, so a state change made since
    // beginFilterLanes is lost.
    if (filter != nullptr)
        filter->getBlock().endLanes (lanes, lane, samples, n);
}

void DSPUnit::setCutoff (float hz) noexcept
{
    if (filter != nullptr)
        filter->setCutoff (hz);
}

void DSPUnit::setResonance (float r) noexcept
{
    if (filter != nullptr)
        filter->setResonance (r);
}

void DSPUnit::setFilterModel (int32_t m) noexcept
{
    if (filter != nullptr)
        filter->setFilterModel (m);
}

void DSPUnit::setFilterMode (int32_t t) noexcept
{
    if (filter != nullptr)
        filter->setFilterMode (t);
}

void DSPUnit::resetFilter() noexcept
{
    if (filter != nullptr)
        filter->reset();
}

void DSPUnit::processEffect (juce::AudioBuffer<double>& buffer) noexcept
{
    if (effect != nullptr)
        effect->process (buffer);
}

bool DSPUnit::passEffectSilence (int numChannels, int numSamples) noexcept
{
    return effect != nullptr && effect->passSilence (numChannels, numSamples);
}

void DSPUnit::setEffectAmount (float amount) noexcept
{
    if (effect != nullptr)
        effect->setPlateAmount (amount);
}

void DSPUnit::reserveEffect (double largestRate)
{
    if (effect != nullptr)
        effect->reserve (largestRate);
}

uint32_t DSPUnit::getPendingEffectWarnings() const noexcept
{
    // Only the effect's host is asked, so 0 from a unit in another mode says nothing about its own
    // section.
    return effect != nullptr ? effect->getHost().getPendingWarnings() : 0;
}

void DSPUnit::reportEffectWarnings()
{
    if (effect != nullptr)
        effect->getHost().reportWarnings();
}
