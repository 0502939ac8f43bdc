#include "engine/voice/VoiceOscillator.h"

#include "VoiceUnitTestSources.h"
#include "platform/WinRandom.h"
#include "support/AllocationCounter.h"
#include "support/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kChunk = VoiceOscillator::chunkSize;
constexpr int kChunksPerSecond = 1002; // 44100 / 44, rounded down

// One oscillator at `hz`, its audio output taken, its voice active.
struct Vco
{
    explicit Vco (float hz, float wave = 0.0f, int number = 1)
    {
        osc.init (kRate, 0, number);
        audio = osc.getOutput (VoiceOscillator::audioOutput);
        osc.setTargetFrequency (hz);
        osc.setWave (wave);
        osc.beginChunk (true);
    }

    void chunk()
    {
        osc.beginChunk (true);
        osc.render();
    }

    void run (int chunks)
    {
        for (int c = 0; c < chunks; ++c)
            chunk();
    }

    std::vector<float> record (int chunks)
    {
        std::vector<float> out;
        for (int c = 0; c < chunks; ++c)
        {
            chunk();
            out.insert (out.end(), audio->data, audio->data + kChunk);
        }
        return out;
    }

    VoiceOscillator osc;
    const OutputPort* audio = nullptr;
};

// Counts the cycle starts of a unit over a number of chunks.
int countCycles (Vco& vco, int chunks)
{
    const OutputPort* cycles = vco.osc.getOutput (VoiceOscillator::cycleStartOutput);
    int count = 0;
    for (int c = 0; c < chunks; ++c)
    {
        vco.chunk();
        for (int i = 0; i < kChunk; ++i)
            count += cycles->data[i] == VoiceOscillator::cycleBegan ? 1 : 0;
    }
    return count;
}
} // namespace

//==============================================================================
// Morph

struct MorphCase
{
    float wave;
    std::array<float, 4> weights; // saw, square, triangle, sine, worked out from the blend's thirds
};

class OscillatorMorph : public ::testing::TestWithParam<MorphCase>
{
};

