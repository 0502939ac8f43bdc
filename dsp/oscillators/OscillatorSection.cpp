#include "dsp/oscillators/OscillatorSection.h"

#include "dsp/core/FastTanh.h"
#include "dsp/oscillators/OscillatorChunkReads.h"
#include "platform/WinRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
void stepRun (OscillatorSection::PhaseRun& r) noexcept;
} // namespace

OscillatorSection::OscillatorSection()
    : oscillators{WTableOsc (&host), WTableOsc (&host), WTableOsc (&host), WTableOsc (&host)}
{
}

void OscillatorSection::prepare (int rate)
{
    host.setSampleRate (rate);

    // The first prepare in the process builds the shared bank; later ones only
    // look it up.
    if (bank == nullptr)
        bank = &WavetableBank::getShared();

    // The same four objects are reused, reset to what new ones would be, so
    // that a rate change on the audio thread allocates nothing.
    for (auto& osc : oscillators)
    {
        osc.reset();
        osc.setBandLimitFactor (bandLimitFactor);
    }
    oscillators[sawtoothOsc].setWavetable (bank->find (WavetableBank::sawtoothName));
    // The square is the difference of two sawtooth reads.
    if (bank->find (WavetableBank::squareName) != nullptr)
        oscillators[squareOsc].setWavetable (bank->find (WavetableBank::sawtoothName));
    oscillators[triangleOsc].setWavetable (bank->find (WavetableBank::triangleName));
    oscillators[sineOsc].setWavetable (bank->find (WavetableBank::sineName));
    oscillatorsReady = true;

    sampleRate = static_cast<float> (rate);
    inverseRate = 1.0f / sampleRate;
    pitchDrift.setSampleRate (rate);
    levelDrift.setSampleRate (rate);
    // pull-back per second, step per sqrt(second), steps per second
    pitchDrift.setParameters (0.6f, 6.0f, 6.0f);
    levelDrift.setParameters (0.3f, 0.5f, 2.0f);
}

void OscillatorSection::setBandLimitFactor (double factor) noexcept
{
    for (auto& osc : oscillators)
        osc.setBandLimitFactor (factor);
    bandLimitFactor = oscillators[sawtoothOsc].getBandLimitFactor(); // as limited
}

void OscillatorSection::processSample (float frequency, double& sawtooth, double& triangle, double& sine,
                                       double& square) noexcept
{
    if (!oscillatorsReady)
    {
        sawtooth = lastSawtooth;
        triangle = lastTriangle;
        sine = lastSine;
        square = lastSquare;
        return;
    }

    // Written so that a NaN frequency plays at the lowest one too.
    const float f = frequency >= minFrequency ? std::min (frequency, maxFrequency) : minFrequency;

    float working = f;
    if (driftOn)
    {
        const float pitchCents = pitchDrift.tick();
        levelDrift.tick(); // kept running; its value is not used
        working = f * std::exp2 ((pitchCents + noteOffset) / 1200.0f);
    }
    else
    {
        skipDrift (1);
    }

    const float increment = std::clamp (inverseRate * working, 0.0f, 1.0f);
    for (auto& osc : oscillators)
        osc.setIncrement (increment);

    WTableOsc& master = oscillators[sineOsc];
    const double p = master.getPhase();
    oscillators[sawtoothOsc].setPhase (p);
    oscillators[triangleOsc].setPhase (p);
    oscillators[squareOsc].setPhase (p);

    const float sawOut = oscillators[sawtoothOsc].tick();
    const float triangleOut = oscillators[triangleOsc].tick();
    // The table is -0.999 sin: this is a rising sine with softened tops.
    const float sineOut = -FastTanh::tanh (1.2f * master.tick()) * sineGain;

    // The square's first read is the sawtooth's whenever both read the same
    // sub-table (always, unless a bank lacks the square).
    WTableOsc& squareOscillator = oscillators[squareOsc];
    squareOscillator.setSquareOffset (std::clamp (squareWidth, -1.0f, 1.0f));
    const WTableOsc& saw = oscillators[sawtoothOsc];
    const float squareOut = squareOscillator.getWavetable() == saw.getWavetable() &&
                                    squareOscillator.selectSubTable() == saw.selectSubTable()
                                ? squareOscillator.tickSquare (sawOut)
                                : squareOscillator.tickSquare();

    // Advance with a jitter of up to a quarter increment either way, smoothed
    // at 0.1 Hz so that it is a slow pitch wander rather than noise.
    double next = p + increment;
    const int draw = drawCursor != nullptr ? *drawCursor++ : platform::rand();
    const float jitter = static_cast<float> ((draw / static_cast<double> (platform::randMax) * 0.5 - 0.25) * increment);
    const float smoothedJitter = master.getJitterSmoother().process (jitter);
    next += smoothedJitter;
    // next - floor(next); the phase stays below 2, so floor is rarely needed.
    if (next >= 1.0 && next < 2.0)
        next -= 1.0;
    else if (!(next > 0.0 && next < 1.0))
        next -= std::floor (next);
    master.setPhase (next);
    if (p > next)
        cycleWrapped = true;

    lastSawtooth = sawOut;
    lastTriangle = triangleOut;
    lastSine = sineOut;
    lastSquare = squareOut;
    sawtooth = sawOut;
    triangle = triangleOut;
    sine = sineOut;
    square = squareOut;
}

