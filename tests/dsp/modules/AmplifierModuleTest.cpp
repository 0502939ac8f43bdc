/*
 * Checks the amplifier's output against gains worked out by hand and against a second amplifier
 * rendering the same input. A test connects sources to inputs under an id, gives each connection
 * an amount, sets gains by index and activates the module; process() then renders one block into
 * the port that getOutput() returned. Gains set before setActive() apply from the first sample
 * while later changes glide, so the order of these calls decides what a test measures. The last
 * part runs two amplifiers on shared sources, one with the single pass and one without, and
 * compares them bit for bit.
 */
#include "dsp/modules/AmplifierModule.h"

#include "ModuleTestSource.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{
constexpr int blockLength = 44;
constexpr int vcf1Input = AmplifierModule::firstSignalInput;

class AmplifierFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        amp.prepare (44100.0, blockLength);
        amp.setModes (1, 1); // the engine's set-up
        out = amp.getOutput();
    }

    void connect (int input, ModuleTestSource& s, int id, float amount, int kind = 0)
    {
        // The amount finds its connection through the same id and input, but the argument order
        // differs: connectInput() takes the input first, setInputAmount() the id first.
        amp.connectInput (input, &s.port, id, kind, 0);
        amp.setInputAmount (id, input, amount);
    }

    // Renders until every 10 ms glide has settled; returns the last block's rms ratio to `in`.
    double settledGain (int blocks = 200)
    {
        // 200 blocks are 8800 samples, about 20 time constants of 441 samples, which leaves e^-20
        // = 2e-9 of a gain step, far below the 1e-5 tolerances. The source is refilled before each
        // block, so both rms values belong to the last block and the waveform's phase cancels out
        // of the ratio.
        for (int b = 0; b < blocks; ++b)
        {
            vcf1.sine (100.0);
            amp.process();
        }
        return rmsOf (out->data, blockLength) / rmsOf (vcf1.buffer.data(), blockLength);
    }

    AmplifierModule amp;
    OutputPort* out = nullptr;
    ModuleTestSource vcf1{blockLength};
};
} // namespace

TEST_F (AmplifierFixture, EnvelopeScalesTheGainWeightedSignal)
{
    ModuleTestSource envelope (blockLength);
    envelope.set (0.8f);
    connect (vcf1Input, vcf1, 1, 1.0f);
    connect (AmplifierModule::envelopeInput, envelope, 65, 1.0f, 1);
    amp.setGain (0.5f, 0);
    amp.setActive (1);
    // Signal gain times envelope: 0.5 x 0.8 = 0.4.
    EXPECT_NEAR (settledGain(), 0.4, 1e-5);
    EXPECT_EQ (out->polarity, OutputPort::noPolarity);
    // An rms ratio is blind to a flipped sign or a shifted sample, so one sample is compared
    // directly as well.
    EXPECT_NEAR (out->data[7], 0.4f * vcf1.buffer[7], 1e-6f);
}

TEST_F (AmplifierFixture, WithoutEnvelopeTheMixIgnoresEnvelopeAndOutputGains)
{
    connect (vcf1Input, vcf1, 1, 1.0f);
    amp.setGain (0.5f, 0);
    amp.setGain (0.1f, AmplifierModule::envelopeGain);
    amp.setGain (0.2f, AmplifierModule::outputGain);
    amp.setActive (1);
    // With nothing on the envelope input the result is 0.5, not 0.5 x 0.1 x 0.2 = 0.01.
    EXPECT_NEAR (settledGain(), 0.5, 1e-5);
}

TEST_F (AmplifierFixture, EnvelopeAndOutputGainsApplyWithTheEnvelope)
{
    ModuleTestSource envelope (blockLength);
    envelope.set (1.0f);
    connect (vcf1Input, vcf1, 1, 1.0f);
    connect (AmplifierModule::envelopeInput, envelope, 65, 1.0f, 1);
    amp.setGain (0.5f, AmplifierModule::envelopeGain);
    amp.setGain (0.5f, AmplifierModule::outputGain);
    amp.setActive (1);
    // The signal gain is left at its initial 1, so the result is 0.5 x 0.5 = 0.25.
    EXPECT_NEAR (settledGain(), 0.25, 1e-5);
}

TEST_F (AmplifierFixture, NoSignalConnectionGivesSilence)
{
    ModuleTestSource envelope (blockLength);
    envelope.set (1.0f);
    connect (AmplifierModule::envelopeInput, envelope, 65, 1.0f, 1);
    amp.setActive (1);
    // The planted value proves that process() writes the silence; returning early would leave the
    // 1 in the buffer.
    out->data[9] = 1.0f;
    amp.process();
    for (int n = 0; n < blockLength; ++n)
        ASSERT_EQ (out->data[n], 0.0f) << n;
}

