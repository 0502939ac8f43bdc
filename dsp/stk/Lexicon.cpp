#include "dsp/stk/Lexicon.h"

#include "dsp/core/DSPHost.h"

#include <algorithm>
#include <cmath>

namespace stk
{
namespace
{
    // Values the tank stores in single precision.
    inline double single (double v) noexcept
    {
        float rounded = static_cast<float> (v);
        // GCC 12 at -O3 pairs the left and right tap sums into vector
        // operations and drops these roundings on the way; making the float
        // opaque to the optimiser keeps them (it emits no instruction).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        asm("" : "+x"(rounded));
#elif defined(__GNUC__) && defined(__aarch64__)
        asm("" : "+w"(rounded));
#endif
        return static_cast<double> (rounded);
    }

    // Nominal lengths at 29761 Hz: pre-delays, diffusers L and R, AP1..AP4, D1..D4.
    constexpr double nominalLengths[Lexicon::numLines] = {0,   0,   142,  107, 379,  277,  142,  107,  379,
                                                          277, 672, 1800, 908, 2656, 4453, 3720, 4217, 3163};
    constexpr int firstAllPass = 10;

    // Noise term scales: single(10^-4.5), single(10^-4), single(10^-3.5), and
    // the ceiling single(10^-1.5).
    constexpr float noiseScaleSmall = 3.16227766e-5f;
    constexpr float noiseScaleUnit = 1.0e-4f;
    constexpr float noiseScaleLarge = 3.16227766e-4f;
    constexpr float noiseCeiling = 0.0316227766f;

    // Output taps in nominal samples: left from D3, D3, AP4, D4, D1, AP2, D2;
    // right from D1, D1, AP2, D2, D3, AP4, D4.
    constexpr double tapsLeftNominal[7] = {266, 2974, 1913, 1996, 1990, 187, 1066};
    constexpr double tapsRightNominal[7] = {353, 3327, 1228, 2673, 2111, 335, 121};
    constexpr double tapGain = 0.6;