void OscillatorSection::processChunk (float frequency, uint32_t waves, int n, double* sawtooth, double* triangle,
                                      double* sine, double* square, bool* wrapped) noexcept
{
    // A drifting pitch moves the increment every sample, and an unprepared
    // section only repeats its last outputs: both take the per-sample path.
    if (!oscillatorsReady || driftOn)
    {
        double scratch[numOscillators]{};
        for (int i = 0; i < n; ++i)
        {
            processSample (frequency, (waves & sawtoothWave) != 0 ? sawtooth[i] : scratch[0],
                           (waves & triangleWave) != 0 ? triangle[i] : scratch[1],
                           (waves & sineWave) != 0 ? sine[i] : scratch[2],
                           (waves & squareWave) != 0 ? square[i] : scratch[3]);
            const bool w = takeCycleWrapped();
            if (wrapped != nullptr)
                wrapped[i] = w;
        }
        return;
    }

    prepareRun (frequency, n);
    for (int start = 0; start < n; start += piece)
    {
        const int m = std::min (piece, n - start);
        stepRun (beginPiece (m));
        finishPiece (waves, start, sawtooth, triangle, sine, square, wrapped != nullptr ? wrapped + start : nullptr);
    }
}

OscillatorSection::PhaseRun* OscillatorSection::startRun (float frequency, int n) noexcept
{
    if (!oscillatorsReady || driftOn || n < 1 || n > piece)
        return nullptr;
    prepareRun (frequency, n);
    return &beginPiece (n);
}

uint64_t OscillatorSection::finishRun (uint32_t waves, double* sawtooth, double* triangle, double* sine,
                                       double* square) noexcept
{
    finishPiece (waves, 0, sawtooth, triangle, sine, square, nullptr);
    return run.wraps;
}

OscillatorSection::HeldSample OscillatorSection::holdRunEnd() const noexcept
{
    const WTableOsc& squareOscillator = oscillators[squareOsc];
    HeldSample held;
    held.sawtooth = oscillators[sawtoothOsc].getSelected();
    held.triangle = oscillators[triangleOsc].getSelected();
    held.sine = oscillators[sineOsc].getSelected();
    held.square = squareOscillator.getSelected();
    held.squareTable = squareOscillator.getWavetable() != nullptr;
    held.squareFromSaw = squareFromSaw;
    held.phase = run.n > 0 ? phases[static_cast<size_t> (run.n - 1)] : 0.0;
    held.squareOffset = squareOscillator.getSquareOffset();
    held.sineGain = sineGain;
    return held;
}

void OscillatorSection::readHeld (const HeldSample& held, double& sawtooth, double& triangle, double& sine,
                                  double& square) noexcept
{
    // processSample's reads, in its precision.
    const float sawOut = WTableOsc::readAt (held.sawtooth, held.phase);
    const float triangleOut = WTableOsc::readAt (held.triangle, held.phase);
    const float sineOut = -FastTanh::tanh (1.2f * WTableOsc::readAt (held.sine, held.phase)) * held.sineGain;
    const float squareOut =
        WTableOsc::squareAt (held.squareTable, held.square, held.squareOffset, held.phase,
                             held.squareFromSaw ? sawOut : WTableOsc::readAt (held.square, held.phase));
    sawtooth = sawOut;
    triangle = triangleOut;
    sine = sineOut;
    square = squareOut;
}

// Inlined into the chunk call, which the per-sample path makes one sample
// at a time.
// Inlined into the chunk call, which the per-sample path makes one sample at
// a time; likewise the two below and stepRun.
[[gnu::always_inline]] inline void OscillatorSection::prepareRun (float frequency, int n) noexcept
{
    const float f = frequency >= minFrequency ? std::min (frequency, maxFrequency) : minFrequency;
    runIncrement = std::clamp (inverseRate * f, 0.0f, 1.0f);
    // The same increment every sample: setting it once selects what n sets would.
    for (auto& osc : oscillators)
        osc.setIncrement (runIncrement);
    WTableOsc& sawOscillator = oscillators[sawtoothOsc];
    WTableOsc& squareOscillator = oscillators[squareOsc];
    squareOscillator.setSquareOffset (std::clamp (squareWidth, -1.0f, 1.0f));
    squareFromSaw = squareOscillator.getWavetable() == sawOscillator.getWavetable() &&
                    squareOscillator.selectSubTable() == sawOscillator.selectSubTable();
    skipDrift (n);
}

