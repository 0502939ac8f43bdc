#include "engine/voice/VoiceOscillatorLanes.h"

#include "VoiceUnitTestSources.h"
#include "platform/WinRandom.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Rows of oscillators rendered with their phases side by side sound, and
// leave the shared generator, exactly as voice-by-voice renders do: with
// sync, FM and PWM on in some voices, voices starting and stopping, key-sync
// restarts, and odd numbers of voices.
namespace
{
constexpr double kRate = 88200.0;
constexpr int kChunk = VoiceOscillator::chunkSize;
constexpr int kRows = 3;

struct LanesCase
{
    const char* name;
    int voices;
    int chunks;
    bool sync;      // VCO2 of every other voice synced to its VCO1
    bool fm;        // VCO1 of every third voice: linear FM from a sine
    bool pwm;       // VCO3 of voice 1: PWM from a sine
    bool startStop; // voices start and stop at their own chunks
    bool keySync;   // restarts now and then
    bool highPitch; // near the top of the range, wrapping often
    // VCO3 of every other voice loses its users for a stretch (reset, then
    // left alone) and takes them again.
    bool usersLeave = false;
};

// One set of units and their sources, driven the same way whichever way it renders.
struct Bank
{
    explicit Bank (const LanesCase& c) : c (c)
    {
        for (int r = 0; r < kRows; ++r)
            for (int v = 0; v < c.voices; ++v)
            {
                auto unit = std::make_unique<VoiceOscillator>();
                unit->init (kRate, v, r + 1);
                audio.push_back (unit->getOutput (VoiceOscillator::audioOutput));
                cycles.push_back (unit->getOutput (VoiceOscillator::cycleStartOutput));
                const float base = c.highPitch ? 12000.0f : 55.0f;
                unit->setTargetFrequency (base * (1.0f + 0.37f * static_cast<float> (v)) * (1.0f + 0.5f * r));
                unit->setWave (0.17f * static_cast<float> ((v + r) % 6));
                unit->setWidth (0.1f + 0.05f * static_cast<float> (v % 5));
                units.push_back (std::move (unit));
            }
        for (int v = 0; v < c.voices; ++v)
        {
            if (c.sync && v % 2 == 1)
            {
                at (1, v).connect (VoiceOscillator::syncInput, cycles[index (0, v)], 8, 0);
                at (1, v).setHardSync (true);
            }
            if (c.fm && v % 3 == 0)
            {
                at (0, v).connect (VoiceOscillator::linearFmInput, &fm.port, 9, 0);
                at (0, v).setConnectionAmount (0.3f, VoiceOscillator::linearFmInput, 9);
            }
        }
        if (c.pwm && c.voices > 1)
        {
            at (2, 1).connect (VoiceOscillator::pwmInput, &pwm.port, 5, 0);
            at (2, 1).setConnectionAmount (0.4f, VoiceOscillator::pwmInput, 5);
        }
        for (auto& u : units)
            pointers.push_back (u.get());
    }

    int index (int row, int voice) const { return row * c.voices + voice; }
    VoiceOscillator& at (int row, int voice) { return *units[static_cast<size_t> (index (row, voice))]; }

    bool activeIn (int voice, int chunk) const
    {
        if (!c.startStop)
            return true;
        const int start = (voice * 5) % 11;
        const int stop = start + 9 + voice % 4;
        return chunk >= start && (chunk < stop || chunk >= stop + 3);
    }

    void beginChunk (int chunk)
    {
        fm.nextSine (0.8, 130.0, kRate);
        pwm.nextSine (0.3, 3.0, kRate);
        for (int v = 0; v < c.voices; ++v)
        {
            const bool restart = c.keySync && (chunk + v) % 7 == 3;
            // It leaves while its blend still glides to a new wave.
            if (c.usersLeave && v % 2 == 0 && chunk == 11 + v)
                at (2, v).setWave (0.95f);
            if (c.usersLeave && v % 2 == 0 && (chunk == 12 + v || chunk == 25 + v))
            {
                auto& vco3 = at (2, v);
                if (chunk == 12 + v)
                {
                    vco3.releaseOutput (VoiceOscillator::audioOutput);
                    vco3.releaseOutput (VoiceOscillator::cycleStartOutput);
                }
                else
                {
                    vco3.getOutput (VoiceOscillator::audioOutput);
                    vco3.getOutput (VoiceOscillator::cycleStartOutput);
                }
            }
            for (int r = 0; r < kRows; ++r)
            {
                at (r, v).beginChunk (activeIn (v, chunk));
                if (restart)
                    at (r, v).keySyncReset();
            }
        }
    }