TEST_F (AmplifierFixture, MixesThreeSignalsWithTheirGains)
{
    ModuleTestSource vcf2 (blockLength), noise (blockLength);
    vcf1.set (1.0f);
    vcf2.set (2.0f);
    noise.set (-1.0f);
    connect (vcf1Input, vcf1, 1, 1.0f);
    // The amount scales the source before its gain does: 2.0 x 0.5 enters the mix as 1.0.
    connect (vcf1Input + 1, vcf2, 2, 0.5f);
    connect (vcf1Input + 2, noise, 3, 1.0f);
    amp.setGain (0.25f, 0);
    amp.setGain (0.5f, 1);
    amp.setGain (0.75f, 2);
    amp.setGain (0.3f, 5); // not a gain index: ignored
    amp.setActive (1);
    amp.process();
    // 0.25 + 0.5 - 0.75 is exactly 0, as these fractions have no rounding in binary. Sample 0 of
    // the first block already shows it, since the gains were set before activation.
    EXPECT_FLOAT_EQ (out->data[0], 0.25f * 1.0f + 0.5f * 1.0f - 0.75f);

    // A signal that loses its connection drops out of the mix.
    amp.disconnectInput (vcf1Input + 2, 3);
    amp.process();
    // What remains is 0.25 + 0.5, at the very first sample of the next block, so the lost signal
    // leaves without a fade.
    EXPECT_FLOAT_EQ (out->data[0], 0.75f);
}

namespace
{
class AmplifierPan : public ::testing::TestWithParam<float>
{
};
} // namespace

TEST_P (AmplifierPan, LinearPanLawSplitsTheSignal)
{
    // The engine sets g0 = (1 - pan)/2 on the left and (1 + pan)/2 on the right.
    const float pan = GetParam();
    // One module per side is fed from the same two sources. For pan 0.3 the gains are 0.35 on the
    // left and 0.65 on the right; at -1 the right side is silent.
    AmplifierModule left, right;
    ModuleTestSource vcf1 (blockLength), envelope (blockLength);
    envelope.set (1.0f);
    OutputPort* outs[2]{};
    AmplifierModule* amps[2]{&left, &right};
    for (int side = 0; side < 2; ++side)
    {
        auto& a = *amps[side];
        a.prepare (44100.0, blockLength);
        a.setModes (1, 1);
        outs[side] = a.getOutput();
        a.connectInput (vcf1Input, &vcf1.port, 1, 0, 0);
        a.setInputAmount (1, vcf1Input, 1.0f);
        a.connectInput (AmplifierModule::envelopeInput, &envelope.port, 65, 1, 0);
        a.setInputAmount (65, AmplifierModule::envelopeInput, 1.0f);
        a.setGain (side == 0 ? (1.0f - pan) / 2.0f : (1.0f + pan) / 2.0f, 0);
        a.setActive (1);
    }
    // Five blocks are enough because the gains precede setActive() and have nothing to glide from.
    for (int b = 0; b < 5; ++b)
    {
        vcf1.sine (50.0);
        left.process();
        right.process();
    }
    const double in = rmsOf (vcf1.buffer.data(), blockLength);
    EXPECT_NEAR (rmsOf (outs[0]->data, blockLength) / in, (1.0 - pan) / 2.0, 1e-6);
    EXPECT_NEAR (rmsOf (outs[1]->data, blockLength) / in, (1.0 + pan) / 2.0, 1e-6);
    // The two gains add up to 1, so the sides must sum to the input at each sample, which the rms
    // checks alone would not show.
    for (int n = 0; n < blockLength; ++n)
        ASSERT_NEAR (outs[0]->data[n] + outs[1]->data[n], vcf1.buffer[static_cast<size_t> (n)], 1e-6f);
}

INSTANTIATE_TEST_SUITE_P (Amplifier, AmplifierPan, ::testing::Values (-1.0f, -0.5f, 0.0f, 0.3f, 1.0f));