[[gnu::always_inline]] inline OscillatorSection::PhaseRun& OscillatorSection::beginPiece (int m) noexcept
{
    // The jitter runs in the per-sample order, since it shares its generator
    // with other sections: nothing else draws from it until the run is stepped.
    const int* draws = runDraws;
    if (drawCursor != nullptr)
    {
        draws = drawCursor;
        drawCursor += m;
    }
    else
        platform::randFill (runDraws, m);

    const OnePoleLP& jitterSmoother = oscillators[sineOsc].getJitterSmoother();
    run.phase = oscillators[sineOsc].getPhase();
    run.increment = runIncrement;
    run.coefficient = jitterSmoother.getCoefficient();
    run.state = jitterSmoother.getState();
    run.wrapPending = cycleWrapped;
    run.draws = draws;
    run.n = m;
    run.phases = phases.data();
    run.wraps = 0;
    return run;
}

namespace
{
[[gnu::always_inline]] inline void stepRun (OscillatorSection::PhaseRun& r) noexcept
{
    double p = r.phase;
    const float increment = r.increment;
    float jitterState = r.state;
    bool wrapPending = r.wrapPending;
    uint64_t wraps = 0;

    // OnePoleLP::step's input term, (1 - a) x jitter, for every sample first:
    // it does not depend on the recurrence, so the loop below keeps only
    // the serial part (the same operations in the same order).
    const double a = r.coefficient;
    const double oneMinusA = 1.0 - a;
    double inputTerm[OscillatorSection::maxRun];
    for (int i = 0; i < r.n; ++i)
    {
        const float jitter =
            static_cast<float> ((r.draws[i] / static_cast<double> (platform::randMax) * 0.5 - 0.25) * increment);
        inputTerm[i] = oneMinusA * static_cast<double> (jitter);
    }

    // A wrap still pending marks the run's first sample.
    if (r.n > 0 && wrapPending)
    {
        wraps = 1;
        wrapPending = false;
    }
    for (int i = 0; i < r.n; ++i)
    {
        r.phases[i] = p;
        double next = p + increment;
        jitterState = static_cast<float> (inputTerm[i] + a * static_cast<double> (jitterState));
        next += jitterState;
        if (next >= 1.0 && next < 2.0)
            next -= 1.0;
        else if (!(next > 0.0 && next < 1.0))
            next -= std::floor (next);
        wraps |= static_cast<uint64_t> (p > next) << i;
        p = next;
    }
    r.phase = p;
    r.state = jitterState;
    r.wrapPending = wrapPending;
    r.wraps = wraps;
}
} // namespace

void OscillatorSection::stepPhases (PhaseRun& r) noexcept
{
    stepRun (r);
}