    void renderVoiceByVoice()
    {
        for (int v = 0; v < c.voices; ++v)
            for (int r = 0; r < kRows; ++r)
                at (r, v).render();
    }

    LanesCase c;
    TestSource fm{OutputPort::perSample};
    TestSource pwm{OutputPort::perSample};
    std::vector<std::unique_ptr<VoiceOscillator>> units;
    std::vector<VoiceOscillator*> pointers;
    std::vector<const OutputPort*> audio, cycles;
};

// Every unit's audio and cycle marks of every chunk, then one draw of the
// generator (the same only if both took as many draws).
std::vector<float> record (Bank& bank, bool lanes)
{
    VoiceOscillatorLanes renderer;
    platform::srand (11);
    std::vector<float> out;
    for (int k = 0; k < bank.c.chunks; ++k)
    {
        bank.beginChunk (k);
        if (lanes)
            renderer.render (bank.pointers.data(), kRows, bank.c.voices);
        else
            bank.renderVoiceByVoice();
        for (size_t u = 0; u < bank.units.size(); ++u)
        {
            out.insert (out.end(), bank.audio[u]->data, bank.audio[u]->data + kChunk);
            out.insert (out.end(), bank.cycles[u]->data, bank.cycles[u]->data + kChunk);
        }
    }
    out.push_back (static_cast<float> (platform::rand()));
    return out;
}

class OscillatorLanes : public ::testing::TestWithParam<LanesCase>
{
};

TEST_P (OscillatorLanes, SoundAndDrawExactlyAsVoiceByVoiceRenders)
{
    const auto& c = GetParam();
    Bank voiceByVoice (c), sideBySide (c);
    const auto expected = record (voiceByVoice, false);
    const auto heard = record (sideBySide, true);
    ASSERT_EQ (heard.size(), expected.size());
    EXPECT_EQ (heard.back(), expected.back()) << "the generator moved on differently";
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ (std::memcmp (&heard[i], &expected[i], sizeof (float)), 0)
            << "value " << i << ": " << heard[i] << " against " << expected[i];

    // Cycles began on the way, so the wrap marks were compared too.
    int cycleStarts = 0;
    for (const float x : heard)
        cycleStarts += x == VoiceOscillator::cycleBegan ? 1 : 0;
    EXPECT_GT (cycleStarts, 0);
}

INSTANTIATE_TEST_SUITE_P (
    VoiceOscillatorLanes, OscillatorLanes,
    ::testing::Values (LanesCase{"SixteenSteadyVoices", 16, 40, false, false, false, false, false, false},
                       LanesCase{"OneVoice", 1, 40, false, false, false, false, false, false},
                       LanesCase{"FiveVoicesSyncFmPwm", 5, 60, true, true, true, false, false, false},
                       LanesCase{"SevenVoicesStartingAndStopping", 7, 60, false, false, false, true, false, false},
                       LanesCase{"ElevenVoicesWithKeySync", 11, 60, true, false, false, false, true, false},
                       LanesCase{"HighPitchesWrapOften", 9, 30, false, false, false, false, false, true},
                       LanesCase{"SixteenVoicesEverything", 16, 80, true, true, true, true, true, true},
                       LanesCase{"UnitsLosingAndRegainingTheirUsers", 6, 50, true, false, false, false, false, false,
                                 true}),
    [] (const ::testing::TestParamInfo<LanesCase>& info) { return std::string (info.param.name); });
} // namespace