TEST_F (AmplifierFixture, PanModulationMultipliesTheSignalGain)
{
    // A bipolar block-constant source (an LFO) on gain input 0: x' = x + 0.5, f = x' a + 1 - a.
    ModuleTestSource lfo (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    lfo.set (-0.5f);
    connect (vcf1Input, vcf1, 1, 1.0f);
    connect (AmplifierModule::firstGainInput, lfo, 125, 0.5f, 2);
    amp.setGain (0.5f, 0);
    amp.setActive (1);
    // With x = -0.5, x' is 0 and the factor is 0 x 0.5 + 1 - 0.5 = 0.5, on top of the signal gain
    // of 0.5.
    EXPECT_NEAR (settledGain(), 0.5 * 0.5, 1e-5);

    lfo.set (0.5f); // x' = 1: factor 1
    EXPECT_NEAR (settledGain(), 0.5, 1e-5);
}

TEST_F (AmplifierFixture, GainChangesGlideWithTheTenMillisecondBlockCoefficientRampedAcrossTheBlock)
{
    connect (vcf1Input, vcf1, 1, 1.0f);
    // Activation comes before setGain() here, so the change glides down from the initial gain of 1
    // instead of applying at once.
    amp.setActive (1);
    amp.setGain (0.0f, 0);
    vcf1.set (1.0f);

    // Each block's step from 1 toward 0 is spread over its samples, so a pan
    // change does not jump between two samples.
    const float step = 1.0f - static_cast<float> (std::exp (-44.0 / 441.0));
    // The time constant is 441 samples, so a block of 44 covers 1 - e^(-44/441) = 0.095 of the
    // distance. The first block therefore ends at 0.905 and falls by about 0.00216 per sample.
    float blockStart = 1.0f;
    for (int block = 0; block < 3; ++block)
    {
        amp.process();
        const float blockEnd = blockStart * (1.0f - step);
        const float perSample = (blockStart - blockEnd) / static_cast<float> (blockLength);
        // The first sample is already one step down and the last one lands on the block's end
        // value, so the next block carries on without a repeated or skipped step.
        EXPECT_NEAR (out->data[0], blockStart - perSample, 1e-6f) << block;
        for (int n = 1; n < blockLength; ++n)
            ASSERT_NEAR (out->data[n - 1] - out->data[n], perSample, 1e-6f) << block << " " << n;
        EXPECT_NEAR (out->data[blockLength - 1], blockEnd, 1e-6f) << block;
        EXPECT_NEAR (amp.getCurrentGain (0), blockEnd, 1e-6f) << block;
        blockStart = blockEnd;
    }

    // Landed, the gain is a constant again.
    for (int b = 0; b < 2000; ++b)
        amp.process();
    // The comparison is exact: after 2000 blocks, about 200 time constants, the gain has to be 0
    // itself and not a tiny remainder.
    EXPECT_EQ (amp.getCurrentGain (0), 0.0f);
    for (int n = 0; n < blockLength; ++n)
        ASSERT_EQ (out->data[n], 0.0f) << n;
}

// One steady per-sample signal with the envelope multiplicative or off runs
// in one pass. Through pan moves, a second signal that comes and goes, an
// envelope that is unplugged, gain modulation, the additive mode and odd
// samples, the one pass must give the general passes' output and leave their
// gains and amounts, bit for bit.
namespace
{
struct PassCase
{
    const char* name;
    // Serves both as the offset from the first signal input and as the index of that signal's
    // gain.
    int signal;          // 0, 1, 2: VCF1, VCF2, noise
    int multiplicative;  // the engine's 1
    bool panMoves;       // the signal's gain changes at block 40
    bool secondJoins;    // another signal for blocks 60..80
    bool envelopeLeaves; // the envelope unplugged for blocks 100..130
    bool panModulated;   // the signal's gain modulated for blocks 140..160
    bool oddSamples;     // NaN, infinities, signed zeros, denormals
};

// The flags add to a common base: in each case the connection amount changes at block 20 and the
// output gain at block 50, so even the case without flags has moving values.
const PassCase passCases[] = {
    {"NoiseAtRest", 2, 1, false, false, false, false, false},
    {"Vcf1PanMoves", 0, 1, true, false, false, false, false},
    {"Vcf2SecondJoins", 1, 1, false, true, false, false, false},
    {"EnvelopeLeaves", 2, 1, true, false, true, false, false},
    {"PanModulated", 0, 1, false, false, false, true, false},
    {"Additive", 2, 0, true, true, false, false, false},
    {"OddSamples", 2, 1, false, true, true, false, true},
};

// One amplifier with the schedule of changes it goes through. It keeps references to the sources
// and the case, so these must outlive it; two instances built on the same sources read identical
// input.
struct PassAmp
{
    PassAmp (bool onePass, const PassCase& c, ModuleTestSource& signal, ModuleTestSource& other,
             ModuleTestSource& envelope, ModuleTestSource& pan)
        : c (c), signal (signal), other (other), envelope (envelope), pan (pan)
    {
        amp.setOnePass (onePass);
        amp.prepare (88200.0, blockLength);
        amp.setModes (1, c.multiplicative);
        out = amp.getOutput();
        amp.connectInput (vcf1Input + c.signal, &signal.port, 1, 0, 0);
        amp.setInputAmount (1, vcf1Input + c.signal, 0.9f);
        plugEnvelope();
        amp.setGain (0.3f, c.signal);
        amp.setGain (0.7f, AmplifierModule::envelopeGain);
        amp.setGain (1.2f, AmplifierModule::outputGain);
        amp.setActive (1);
    }

    void plugEnvelope()
    {
        amp.connectInput (AmplifierModule::envelopeInput, &envelope.port, 65, 1, 0);
        amp.setInputAmount (65, AmplifierModule::envelopeInput, 1.0f);
    }

    // Changes are made between blocks, just before process(). At 88200 Hz the 10 ms gain glide
    // spans about 20 blocks, so a step made at block 40 still has roughly 37 % to go when the
    // second signal joins at block 60.
    void block (int b)
    {
        // The modulo wraps noise (2) round to VCF1 (0), so the second signal gets an input of its
        // own.
        const int secondInput = vcf1Input + (c.signal + 1) % AmplifierModule::numSignals;
        if (b == 20)
            amp.setInputAmount (1, vcf1Input + c.signal, 0.4f); // the applied amount glides
        if (b == 40 && c.panMoves)
            amp.setGain (0.1f, c.signal);
        if (b == 50)
            amp.setGain (0.9f, AmplifierModule::outputGain);
        if (b == 60 && c.secondJoins)
        {
            amp.connectInput (secondInput, &other.port, 2, 0, 0);
            amp.setInputAmount (2, secondInput, 1.0f);
        }
        if (b == 80 && c.secondJoins)
            amp.disconnectInput (secondInput, 2);
        if (b == 100 && c.envelopeLeaves)
            amp.disconnectInput (AmplifierModule::envelopeInput, 65);
        if (b == 130 && c.envelopeLeaves)
            plugEnvelope();
        if (b == 140 && c.panModulated)
        {
            amp.connectInput (AmplifierModule::firstGainInput + c.signal, &pan.port, 3, 1, 0);
            amp.setInputAmount (3, AmplifierModule::firstGainInput + c.signal, 0.5f);
        }
        if (b == 160 && c.panModulated)
            amp.disconnectInput (AmplifierModule::firstGainInput + c.signal, 3);
        amp.process();
    }

    const PassCase& c;
    ModuleTestSource &signal, &other, &envelope, &pan;
    AmplifierModule amp;
    OutputPort* out = nullptr;
};

class AmplifierOnePass : public ::testing::TestWithParam<PassCase>
{
};

TEST_P (AmplifierOnePass, GivesWhatTheGeneralPassesGive)
{
    const auto& c = GetParam();
    ModuleTestSource signal (blockLength), other (blockLength), envelope (blockLength), pan (blockLength);
    pan.set (0.6f);
    PassAmp onePass (true, c, signal, other, envelope, pan);
    PassAmp general (false, c, signal, other, envelope, pan);
    const float odd[] = {std::nanf (""), INFINITY, -INFINITY, -0.0f, 0.0f, 1e-42f, -1e-42f, 3.0e38f};
    double heard = 0.0;
    for (int b = 0; b < 200; ++b)
    {
        signal.sine (41.0);
        other.sine (13.0);
        envelope.sine (900.0, 0.5);
        // The eight values sit five samples apart, at 0 to 35 in block 0, and never collide. They
        // move on by one sample per block, so within 44 blocks each value has been at each
        // position.
        for (size_t i = 0; c.oddSamples && i < std::size (odd); ++i)
            signal.buffer[(i * 5 + static_cast<size_t> (b)) % blockLength] = odd[i];
        onePass.block (b);
        general.block (b);
        SCOPED_TRACE (testing::Message() << "block " << b);
        // Bits are compared because == would call two equal NaNs different and would let -0 pass
        // for +0.
        ASSERT_EQ (std::memcmp (onePass.out->data, general.out->data, sizeof (float) * blockLength), 0);
        for (int index : {0, 1, 2, AmplifierModule::envelopeGain, AmplifierModule::outputGain})
        {
            const float a = onePass.amp.getCurrentGain (index), g = general.amp.getCurrentGain (index);
            ASSERT_EQ (std::memcmp (&a, &g, sizeof a), 0) << "gain " << index;
        }
        // Entry 0 is the connection made in the constructor, as the second signal goes to another
        // input. Its applied amount is the gliding value, which starts moving at block 20.
        const float a = (*onePass.amp.inputBus (vcf1Input + c.signal))[0].appliedAmount;
        const float g = (*general.amp.inputBus (vcf1Input + c.signal))[0].appliedAmount;
        ASSERT_EQ (std::memcmp (&a, &g, sizeof a), 0);
        // A NaN would spoil the running sum, so the odd-sample case is left out of it.
        if (!c.oddSamples)
            heard += rmsOf (onePass.out->data, blockLength);
    }
    // The comparison is of a real signal, not of silence.
    if (!c.oddSamples)
    {
        EXPECT_GT (heard, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, AmplifierOnePass, ::testing::ValuesIn (passCases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