TEST_P (OscillatorMorph, WavePositionGivesTheBlendOfItsThird)
{
    const auto& c = GetParam();
    Vco vco (220.0f, c.wave);
    for (int s = 0; s < VoiceOscillator::numShapes; ++s)
    {
        // A voice that starts from rest starts on its targets.
        EXPECT_NEAR (vco.osc.getTargetWeight (s), c.weights[static_cast<size_t> (s)], 2e-5f) << "shape " << s;
        EXPECT_NEAR (vco.osc.getCurrentWeight (s), c.weights[static_cast<size_t> (s)], 2e-5f) << "shape " << s;
    }
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorMorph,
                          ::testing::Values (MorphCase{0.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
                                             // 1/3 sits just past the first third: 2 - 1.0001 square
                                             MorphCase{1.0f / 3.0f, {0.0f, 0.9999f, 0.0001f, 0.0f}},
                                             // 2/3: 2.9994 - 1.9996 triangle, 1.9996 - 1.9994 sine
                                             MorphCase{2.0f / 3.0f, {0.0f, 0.0f, 0.9998f, 0.0002f}},
                                             MorphCase{1.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
                                             MorphCase{0.5f, {0.0f, 0.49985f, 0.50015f, 0.0f}}));

TEST (VoiceOscillator, WaveZeroSoundsAsASawAndWaveOneAsASine)
{
    // A band-limited saw has its second harmonic at half the fundamental; the
    // soft-saturated sine has only odd harmonics.
    for (const float wave : {0.0f, 1.0f})
    {
        Vco vco (441.0f, wave);
        vco.run (10);
        const SpectrumAnalyser spectrum (vco.record (kChunksPerSecond), kRate);
        const double h1 = spectrum.amplitudeIn (431.0, 451.0);
        const double h2 = spectrum.amplitudeIn (872.0, 892.0);
        if (wave == 0.0f)
            EXPECT_NEAR (h2 / h1, 0.5, 0.03);
        else
            EXPECT_LT (h2 / h1, 0.001);
        EXPECT_GT (h1, 0.3);
    }
}

TEST (VoiceOscillator, MovingTheWaveGlidesTheBlendWithA50msTimeConstant)
{
    Vco vco (220.0f, 0.0f);
    vco.run (5);
    vco.osc.setWave (1.0f);
    vco.run (50); // 2200 samples, just under 50 ms at 44.1 kHz
    const float left = std::exp (-2200.0f / (50.0f * 44.1f));
    EXPECT_NEAR (vco.osc.getCurrentWeight (VoiceOscillator::sawShape), left, 1e-3f);
    EXPECT_NEAR (vco.osc.getCurrentWeight (VoiceOscillator::sineShape), 1.0f - left, 1e-3f);
    EXPECT_EQ (vco.osc.getTargetWeight (VoiceOscillator::sineShape), 1.0f);

    // Within 0.01 of the target the weights jump there and stop moving.
    vco.run (400);
    EXPECT_EQ (vco.osc.getCurrentWeight (VoiceOscillator::sawShape), 0.0f);
    EXPECT_EQ (vco.osc.getCurrentWeight (VoiceOscillator::sineShape), 1.0f);
}

TEST (VoiceOscillator, WithoutAnyWaveSettingTheOutputIsSilentNotStale)
{
    VoiceOscillator osc;
    osc.init (kRate, 0, 1);
    const OutputPort* audio = osc.getOutput (VoiceOscillator::audioOutput);
    osc.setTargetFrequency (440.0f);
    osc.beginChunk (true);
    osc.render();
    EXPECT_EQ (rmsOf (audio->data, kChunk), 0.0);
}

//==============================================================================
// Pitch and frequency

struct PitchCase
{
    float semitones;
    double ratio;
};

class OscillatorPitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P (OscillatorPitch, SemitonesScaleTheFrequency)
{
    const auto& c = GetParam();
    Vco vco (441.0f);
    TestSource one (OutputPort::blockConstant, 1.0f);
    vco.osc.connect (VoiceOscillator::pitchInput, &one.port, 12, 2);
    vco.osc.setConnectionAmount (c.semitones, VoiceOscillator::pitchInput, 12);
    vco.run (50); // the control sum settles with 1 ms per chunk

    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 441.0 * c.ratio, 441.0 * c.ratio * 1e-5);
    // And on the audio: cycles counted over one second.
    EXPECT_NEAR (countCycles (vco, kChunksPerSecond), 441.0 * c.ratio * kChunksPerSecond * kChunk / kRate, 2.0);
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorPitch,
                          ::testing::Values (PitchCase{0.0f, 1.0}, PitchCase{12.0f, 2.0}, PitchCase{-12.0f, 0.5},
                                             PitchCase{24.0f, 4.0}, PitchCase{7.0f, 1.4983070768766815}));

struct LinearFmCase
{
    double wanted; // Hz that the base plus the linear FM would give
    double heard;  // Hz after folding below 1 Hz and clamping
};

class OscillatorLinearFm : public ::testing::TestWithParam<LinearFmCase>
{
};

TEST_P (OscillatorLinearFm, FoldsBelowOneHertz)
{
    const auto& c = GetParam();
    Vco vco (100.0f);
    // Linear FM is in units of 440 Hz.
    TestSource fm (OutputPort::blockConstant, static_cast<float> ((c.wanted - 100.0) / 440.0));
    vco.osc.connect (VoiceOscillator::linearFmInput, &fm.port, 9, 0);
    vco.osc.setConnectionAmount (1.0f, VoiceOscillator::linearFmInput, 9);
    vco.run (60);
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), c.heard, 2e-3);
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorLinearFm,
                          ::testing::Values (LinearFmCase{-0.5, 2.5}, LinearFmCase{0.5, 1.5}, LinearFmCase{0.0, 2.0},
                                             LinearFmCase{1.5, 1.5}, LinearFmCase{250.0, 250.0},
                                             LinearFmCase{-30000.0, 16000.0}));

struct ClampCase
{
    float target;
    float semitones;
    double heard;
};

class OscillatorClamp : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P (OscillatorClamp, FrequencyStaysWithinPointOneTo16kHz)
{
    const auto& c = GetParam();
    Vco vco (c.target);
    TestSource one (OutputPort::blockConstant, 1.0f);
    vco.osc.connect (VoiceOscillator::pitchInput, &one.port, 1, 2);
    vco.osc.setConnectionAmount (c.semitones, VoiceOscillator::pitchInput, 1);
    vco.run (60);
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), c.heard, c.heard * 1e-5);
    EXPECT_NEAR (vco.osc.getPhaseIncrement(), c.heard / kRate, c.heard / kRate * 1e-5);
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorClamp,
                          ::testing::Values (ClampCase{0.01f, 0.0f, 0.1}, ClampCase{-5.0f, 0.0f, 0.1},
                                             ClampCase{20000.0f, 0.0f, 16000.0}, ClampCase{1000.0f, 120.0f, 16000.0},
                                             ClampCase{1.0f, -120.0f, 0.1}, ClampCase{15999.0f, 0.0f, 15999.0}));