[[gnu::always_inline]] inline void OscillatorSection::finishPiece (uint32_t waves, int start, double* sawtooth,
                                                                   double* triangle, double* sine, double* square,
                                                                   bool* wrapped) noexcept
{
    WTableOsc& master = oscillators[sineOsc];
    WTableOsc& sawOscillator = oscillators[sawtoothOsc];
    WTableOsc& triangleOscillator = oscillators[triangleOsc];
    WTableOsc& squareOscillator = oscillators[squareOsc];
    master.getJitterSmoother().setState (run.state);
    cycleWrapped = run.wrapPending;
    const int m = run.n;
    if (wrapped != nullptr)
        for (int i = 0; i < m; ++i)
            wrapped[i] = (run.wraps >> i & 1u) != 0;
    const bool needSaw = (waves & (sawtoothWave | squareWave)) != 0;

    // Four samples side by side where the phases allow (see
    // OscillatorChunkReads); the rest, and every read without a filled
    // sub-table (none before the section is prepared), the scalar way.
    // A call for a single sample (the per-sample modulation's) has none.
    const bool groups = m >= OscillatorChunkReads::width;
    const SubTable* sawTable = groups ? sawOscillator.getSelected() : nullptr;
    const SubTable* triangleTable = groups ? triangleOscillator.getSelected() : nullptr;
    const SubTable* sineTable = groups ? master.getSelected() : nullptr;
    const SubTable* squareTable = groups ? squareOscillator.getSelected() : nullptr;
    // read (i) for each sample of the groups of four a vector read left (bit
    // g of done: samples 4g to 4g + 3), a group at a time.
    const auto forScalar = [m] (uint32_t done, auto&& read)
    {
        constexpr int w = OscillatorChunkReads::width;
        for (int g = 0; g * w < m; ++g)
            if (((done >> g) & 1u) == 0)
                for (int i = g * w; i < std::min (g * w + w, m); ++i)
                    read (i);
    };
    const double* at = phases.data();
    if (needSaw)
    {
        const uint32_t done = sawTable != nullptr ? OscillatorChunkReads::wave (*sawTable, at, m, sawValues.data()) : 0;
        forScalar (done, [&] (int i) { sawValues[static_cast<size_t> (i)] = sawOscillator.tickAt (at[i]); });
        lastSawtooth = sawValues[static_cast<size_t> (m - 1)];
        if ((waves & sawtoothWave) != 0)
            for (int i = 0; i < m; ++i)
                sawtooth[start + i] = sawValues[static_cast<size_t> (i)];
    }
    if ((waves & triangleWave) != 0)
    {
        double* out = triangle + start;
        const uint32_t done =
            triangleTable != nullptr ? OscillatorChunkReads::wideWave (*triangleTable, at, m, out) : 0;
        forScalar (done, [&] (int i) { out[i] = triangleOscillator.tickAt (at[i]); });
        lastTriangle = static_cast<float> (out[m - 1]);
    }
    if ((waves & sineWave) != 0)
    {
        double* out = sine + start;
        const uint32_t done = sineTable != nullptr ? OscillatorChunkReads::sine (*sineTable, at, m, sineGain, out) : 0;
        forScalar (done, [&] (int i) { out[i] = -FastTanh::tanh (1.2f * master.tickAt (at[i])) * sineGain; });
        lastSine = static_cast<float> (out[m - 1]);
    }
    if ((waves & squareWave) != 0)
    {
        double* out = square + start;
        // From the sawtooth's reads when both read one sub-table.
        const uint32_t done = squareFromSaw && squareTable != nullptr
                                  ? OscillatorChunkReads::square (*squareTable, squareOscillator.getSquareOffset(), at,
                                                                  sawValues.data(), m, out)
                                  : 0;
        forScalar (done,
                   [&] (int i)
                   {
                       out[i] = squareFromSaw
                                    ? squareOscillator.tickSquareAt (at[i], sawValues[static_cast<size_t> (i)])
                                    : squareOscillator.tickSquareAt (at[i], squareOscillator.tickAt (at[i]));
                   });
        lastSquare = static_cast<float> (out[m - 1]);
    }

    // Where n per-sample calls leave them: the followers at the last read
    // phase, the master one step on. (The reads above left them alone.)
    sawOscillator.setPhase (at[m - 1]);
    triangleOscillator.setPhase (at[m - 1]);
    squareOscillator.setPhase (at[m - 1]);
    master.setPhase (run.phase);
}

void OscillatorSection::skipDrift (int n) noexcept
{
    // The walks keep stepping, so that the shared generator gives the note
    // offsets the same values as if the drift were heard.
    DriftGenerator::skipTogether (pitchDrift, levelDrift, n);
}

void OscillatorSection::resetPhases() noexcept
{
    for (auto& osc : oscillators)
    {
        osc.setPhase (0.0);
        osc.setSquareOffset (0.0);
    }
}

void OscillatorSection::setPhase (float v) noexcept
{
    const double phase = v > 0.0f ? std::min (v, 1.0f) : 0.0f;
    for (auto& osc : oscillators)
        osc.setPhase (phase);
}

void OscillatorSection::setVariant (int n) noexcept
{
    variant = n;
    // The three oscillators of a voice differ slightly in sine level.
    sineGain = n == 1 ? 1.0f : (n == 2 ? 1.005f : 1.001f);
}

void OscillatorSection::newNoteOffset() noexcept
{
    noteOffset = 2.0f * static_cast<float> (std::clamp (gaussian.next(), -3.0, 3.0)) * noteOffsetScale;
}

void OscillatorSection::updateRates() noexcept
{
    // Re-derives the drift generators' rate values from the prepared rate:
    // the same numbers prepare set, so nothing audible changes.
    if (sampleRate > 0.0f)
    {
        pitchDrift.setSampleRate (sampleRate);
        levelDrift.setSampleRate (sampleRate);
    }
}

const WTableOsc* OscillatorSection::getOscillator (int index) const noexcept
{
    if (!oscillatorsReady || index < 0 || index >= numOscillators)
        return nullptr;
    return &oscillators[static_cast<size_t> (index)];
}
