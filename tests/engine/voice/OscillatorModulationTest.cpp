#include "engine/voice/OscillatorModulation.h"

#include "VoiceUnitTestSources.h"
#include "dsp/core/Smoothing.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// An input with an audio-rate route and control-rate ones holds, at every
// sample, the audio route's value plus the control sum glided over 1 ms one
// sample at a time, bit for bit, whether the glide is under way or has
// settled (where its steps no longer move it), across jumps of the control
// sum, to 0 and back.
namespace
{
constexpr double kRate = 88200.0;
constexpr int kChunk = OscillatorModulation::chunkSize;

struct GlideCase
{
    const char* name;
    std::vector<std::pair<int, float>> controlSteps; // from chunk, the control source's value
    float audioAmplitude;
};

class OscillatorModulationGlide : public ::testing::TestWithParam<GlideCase>
{
};

TEST_P (OscillatorModulationGlide, PerSampleInputsHoldTheAudioPlusTheControlGlide)
{
    const auto& c = GetParam();
    const float perSample = Smoothing::onePole (1.0, kRate / 1000.0, 1.0);
    OscillatorModulation modulation;
    modulation.setCoefficients (perSample, Smoothing::onePole (1.0, kRate / 1000.0, kChunk));
    TestSource control;
    TestSource audio (OutputPort::perSample);
    const OutputPort silent;
    for (auto* in : {&modulation.linearFm, &modulation.pwm})
    {
        in->routes.clear (&silent);
        in->routes.connect (1, &control.port, 2);
        in->routes.setAmount (1, 0.5f);
        in->routes.connect (2, &audio.port, 0);
        in->routes.setAmount (2, 0.25f);
    }

    float s = 0.0f; // the glide, as the input's one-pole makes it
    int settledChunks = 0;
    for (int k = 0; k < 400; ++k)
    {
        for (const auto& [from, value] : c.controlSteps)
            if (k == from)
                control.fill (value);
        audio.nextSine (c.audioAmplitude, 1300.0, kRate);
        modulation.sum();

        const float controlSum = 0.5f * control.samples[0];
        s = Smoothing::flush (s);
        const float before = s;
        for (int i = 0; i < kChunk; ++i)
        {
            s += (controlSum - s) * perSample;
            const float expected = 0.25f * audio.samples[static_cast<size_t> (i)] + s;
            for (const auto* in : {&modulation.linearFm, &modulation.pwm})
            {
                ASSERT_TRUE (in->perSample);
                const float heard = in->buffer[static_cast<size_t> (i)];
                ASSERT_EQ (std::memcmp (&heard, &expected, sizeof heard), 0)
                    << "chunk " << k << " sample " << i << ": " << heard << " against " << expected;
            }
        }
        settledChunks += std::memcmp (&before, &s, sizeof s) == 0 ? 1 : 0;
        s = Smoothing::flush (s);
        ASSERT_EQ (modulation.linearFm.smoothed, s) << "chunk " << k;
    }
    // The glide both moved and came to rest on the way.
    EXPECT_GT (settledChunks, 50);
    EXPECT_LT (settledChunks, 400);
}

INSTANTIATE_TEST_SUITE_P (
    OscillatorModulation, OscillatorModulationGlide,
    ::testing::Values (GlideCase{"RisingThenFalling", {{0, 0.7f}, {120, -0.25f}, {250, 0.7f}}, 0.8f},
                       GlideCase{"BackToZero", {{0, 0.9f}, {100, 0.0f}, {300, 0.3f}}, 0.5f},
                       GlideCase{"SilentAudioOnAZeroControl", {{0, 0.0f}, {60, 1.0e-3f}, {200, 0.0f}}, 0.0f}),
    [] (const ::testing::TestParamInfo<GlideCase>& info) { return std::string (info.param.name); });
} // namespace