TEST (VoiceOscillator, NonFiniteSettingsAreIgnored)
{
    Vco vco (300.0f, 0.0f);
    vco.osc.setTargetFrequency (std::nanf (""));
    vco.osc.setTargetFrequency (INFINITY);
    vco.osc.setWidth (std::nanf (""));
    vco.osc.setWave (-INFINITY);
    vco.osc.setGain (std::nanf (""));
    TestSource one (OutputPort::blockConstant, 1.0f);
    vco.osc.connect (VoiceOscillator::pitchInput, &one.port, 3, 2);
    vco.osc.setConnectionAmount (12.0f, VoiceOscillator::pitchInput, 3);
    vco.osc.setConnectionAmount (std::nanf (""), VoiceOscillator::pitchInput, 3);
    vco.run (60);

    EXPECT_EQ (vco.osc.getTargetFrequency(), 300.0f);
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 600.0, 600.0 * 1e-5);
    EXPECT_EQ (vco.osc.getCurrentWidth(), 0.1f);
    EXPECT_EQ (vco.osc.getTargetWeight (VoiceOscillator::sawShape), 1.0f);
    EXPECT_EQ (vco.osc.getGain(), 1.0f);
    // Shape numbers used as indexes are clamped.
    EXPECT_EQ (vco.osc.getTargetWeight (-3), vco.osc.getTargetWeight (VoiceOscillator::sawShape));
    EXPECT_EQ (vco.osc.getCurrentWeight (99), vco.osc.getCurrentWeight (VoiceOscillator::sineShape));
    EXPECT_EQ (vco.osc.getRoutes (7), nullptr);
}

//==============================================================================
// The pitch input's peak rule

struct PeakCase
{
    const char* name;
    std::vector<float> chunkPeaks; // per chunk: a source alternating +peak / -peak, semitones
    std::vector<bool> perSample;   // expected per-sample reading of each chunk
};

class OscillatorPitchPeak : public ::testing::TestWithParam<PeakCase>
{
};