    // Modulator frequencies in Hz for M1..M4 and the all-pass each drives.
    constexpr double modulatorFrequencies[4] = {2.1, 1.97, 0.93, 1.3};
    constexpr int modulatedAllPass[4] = {0, 2, 1, 3};
} // namespace

Lexicon::Lexicon (DSPHost* dspHost)
    : Effect (dspHost), preDelayL (dspHost, 0.0, 4095),
      preDelayR (dspHost, 0.0, 4095), diffusersL{dspHost, dspHost, dspHost, dspHost},
      diffusersR{dspHost, dspHost, dspHost, dspHost}, allPasses{dspHost, dspHost, dspHost, dspHost},
      tankDelays{dspHost, dspHost, dspHost, dspHost}, modulators{SineWave (dspHost), SineWave (dspHost),
                                                                 SineWave (dspHost), SineWave (dspHost)},
      inputLowPassL (dspHost), inputLowPassR (dspHost), inputHighPassL (dspHost), inputHighPassR (dspHost),
      dampingA (dspHost), dampingB (dspHost), noise (dspHost, 0), inputFollower (dspHost)
{
    lines = {&preDelayL,     &preDelayR,     &diffusersL[0], &diffusersL[1], &diffusersL[2], &diffusersL[3],
             &diffusersR[0], &diffusersR[1], &diffusersR[2], &diffusersR[3], &allPasses[0],  &allPasses[1],
             &allPasses[2],  &allPasses[3],  &tankDelays[0], &tankDelays[1], &tankDelays[2], &tankDelays[3]};

    // The follower's corner stays at 1 kHz at 44.1 kHz whatever the rate.
    inputFollower.setCoefficient (OnePoleLP::coefficientFor (1000.0, 44100.0));

    const double rate = host->getDividedRate();
    contentRate = rate;
    updateDelays (rate);
    host->addClient (this);
}

Lexicon::~Lexicon()
{
    host->removeClient (this);
}

double Lexicon::getNominalLength (int index) noexcept
{
    return nominalLengths[index];
}

double Lexicon::getModulationCentre (int allPass) const noexcept
{
    for (int m = 0; m < 4; ++m)
        if (modulatedAllPass[m] == allPass)
            return modulators[static_cast<size_t> (m)].ownerValue;
    return 0.0;
}

unsigned long Lexicon::lineCapacityFor (int index, double rate) const noexcept
{
    if (index < 2)
        return static_cast<unsigned long> (std::ceil (maxPreDelaySeconds * rate)) + 1;

    const double largestScale = rate / nominalRate * maxSize;
    double nominal = nominalLengths[index];
    if (index >= firstAllPass && index < firstAllPass + 4)
        nominal += modulationDepth;
    // One sample beyond the longest length for the interpolation, one for rounding.
    return static_cast<unsigned long> (std::ceil (nominal * largestScale)) + 2;
}

void Lexicon::growLines (double rate)
{
    for (int i = 0; i < numLines; ++i)
    {
        const unsigned long needed = lineCapacityFor (i, rate);
        if (needed > lines[static_cast<size_t> (i)]->getMaximumDelay())
            lines[static_cast<size_t> (i)]->setMaximumDelay (needed);
    }
}

void Lexicon::reserve (double largestRate)
{
    if (largestRate <= reservedRate)
        return;
    growLines (largestRate);
    reservedRate = largestRate;
}

void Lexicon::prepare (const juce::dsp::ProcessSpec& spec)
{
    growLines (std::max (spec.sampleRate, workingRate));

    // Content written at another rate would come back at the wrong pitch: it
    // is resampled to the new one, so a tail goes on across an oversampling
    // change.
    if (workingRate != contentRate)
    {
        for (int i = 0; i < numLines; ++i)
            lines[static_cast<size_t> (i)]->resampleContent (workingRate / contentRate,
                                                             lineCapacityFor (i, workingRate));
        contentRate = workingRate;
    }

    preparedRate = spec.sampleRate;
    decaySmoother.prepare (spec);
    decaySmoother.setTime (static_cast<double> (0.0001f));

    for (auto* line : lines)
    {
        line->prepare (spec);
        line->setSmoothing (true);
    }

    highCutSmoother.prepare (spec);
    highCutSmoother.setTime (0.001);
    lowCutSmoother.prepare (spec);
    lowCutSmoother.setTime (0.001);
}

void Lexicon::updateDelays (double rate)
{
    growLines (rate);

    workingRate = rate;
    k = rate / nominalRate * size;
    depth = modulationDepth * k;

    for (int i = 2; i < numLines; ++i)
        lines[static_cast<size_t> (i)]->setTargetDelay (nominalLengths[i] * k);

    for (size_t m = 0; m < 4; ++m)
    {
        modulators[m].setFrequency (modulatorFrequencies[m]);
        // Centre on the new length, not on wherever the glide has got to.
        modulators[m].ownerValue = nominalLengths[firstAllPass + modulatedAllPass[m]] * k;
    }

    dampingA.setCutoff (dampingFrequency, rate);
    dampingB.setCutoff (dampingFrequency, rate);
    inputLowPassL.setCutoff (highCutFrequency, rate);
    inputLowPassR.setCutoff (highCutFrequency, rate);
    inputHighPassL.setCutoff (lowCutFrequency, rate);
    inputHighPassR.setCutoff (lowCutFrequency, rate);
    lastLowCut[0] = lastLowCut[1] = lastHighCut[0] = lastHighCut[1] = -1.0f;

    for (size_t t = 0; t < 7; ++t)
    {
        tapsL[t] = static_cast<unsigned long> (k * tapsLeftNominal[t]);
        tapsR[t] = static_cast<unsigned long> (k * tapsRightNominal[t]);
    }

    applyPreDelay();
}

void Lexicon::sampleRateChanged (double, double)
{
    updateDelays (host->getDividedRate());
}

void Lexicon::setPreDelay (double seconds)
{
    preDelay = std::clamp (seconds, 0.0, maxPreDelaySeconds);
    applyPreDelay();
}

void Lexicon::applyPreDelay() noexcept
{
    preDelayL.setTargetDelay (workingRate * preDelay);
    preDelayR.setTargetDelay (workingRate * preDelay);
}

void Lexicon::setDamping (double hz)
{
    dampingFrequency = hz;
    dampingA.setCutoff (hz, workingRate);
    dampingB.setCutoff (hz, workingRate);
}

void Lexicon::setSize (double newSize) noexcept
{
    size = std::clamp (newSize, 0.0, maxSize);
}

double Lexicon::allPassDiffuse (DelayL& line, double x, double g) noexcept
{
    const double d = line.lastOut();
    const double w = single (x + g * d);
    line.tick (w);
    return single (d - g * w);
}

void Lexicon::smoothCorners() noexcept
{
    // An unchanged corner keeps its coefficient.
    const auto lowCutL = static_cast<float> (lowCutSmoother.next (lowCutFrequency));
    const auto lowCutR = static_cast<float> (lowCutSmoother.next (lowCutFrequency));
    const auto highCutL = static_cast<float> (highCutSmoother.next (highCutFrequency));
    const auto highCutR = static_cast<float> (highCutSmoother.next (highCutFrequency));
    if (lowCutL != lastLowCut[0])
        inputHighPassL.setCutoff (static_cast<double> (lastLowCut[0] = lowCutL), workingRate);
    if (lowCutR != lastLowCut[1])
        inputHighPassR.setCutoff (static_cast<double> (lastLowCut[1] = lowCutR), workingRate);
    if (highCutL != lastHighCut[0])
        inputLowPassL.setCutoff (static_cast<double> (lastHighCut[0] = highCutL), workingRate);
    if (highCutR != lastHighCut[1])
        inputLowPassR.setCutoff (static_cast<double> (lastHighCut[1] = highCutR), workingRate);
}

inline double Lexicon::modulatedDelay (size_t m) noexcept
{
    return modulators[m].ownerValue + single (depth * modulators[m].tick());
}

bool Lexicon::isSilent() const noexcept
{
    for (const auto* line : lines)
        if (!line->holdsOnlyZeros())
            return false;
    for (const auto* lowPass : {&inputLowPassL, &inputLowPassR, &dampingA, &dampingB, &inputFollower})
        if (lowPass->getState() != 0.0f)
            return false;
    return inputHighPassL.getState() == 0.0f && inputHighPassR.getState() == 0.0f && lastFrame[0] == 0.0 &&
           lastFrame[1] == 0.0;
}

void Lexicon::skipSilence (int n, ModulatedGlideLanes::Path path) noexcept
{
    // Zeros through every stage of tick stay zeros: what moves is what does
    // not depend on the signal. Each part moves on its own, as it would over
    // n ticks.
    for (int i = 0; i < n; ++i)
    {
        smoothCorners();
        decaySmoother.next (decay);
        // Landed, the smoothers give the same values at every later tick.
        if (lowCutSmoother.getCurrent() == lowCutFrequency && highCutSmoother.getCurrent() == highCutFrequency &&
            decaySmoother.getCurrent() == decay)
            break;
    }
    noise.skip (n);
    DelayL* const modulated[4] = {&allPasses[modulatedAllPass[0]], &allPasses[modulatedAllPass[1]],
                                  &allPasses[modulatedAllPass[2]], &allPasses[modulatedAllPass[3]]};
    const FrameBuffer& table = modulators[0].getTableOf();
    const double d = depth;
    if (n > 1 && modulated[0]->isSmoothing() && modulated[1]->isSmoothing() && modulated[2]->isSmoothing() &&
        modulated[3]->isSmoothing())
    {
        // The four modulators and glides as one vector through the first
        // n - 1 ticks; the last one, which also leaves each line's read
        // position, as the scalar step.
        ModulatedGlideLanes::Lanes lanes;
        for (size_t m = 0; m < 4; ++m)
        {
            lanes.time[m] = modulators[m].getTime();
            lanes.rate[m] = modulators[m].getRate();
            lanes.centre[m] = modulators[m].ownerValue;
            lanes.glide[m] = modulated[m]->getSmoother().getCurrent();
            lanes.coefficient[m] = modulated[m]->getSmoother().getCoefficient();
        }
        ModulatedGlideLanes::step (lanes, d, SineWave::getTableValues(), static_cast<size_t> (n - 1), path);
        for (size_t m = 0; m < 4; ++m)
        {
            SineWave::Cursor cursor = modulators[m].getCursor();
            cursor.time = lanes.time[m];
            const double target = lanes.centre[m] + single (d * SineWave::tick (cursor, table));
            modulators[m].setCursor (cursor);
            modulated[m]->skipLastZeroTowards (static_cast<size_t> (n), lanes.glide[m], target);
        }
    }
    else if (n > 0)
    {
        // A single tick, or lines not yet prepared (no glides): each chain
        // on its own, the modulators' cursors in locals meanwhile.
        SineWave::Cursor cursors[4] = {modulators[0].getCursor(), modulators[1].getCursor(), modulators[2].getCursor(),
                                       modulators[3].getCursor()};
        const double centres[4] = {modulators[0].ownerValue, modulators[1].ownerValue, modulators[2].ownerValue,
                                   modulators[3].ownerValue};
        DelayL::skipZerosTowards (modulated, static_cast<size_t> (n),
                                  [&cursors, &centres, &table, d] (size_t m)
                                  { return centres[m] + single (d * SineWave::tick (cursors[m], table)); });
        for (size_t m = 0; m < 4; ++m)
            modulators[m].setCursor (cursors[m]);
    }
    // The other lines' targets hold still.
    for (int i = 0; i < numLines; ++i)
        if (i < firstAllPass || i >= firstAllPass + 4)
            lines[static_cast<size_t> (i)]->skipZeros (static_cast<size_t> (n));
}

double Lexicon::tick (double inL, double inR) noexcept
{
    // 1. Smoothed corners.
    smoothCorners();
    const double s = single (decaySmoother.next (decay));

    // 2. and 3. A trace of noise riding on the left input's envelope keeps the
    // tank from ringing on exact repeats; silence stays silence.
    const double q = static_cast<double> (inputFollower.process (static_cast<float> (inL)));
    float noiseScale = noiseScaleUnit;
    if (size < 1.0)
        noiseScale = noiseScaleSmall;
    else if (size > 1.0)
        noiseScale = noiseScaleLarge;
    const double gn =
        std::clamp (static_cast<double> (noiseScale) * noise.tick(), 0.0, static_cast<double> (noiseCeiling));
    const double inLeft = inL + q * gn * noiseGain;

    // 4. to 6. Pre-delay, band limiting and diffusion per channel.
    double xL = preDelayL.tick (inLeft);
    xL = static_cast<double> (inputHighPassL.process (static_cast<float> (xL)));
    xL = static_cast<double> (inputLowPassL.process (static_cast<float> (xL)));
    for (size_t i = 0; i < 4; ++i)
        xL = allPassDiffuse (diffusersL[i], xL, inputDiffusionL[i]);

    double xR = preDelayR.tick (inR);
    xR = static_cast<double> (inputHighPassR.process (static_cast<float> (xR)));
    xR = static_cast<double> (inputLowPassR.process (static_cast<float> (xR)));
    for (size_t i = 0; i < 4; ++i)
        xR = allPassDiffuse (diffusersR[i], xR, inputDiffusionR[i]);

    const double dd1 = decayDiffusion1;
    const double dd2 = decayDiffusion2;
    auto& ap1 = allPasses[0];
    auto& ap2 = allPasses[1];
    auto& ap3 = allPasses[2];
    auto& ap4 = allPasses[3];
    auto& d1 = tankDelays[0];
    auto& d2 = tankDelays[1];
    auto& d3 = tankDelays[2];
    auto& d4 = tankDelays[3];

    // 7. Tank half A, fed by the right input and the end of half B.
    double d = ap1.lastOut();
    double w = single (s * d4.lastOut() + xR + dd1 * d);
    ap1.setTargetDelay (modulatedDelay (0));
    ap1.tick (w);
    double y = single (d - dd1 * w);
    double z = static_cast<double> (dampingA.process (static_cast<float> (d1.tick (y))));
    d = ap2.lastOut();
    w = single (dd2 * d + s * z);
    ap2.setTargetDelay (modulatedDelay (2));
    ap2.tick (w);
    y = single (d - dd2 * w);
    d2.tick (y);

    // 8. Tank half B, fed by the left input and the end of half A.
    d = ap3.lastOut();
    w = single (s * d2.lastOut() + xL + dd1 * d);
    ap3.setTargetDelay (modulatedDelay (1));
    ap3.tick (w);
    y = single (d - dd1 * w);
    z = static_cast<double> (dampingB.process (static_cast<float> (d3.tick (y))));
    d = ap4.lastOut();
    w = single (dd2 * d + s * z);
    ap4.setTargetDelay (modulatedDelay (3));
    ap4.tick (w);
    y = single (d - dd2 * w);
    d4.tick (y);

    // 9. Output taps, summed in single precision in this order.
    double yL = single (tapGain * d3.tapOut (tapsL[0]));
    yL = single (yL + tapGain * d3.tapOut (tapsL[1]));
    yL = single (yL - tapGain * ap4.tapOut (tapsL[2]));
    yL = single (yL + tapGain * d4.tapOut (tapsL[3]));
    yL = single (yL - tapGain * d1.tapOut (tapsL[4]));
    yL = single (yL - tapGain * ap2.tapOut (tapsL[5]));
    yL = single (yL - tapGain * d2.tapOut (tapsL[6]));

    double yR = single (tapGain * d1.tapOut (tapsR[0]));
    yR = single (yR + tapGain * d1.tapOut (tapsR[1]));
    yR = single (yR - tapGain * ap2.tapOut (tapsR[2]));
    yR = single (yR + tapGain * d2.tapOut (tapsR[3]));
    yR = single (yR - tapGain * d3.tapOut (tapsR[4]));
    yR = single (yR - tapGain * ap4.tapOut (tapsR[5]));
    yR = single (yR - tapGain * d4.tapOut (tapsR[6]));

    // 10. Wet/dry.
    const double m = effectMix;
    const double dry = single (1.0 - m);
    lastFrame[0] = m * yL + dry * inLeft;
    lastFrame[1] = m * yR + dry * inR;
    return lastFrame[0];
}
} // namespace stk