TEST_P (OscillatorPitchPeak, AnAudioRateSourceIsReadOncePerChunkOnlyWhileItCreepsPastItsPeak)
{
    const auto& c = GetParam();
    Vco vco (220.0f);
    TestSource source (OutputPort::perSample);
    vco.osc.connect (VoiceOscillator::pitchInput, &source.port, 22, 2);
    vco.osc.setConnectionAmount (1.0f, VoiceOscillator::pitchInput, 22);
    for (size_t k = 0; k < c.chunkPeaks.size(); ++k)
    {
        for (int i = 0; i < kChunk; ++i)
            source.samples[static_cast<size_t> (i)] = (i % 2 == 0 ? 1.0f : -1.0f) * c.chunkPeaks[k];
        vco.chunk();
        EXPECT_EQ (vco.osc.isPerSample (VoiceOscillator::pitchInput), c.perSample[k]) << c.name << ", chunk " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (
    VoiceOscillator, OscillatorPitchPeak,
    ::testing::Values (
        // Steady and large: past the peak by more than 1.5 at once, then never past it.
        PeakCase{"steady 5", {5.0f, 5.0f, 5.0f, 5.0f}, {true, true, true, true}},
        // Steady and small: the first chunk creeps past 0 by less than 1.5.
        PeakCase{"steady 1", {1.0f, 1.0f, 1.0f, 1.0f}, {false, true, true, true}},
        // A slow rise creeps past the peak every chunk; when it stops it is audio-rate again.
        PeakCase{"slow rise", {0.5f, 1.0f, 1.5f, 2.0f, 2.0f, 1.0f}, {false, false, false, false, true, true}},
        // A jump of 1.5 or more is not a creep.
        PeakCase{"jump", {1.0f, 2.5f, 4.5f, 4.6f}, {false, true, true, false}},
        PeakCase{"silent", {0.0f, 0.0f}, {true, true}}),
    [] (const auto& info)
    {
        std::string name = info.param.name;
        std::replace (name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST (VoiceOscillator, ReadOnceSourcesAreNotCountedTwiceWhenAnotherMakesThePitchPerSample)
{
    Vco vco (220.0f);
    // Chunk 1: a creeping source (+1 constant) and a steady audio-rate one at 0
    // that does not exceed the peak, so the input is per-sample.
    TestSource creep (OutputPort::perSample, 1.0f), steady (OutputPort::perSample, 0.0f);
    vco.osc.connect (VoiceOscillator::pitchInput, &creep.port, 1, 2);
    vco.osc.connect (VoiceOscillator::pitchInput, &steady.port, 2, 2);
    vco.osc.setConnectionAmount (1.0f, VoiceOscillator::pitchInput, 1);
    vco.osc.setConnectionAmount (1.0f, VoiceOscillator::pitchInput, 2);
    vco.chunk();
    ASSERT_TRUE (vco.osc.isPerSample (VoiceOscillator::pitchInput));
    // One semitone, once.
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 220.0 * std::pow (2.0, 1.0 / 12.0), 1e-3);
}

// Cross-modulation over a one-second note: VCO2 (a sine at the chunk rate)
// modulates VCO1's pitch. Read per sample it gives sidebands at VCO1 +- VCO2;
// read once per chunk it would sample the same phase every time and give none.
struct CrossModCase
{
    float amount; // semitones per unit of VCO2
    int32_t rate; // how VCO2's output is offered
    bool sidebands;
};

class OscillatorCrossMod : public ::testing::TestWithParam<CrossModCase>
{
};

TEST_P (OscillatorCrossMod, SteadyCrossModulationKeepsItsSidebands)
{
    const auto& c = GetParam();
    const float chunkRate = static_cast<float> (kRate / kChunk);
    Vco vco1 (110.0f, 1.0f, 1);
    Vco vco2 (chunkRate, 1.0f, 2);

    OutputPort offered = *vco2.audio;
    offered.rate = c.rate;
    vco1.osc.connect (VoiceOscillator::pitchInput, &offered, 6, 2);
    vco1.osc.setConnectionAmount (c.amount, VoiceOscillator::pitchInput, 6);

    std::vector<float> note;
    for (int k = 0; k < kChunksPerSecond; ++k)
    {
        vco2.chunk();
        vco1.chunk();
        note.insert (note.end(), vco1.audio->data, vco1.audio->data + kChunk);
    }
    const SpectrumAnalyser spectrum (note, kRate);
    const double upper = spectrum.amplitudeIn (1050.0, 1350.0);
    if (c.sidebands)
        EXPECT_GT (upper, 0.001) << "amount " << c.amount;
    else
        EXPECT_LT (upper, 0.0003) << "amount " << c.amount;
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorCrossMod,
                          ::testing::Values (CrossModCase{24.0f, OutputPort::perSample, true},
                                             // Peak about 1.25: only the first chunk creeps past 0.
                                             CrossModCase{1.5f, OutputPort::perSample, true},
                                             // The same source offered block-constant: no sidebands.
                                             CrossModCase{1.5f, OutputPort::blockConstant, false}));

//==============================================================================
// Audio-rate inputs that hold still

namespace
{
// What a wave-0 oscillator plays when every sample is worked out on its own
// at one frequency: the bare unit stepped sample by sample, from the phase a
// voice starting from rest has.
std::vector<float> perSampleSaw (float hz, int chunks)
{
    DSPUnit unit{DSPUnit::oscillatorMode};
    unit.setModelVariant (1);
    unit.updateRates();
    unit.prepare ({kRate, static_cast<juce::uint32> (kChunk), 1});
    unit.resetPhases();
    std::vector<float> out;
    for (int i = 0; i < chunks * kChunk; ++i)
    {
        double saw = 0.0, triangle = 0.0, sine = 0.0, square = 0.0;
        unit.processOscillator (hz, saw, triangle, sine, square);
        out.push_back (static_cast<float> (saw));
    }
    return out;
}
} // namespace

struct SteadyInputCase
{
    const char* name;
    int input;
    float value; // every sample of the audio-rate source
    float amount;
};

class OscillatorSteadyInput : public ::testing::TestWithParam<SteadyInputCase>
{
};

// VCO1's FM route exists at an FM amount of 0 too, carrying zeros at audio
// rate: it must cost no per-sample work and change nothing in the sound.
TEST_P (OscillatorSteadyInput, AnAudioRateInputThatHoldsStillTakesTheChunkPathAndSoundsTheSame)
{
    const auto& c = GetParam();
    constexpr int chunks = 200;
    platform::srand (7);
    Vco vco (220.0f);
    TestSource source (OutputPort::perSample, c.value);
    vco.osc.connect (c.input, &source.port, 5, 2);
    vco.osc.setConnectionAmount (c.amount, c.input, 5);

    std::vector<float> heard;
    for (int k = 0; k < chunks; ++k)
    {
        vco.chunk();
        ASSERT_TRUE (vco.osc.isPerSample (c.input)) << c.name;
        ASSERT_EQ (vco.osc.getSamplesUpdated(), 1) << c.name << ", chunk " << k;
        heard.insert (heard.end(), vco.audio->data, vco.audio->data + kChunk);
    }

    const auto hz = static_cast<float> (vco.osc.getEffectiveFrequency());
    platform::srand (7);
    const auto reference = perSampleSaw (hz, chunks);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ (heard[i], reference[i]) << c.name << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorSteadyInput,
                          ::testing::Values (
                              // The FM route at amount 0: 48 semitones of a silent level stage.
                              SteadyInputCase{"silent_pitch", VoiceOscillator::pitchInput, 0.0f, 48.0f},
                              SteadyInputCase{"constant_pitch", VoiceOscillator::pitchInput, 0.25f, 12.0f},
                              SteadyInputCase{"silent_linear_fm", VoiceOscillator::linearFmInput, 0.0f, 1.0f},
                              SteadyInputCase{"constant_linear_fm", VoiceOscillator::linearFmInput, 0.1f, 1.0f},
                              SteadyInputCase{"silent_pwm", VoiceOscillator::pwmInput, 0.0f, 1.0f}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (VoiceOscillator, AnAudioRateInputIsFollowedSampleBySampleUntilItHolds)
{
    // A ramp that stops at sample 20 of each chunk: samples 0..20 each need
    // their own frequency, the rest repeat the last.
    Vco vco (220.0f);
    TestSource ramp (OutputPort::perSample);
    for (int i = 0; i < kChunk; ++i)
        ramp.samples[static_cast<size_t> (i)] = 0.1f * static_cast<float> (std::min (i, 20));
    vco.osc.connect (VoiceOscillator::pitchInput, &ramp.port, 4, 2);
    vco.osc.setConnectionAmount (1.0f, VoiceOscillator::pitchInput, 4);
    for (int k = 0; k < 3; ++k)
    {
        vco.chunk();
        EXPECT_EQ (vco.osc.getSamplesUpdated(), 21) << "chunk " << k;
        EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 220.0 * std::pow (2.0, 2.0 / 12.0), 1e-3);
    }
}

//==============================================================================
// Sync, enable, idle

struct SyncCase
{
    bool hardSync;
    bool vco1Enabled;
};

class OscillatorSync : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P (OscillatorSync, HardSyncGivesVco2ThePeriodOfVco1)
{
    const auto& c = GetParam();
    Vco vco1 (100.0f, 0.0f, 1);
    Vco vco2 (370.0f, 0.0f, 2);
    vco1.osc.setEnabled (c.vco1Enabled);
    const OutputPort* cycles = vco1.osc.getOutput (VoiceOscillator::cycleStartOutput);
    vco2.osc.connect (VoiceOscillator::syncInput, cycles, 8, 0);
    vco2.osc.setHardSync (c.hardSync);

    std::vector<float> out;
    std::vector<float> atSync;
    double vco1Energy = 0.0;
    int vco1Cycles = 0;
    for (int k = 0; k < kChunksPerSecond; ++k)
    {
        vco1.chunk();
        vco2.chunk();
        for (int i = 0; i < kChunk; ++i)
        {
            vco1Energy += std::abs (vco1.audio->data[i]);
            if (cycles->data[i] == VoiceOscillator::cycleBegan)
            {
                ++vco1Cycles;
                atSync.push_back (vco2.audio->data[i]);
            }
        }
        out.insert (out.end(), vco2.audio->data, vco2.audio->data + kChunk);
    }

    // A disabled VCO1 is silent but keeps running for the sync.
    EXPECT_EQ (vco1Energy == 0.0, !c.vco1Enabled);
    EXPECT_NEAR (vco1Cycles, 100, 2);

    const auto [low, high] = std::minmax_element (atSync.begin() + 1, atSync.end());
    const SpectrumAnalyser spectrum (out, kRate);
    const double own = spectrum.amplitudeIn (360.0, 380.0);
    const double master = spectrum.amplitudeIn (90.0, 110.0);
    if (c.hardSync)
    {
        // Every VCO1 cycle restarts VCO2 at the same point of its wave...
        EXPECT_LT (*high - *low, 0.01f);
        // ...so it repeats at 100 Hz: its partials sit at 100, 200, 300, 400 Hz
        // and its own 370 Hz is gone.
        const double near = spectrum.amplitudeIn (390.0, 410.0);
        EXPECT_GT (master, 0.05);
        EXPECT_GT (near, 0.2);
        EXPECT_LT (own, 0.02 * near);
    }
    else
    {
        EXPECT_GT (*high - *low, 0.5f);
        EXPECT_GT (own, 0.3);
        EXPECT_LT (master, 0.01 * own);
    }
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorSync,
                          ::testing::Values (SyncCase{true, true}, SyncCase{false, true}, SyncCase{true, false}));

// A steady run marks its cycle starts on the very samples where the chunk
// worked out sample by sample (hard sync on, from a source that never marks
// a cycle) marks them, and sounds the same: low and high pitches, a restart
// now and then moving the run's first sample, and a pitch that glides.
struct CycleMarkCase
{
    const char* name;
    float hz;
    bool keySync;
    bool glide;
};

class OscillatorCycleMarks : public ::testing::TestWithParam<CycleMarkCase>
{
};

TEST_P (OscillatorCycleMarks, SteadyRunsMarkTheSamplesThePerSamplePathMarks)
{
    const auto& c = GetParam();
    constexpr int chunks = 300;
    const auto render = [&c] (bool perSample)
    {
        platform::srand (5);
        Vco vco (c.hz);
        const OutputPort* cycles = vco.osc.getOutput (VoiceOscillator::cycleStartOutput);
        TestSource noMarks (OutputPort::perSample, VoiceOscillator::noCycle);
        noMarks.port.portType = OutputPort::cycleStartPortType;
        if (perSample)
        {
            vco.osc.connect (VoiceOscillator::syncInput, &noMarks.port, 8, 0);
            vco.osc.setHardSync (true);
        }
        std::vector<float> out;
        for (int k = 0; k < chunks; ++k)
        {
            if (c.keySync && k % 9 == 4)
                vco.osc.keySyncReset();
            if (c.glide && k % 50 == 0)
                vco.osc.setTargetFrequency (c.hz * (1.0f + 0.01f * static_cast<float> (k % 7)));
            vco.chunk();
            out.insert (out.end(), cycles->data, cycles->data + kChunk);
            out.insert (out.end(), vco.audio->data, vco.audio->data + kChunk);
        }
        return out;
    };
    const auto steady = render (false);
    const auto bySample = render (true);
    ASSERT_EQ (steady.size(), bySample.size());
    std::vector<bool> markedAt (kChunk, false);
    int marks = 0;
    for (size_t i = 0; i < steady.size(); ++i)
    {
        ASSERT_EQ (std::memcmp (&steady[i], &bySample[i], sizeof (float)), 0)
            << "chunk " << i / (2 * kChunk) << (i % (2 * kChunk) < kChunk ? " mark " : " sample ") << i % kChunk;
        if (i % (2 * kChunk) < kChunk && steady[i] == VoiceOscillator::cycleBegan)
        {
            ++marks;
            markedAt[i % kChunk] = true;
        }
    }
    // About one mark a period, and not all at one place in the chunk.
    const double periods = chunks * kChunk * c.hz / kRate;
    EXPECT_NEAR (marks, periods, 0.1 * periods + 10.0);
    EXPECT_GE (std::count (markedAt.begin(), markedAt.end(), true), 3);
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorCycleMarks,
                          ::testing::Values (CycleMarkCase{"Low", 97.0f, false, false},
                                             CycleMarkCase{"High", 3100.0f, false, false},
                                             CycleMarkCase{"NearTheTop", 15000.0f, false, true},
                                             CycleMarkCase{"KeySyncRestarts", 1300.0f, true, false},
                                             CycleMarkCase{"Gliding", 700.0f, true, true}),
                          [] (const ::testing::TestParamInfo<CycleMarkCase>& info)
                          { return std::string (info.param.name); });

TEST (VoiceOscillator, SyncAcceptsOnlyACycleStartPort)
{
    Vco vco (200.0f);
    TestSource audio (OutputPort::perSample, 1.0f);
    vco.osc.connect (VoiceOscillator::syncInput, &audio.port, 5, 0);
    EXPECT_EQ (vco.osc.getSyncSource(), nullptr);

    Vco master (100.0f);
    const OutputPort* cycles = master.osc.getOutput (VoiceOscillator::cycleStartOutput);
    vco.osc.connect (VoiceOscillator::syncInput, cycles, 8, 0);
    EXPECT_EQ (vco.osc.getSyncSource(), cycles);
    vco.osc.disconnect (VoiceOscillator::syncInput, 99);
    EXPECT_EQ (vco.osc.getSyncSource(), cycles);
    vco.osc.disconnect (VoiceOscillator::syncInput, 8);
    EXPECT_EQ (vco.osc.getSyncSource(), nullptr);
}

TEST (VoiceOscillator, AVoiceStartingFromRestStartsAtPhaseZero)
{
    Vco vco (330.0f);
    vco.run (7);
    const auto* sine = vco.osc.getUnit().getOscillatorSection()->getOscillator (OscillatorSection::sineOsc);
    ASSERT_NE (sine, nullptr);
    EXPECT_GT (sine->getPhase(), 0.0);

    vco.osc.beginChunk (false);
    EXPECT_FALSE (vco.osc.hasBegun());
    EXPECT_EQ (rmsOf (vco.audio->data, kChunk), 0.0);
    vco.osc.render(); // idle: renders nothing
    EXPECT_EQ (rmsOf (vco.audio->data, kChunk), 0.0);

    vco.osc.beginChunk (true);
    EXPECT_EQ (sine->getPhase(), 0.0);
}

TEST (VoiceOscillator, KeySyncRestartsThePhaseAndSkipsOneSample)
{
    Vco vco (500.0f);
    const OutputPort* cycles = vco.osc.getOutput (VoiceOscillator::cycleStartOutput);
    vco.run (3);
    const float held = vco.audio->data[kChunk - 1];
    vco.osc.keySyncReset();
    vco.chunk();
    // The skipped sample repeats the last one and marks no cycle start.
    EXPECT_EQ (vco.audio->data[0], held);
    EXPECT_EQ (cycles->data[0], VoiceOscillator::noCycle);
    const auto* sine = vco.osc.getUnit().getOscillatorSection()->getOscillator (OscillatorSection::sineOsc);
    // 43 samples advanced from phase 0 (plus the jitter of at most a quarter increment each).
    EXPECT_NEAR (sine->getPhase(), 43.0 * 500.0 / kRate, 43.0 * 500.0 / kRate * 0.25);
}

// The repeated sample is the last one heard, whether the chunk before ended
// in a steady run or was worked out sample by sample (hard sync on), and
// after either kind of chunk in turn.
TEST (VoiceOscillator, KeySyncRepeatsTheLastSampleWhicheverWayItWasMade)
{
    const std::vector<std::vector<bool>> orders = {{false}, {true}, {false, true}, {true, false}, {true, true}};
    for (const auto& synced : orders)
    {
        Vco vco1 (130.0f, 0.0f, 1);
        Vco vco2 (500.0f, 0.0f, 2);
        vco2.osc.connect (VoiceOscillator::syncInput, vco1.osc.getOutput (VoiceOscillator::cycleStartOutput), 8, 0);
        const auto chunk = [&]
        {
            vco1.chunk();
            vco2.chunk();
        };
        for (int k = 0; k < 3; ++k)
            chunk();
        for (const bool on : synced)
        {
            vco2.osc.setHardSync (on);
            chunk();
        }
        const float held = vco2.audio->data[kChunk - 1];
        vco2.osc.setHardSync (false);
        vco2.osc.keySyncReset();
        chunk();
        EXPECT_EQ (vco2.audio->data[0], held)
            << "after " << synced.size() << " chunks, the last synced: " << synced.back();
    }
}

//==============================================================================
// Amplitude

struct AmplitudeCase
{
    int32_t kind;
    float amount;
    float source;
    int32_t rate;
    double factor; // 1 - a + a y for a > 0, 1 + a y otherwise; y = x (kind 1) or max(0, x + 0.5)
};

class OscillatorAmplitude : public ::testing::TestWithParam<AmplitudeCase>
{
};

TEST_P (OscillatorAmplitude, RoutesScaleTheOutput)
{
    const auto& c = GetParam();
    Vco vco (441.0f, 1.0f);
    vco.run (5);
    const auto before = vco.record (200);
    const double reference = rmsOf (before.data(), before.size());

    TestSource source (c.rate, c.source);
    vco.osc.connect (VoiceOscillator::amplitudeInput, &source.port, 4, c.kind);
    vco.osc.setConnectionAmount (c.amount, VoiceOscillator::amplitudeInput, 4);
    vco.run (60);
    const auto after = vco.record (200);
    EXPECT_NEAR (rmsOf (after.data(), after.size()) / reference, c.factor, 0.01);
}

INSTANTIATE_TEST_SUITE_P (VoiceOscillator, OscillatorAmplitude,
                          ::testing::Values (AmplitudeCase{1, 1.0f, 0.0f, OutputPort::blockConstant, 0.0},
                                             AmplitudeCase{1, -1.0f, 1.0f, OutputPort::blockConstant, 0.0},
                                             AmplitudeCase{1, 0.5f, 0.0f, OutputPort::blockConstant, 0.5},
                                             AmplitudeCase{1, 0.5f, 1.0f, OutputPort::blockConstant, 1.0},
                                             AmplitudeCase{2, 1.0f, -0.5f, OutputPort::blockConstant, 0.0},
                                             AmplitudeCase{2, 1.0f, -0.9f, OutputPort::blockConstant, 0.0},
                                             AmplitudeCase{0, -0.5f, 0.5f, OutputPort::blockConstant, 0.5},
                                             AmplitudeCase{1, 1.0f, 0.0f, OutputPort::perSample, 0.0},
                                             AmplitudeCase{2, 0.5f, 0.0f, OutputPort::perSample, 0.75}));

//==============================================================================
// Routes

TEST (VoiceOscillator, SixteenRoutesFitAndASeventeenthReplacesTheLast)
{
    Vco vco (200.0f);
    TestSource one (OutputPort::blockConstant, 1.0f);
    for (int k = 0; k < 16; ++k)
    {
        vco.osc.connect (VoiceOscillator::pitchInput, &one.port, 100 + k, 2);
        vco.osc.setConnectionAmount (0.5f, VoiceOscillator::pitchInput, 100 + k);
    }
    const RouteList& routes = *vco.osc.getRoutes (VoiceOscillator::pitchInput);
    ASSERT_EQ (routes.size(), 16);
    vco.run (60);
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 200.0 * std::pow (2.0, 8.0 / 12.0), 1e-2);

    vco.osc.connect (VoiceOscillator::pitchInput, &one.port, 200, 2);
    vco.osc.setConnectionAmount (3.0f, VoiceOscillator::pitchInput, 200);
    ASSERT_EQ (routes.size(), 16);
    EXPECT_EQ (routes[15].key, 200);
    EXPECT_EQ (routes[14].key, 114);
    vco.run (60);
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 200.0 * std::pow (2.0, 10.5 / 12.0), 1e-2);

    // Removing one closes the gap and keeps the order.
    vco.osc.disconnect (VoiceOscillator::pitchInput, 103);
    ASSERT_EQ (routes.size(), 15);
    EXPECT_EQ (routes[3].key, 104);
    EXPECT_EQ (routes[14].key, 200);
    vco.run (60);
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 200.0 * std::pow (2.0, 10.0 / 12.0), 1e-2);
}

TEST (VoiceOscillator, AmountsAndRemovalsReachEveryRouteWithTheKeyOnThatInputOnly)
{
    Vco vco (200.0f);
    TestSource one (OutputPort::blockConstant, 1.0f);
    vco.osc.connect (VoiceOscillator::pitchInput, &one.port, 5, 2);
    vco.osc.connect (VoiceOscillator::pitchInput, &one.port, 5, 2);
    vco.osc.connect (VoiceOscillator::pwmInput, &one.port, 5, 0);
    vco.osc.setConnectionAmount (6.0f, VoiceOscillator::pitchInput, 5);
    const RouteList& pitch = *vco.osc.getRoutes (VoiceOscillator::pitchInput);
    const RouteList& pwm = *vco.osc.getRoutes (VoiceOscillator::pwmInput);
    EXPECT_EQ (pitch[0].amount, 6.0f);
    EXPECT_EQ (pitch[1].amount, 6.0f);
    EXPECT_EQ (pwm[0].amount, 0.0f); // a new route starts silent
    vco.run (60);
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 400.0, 1e-2);

    vco.osc.disconnect (VoiceOscillator::pitchInput, 5);
    EXPECT_EQ (pitch.size(), 0);
    EXPECT_EQ (pwm.size(), 1);
    vco.osc.connect (42, &one.port, 5, 0); // no such input
    vco.run (60);
    EXPECT_NEAR (vco.osc.getEffectiveFrequency(), 200.0, 1e-3);
}

TEST (VoiceOscillator, ReleasingTheLastUserClearsTheOutputsAndMakesTheUnitInactive)
{
    Vco vco (300.0f);
    const OutputPort* cycles = vco.osc.getOutput (VoiceOscillator::cycleStartOutput);
    vco.run (5);
    EXPECT_GT (rmsOf (vco.audio->data, kChunk), 0.0);

    vco.osc.releaseOutput (VoiceOscillator::audioOutput);
    EXPECT_EQ (rmsOf (vco.audio->data, kChunk), 0.0);
    EXPECT_TRUE (vco.osc.isActive());
    vco.osc.releaseOutput (VoiceOscillator::cycleStartOutput);
    EXPECT_FALSE (vco.osc.isActive());
    EXPECT_EQ (cycles->data[0], VoiceOscillator::noCycleData);
    vco.osc.releaseOutput (VoiceOscillator::cycleStartOutput); // a stray release changes nothing
    EXPECT_FALSE (vco.osc.isActive());
}

//==============================================================================

TEST (VoiceOscillator, RenderingAndRatePreparationsDoNotAllocate)
{
    Vco vco1 (220.0f, 0.5f, 1), vco2 (330.0f, 0.2f, 2);
    TestSource lfo (OutputPort::perSample);
    vco2.osc.connect (VoiceOscillator::syncInput, vco1.osc.getOutput (VoiceOscillator::cycleStartOutput), 8, 0);
    vco2.osc.setHardSync (true);
    vco2.osc.connect (VoiceOscillator::pitchInput, &lfo.port, 1, 2);
    vco2.osc.setConnectionAmount (3.0f, VoiceOscillator::pitchInput, 1);
    vco1.run (2);

    AllocationCounter counter;
    for (const double rate : {88200.0, 176400.0, 44100.0})
    {
        vco1.osc.setSampleRate (rate);
        vco2.osc.setSampleRate (rate);
        for (int k = 0; k < 20; ++k)
        {
            lfo.nextSine (1.0, 5.0, rate);
            vco1.chunk();
            vco2.chunk();
        }
    }
    EXPECT_EQ (counter.getCount(), 0);
}
