#include "ProcessorTestSupport.h"
#include "engine/SynthEngineImpl.h"
#include "platform/WinRandom.h"
#include "support/SpectrumAnalyser.h"

#include <cmath>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define TAVRO_TEST_HAS_MXCSR 1
#endif

using namespace ProcessorTestSupport;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// Renders blocks of one processor into two growing channels. MIDI for a
// block is added through the callback before the block runs.
struct Renderer
{
    explicit Renderer (PluginProcessor& processor) : p (processor) {}

    PluginProcessor& p;
    std::vector<double> left, right;
    int channels = 2;

    using BlockHook = std::function<void (int block, juce::MidiBuffer&)>;

    void run (int blocks, const BlockHook& hook = {})
    {
        juce::AudioBuffer<double> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            if (hook)
                hook (b, midi);
            buffer.clear();
            p.processBlock (buffer, midi);
            for (int i = 0; i < blockSize; ++i)
            {
                left.push_back (buffer.getSample (0, i));
                right.push_back (buffer.getSample (channels > 1 ? 1 : 0, i));
            }
        }
    }
};

juce::MidiMessage noteOn (int note)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8)100);
}
juce::MidiMessage noteOff (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}

double peakOf (const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    double peak = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

double rmsOf (const std::vector<double>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += x[i] * x[i];
    return std::sqrt (sum / (double)(to - from));
}

// The strongest spectral line between 20 Hz and 5 kHz.
double strongestHz (const std::vector<double>& x, size_t from, size_t count)
{
    std::vector<float> signal (x.begin() + (long)from, x.begin() + (long)(from + count));
    SpectrumAnalyser spectrum (signal, rate);
    int best = spectrum.binOf (20.0);
    for (int b = best; b <= spectrum.binOf (5000.0); ++b)
        if (spectrum.getMagnitude (b) > spectrum.getMagnitude (best))
            best = b;
    return best * spectrum.getBinHz();
}

// The engine draws process-wide sequences when it is built and while it runs,
// so renders that must match run in children forked from one state and send
// their samples back through a pipe.
std::vector<double> inChild (const std::function<std::vector<double>()>& work)
{
    int fds[2];
    if (pipe (fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0)
    {
        close (fds[0]);
        const auto samples = work();
        const uint64_t count = samples.size();
        bool ok = write (fds[1], &count, sizeof (count)) == (ssize_t)sizeof (count);
        const char* data = reinterpret_cast<const char*> (samples.data());
        size_t left = samples.size() * sizeof (double);
        while (ok && left > 0)
        {
            const ssize_t w = write (fds[1], data, left);
            ok = w > 0;
            data += ok ? w : 0;
            left -= ok ? (size_t)w : 0;
        }
        _exit (ok ? 0 : 1);
    }
    close (fds[1]);
    uint64_t count = 0;
    std::vector<double> out;
    if (read (fds[0], &count, sizeof (count)) == (ssize_t)sizeof (count) && count < (1u << 26))
    {
        out.resize ((size_t)count);
        char* data = reinterpret_cast<char*> (out.data());
        size_t left = out.size() * sizeof (double);
        while (left > 0)
        {
            const ssize_t r = read (fds[0], data, left);
            if (r <= 0)
                break;
            data += r;
            left -= (size_t)r;
        }
        if (left != 0)
            out.clear();
    }
    close (fds[0]);
    int status = 0;
    waitpid (pid, &status, 0);
    return out;
}

std::vector<double> both (const Renderer& r)
{
    auto out = r.left;
    out.insert (out.end(), r.right.begin(), r.right.end());
    return out;
}

// A held note from block 0.
Renderer::BlockHook holdNote (int note)
{
    return [note] (int block, juce::MidiBuffer& midi)
    {
        if (block == 0)
            midi.addEvent (noteOn (note), 0);
    };
}

// All three oscillators into VCF1, opened up, the noise low: a patch in
// which every section is heard.
void setPlainPatch (PluginProcessor& p)
{
    using P = FixedParameter;
    for (const auto s : {P::vco1ToF1, P::vco2ToF1, P::vco3ToF1, P::vco3ToF2})
        setParameter (p, idOf (s), 1.0f);
    setParameter (p, idOf (P::noiseLevel), -40.0f);
    setParameter (p, idOf (P::vcf1Freq), 3000.0f);
    setParameter (p, idOf (P::vcf1Eg2Amt), 0.5f);
    setParameter (p, idOf (P::vco1Wave), 1.0f); // pulse: the width is heard
    setParameter (p, idOf (P::vco2Wave), 1.0f);
    setParameter (p, idOf (P::glideType), 2.0f);
}

// One saw into VCF1 and no noise: a clean pitch.
void setSinglePitchPatch (PluginProcessor& p)
{
    using P = FixedParameter;
    setParameter (p, idOf (P::vco1ToF1), 1.0f);
    setParameter (p, idOf (P::vco1Range), 2.0f); // the 8' range: A4 at 440 Hz
    setParameter (p, idOf (P::noiseLevel), -90.0f);
    setParameter (p, idOf (P::vcf1Freq), 2000.0f);
}

class ProcessorSoundTest : public ProcessorTest
{
};
} // namespace

//==============================================================================
TEST_F (ProcessorSoundTest, NoteSoundsInStereoAtItsPitchAtEveryFactor)
{
    for (const int factor : {1, 2, 4})
    {
        GlobalSettings::globalOsFactor().store ((float)factor == 1 ? 2.0f : (float)factor);
        PluginProcessor p;
        setParameter (p, idOf (FixedParameter::oversampling), factor == 1 ? 0.0f : 1.0f);
        setSinglePitchPatch (p);
        p.prepareToPlay (rate, blockSize);
        ASSERT_EQ (p.getProcessingFactor(), factor);

        Renderer r (p);
        r.run (100, holdNote (69)); // about 1.16 s of A4
        const size_t from = 8192;
        EXPECT_GT (rmsOf (r.left, from, r.left.size()), 1.0e-3) << factor;
        EXPECT_GT (rmsOf (r.right, from, r.right.size()), 1.0e-3) << factor;
        EXPECT_NEAR (strongestHz (r.left, from, 32768), 440.0, 440.0 * 0.01) << factor;

        // An octave down is half the frequency.
        PluginProcessor q;
        setSinglePitchPatch (q);
        q.prepareToPlay (rate, blockSize);
        Renderer low (q);
        low.run (100, holdNote (57));
        EXPECT_NEAR (strongestHz (low.left, from, 32768), 220.0, 220.0 * 0.01);
    }
}

TEST_F (ProcessorSoundTest, TheLowestOctaveIsSilent)
{
    PluginProcessor p;
    p.prepareToPlay (rate, blockSize);
    for (int note = 0; note <= 12; ++note)
    {
        Renderer r (p);
        r.run (30,
               [note] (int block, juce::MidiBuffer& midi)
               {
                   if (block == 0)
                       midi.addEvent (noteOn (note), 0);
                   if (block == 20)
                       midi.addEvent (noteOff (note), 0);
               });
        // Render out the release before the next note.
        Renderer tail (p);
        tail.run (40);
        if (note < 12)
            EXPECT_LT (peakOf (r.left), 1.0e-6) << "note " << note;
        else
            EXPECT_GT (peakOf (r.left), 1.0e-3) << "note 12 is the first that sounds";
    }
}

TEST_F (ProcessorSoundTest, PlaysWithoutPositionAndInMono)
{
    {
        PluginProcessor p; // no play head at all: a host that gives no position
        p.prepareToPlay (rate, blockSize);
        Renderer r (p);
        r.run (40, holdNote (60));
        EXPECT_GT (peakOf (r.left, 8192), 1.0e-3);
    }
    {
        PluginProcessor p;
        TestPlayHead head;
        head.hasPosition = false;
        p.setPlayHead (&head);
        p.prepareToPlay (rate, blockSize);
        Renderer r (p);
        r.run (40, holdNote (60));
        EXPECT_GT (peakOf (r.left, 16384), 1.0e-3) << "the note is still held without position";
        p.setPlayHead (nullptr);
    }
    {
        PluginProcessor p;
        auto layout = p.getBusesLayout();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.prepareToPlay (rate, blockSize);
        Renderer r (p);
        r.channels = 1;
        r.run (40, holdNote (60));
        EXPECT_GT (peakOf (r.left, 8192), 1.0e-3);
    }
}

TEST_F (ProcessorSoundTest, StoppingTheTransportReleasesNotes)
{
    PluginProcessor p;
    TestPlayHead head;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (rate, blockSize);
    Renderer r (p);
    r.run (20, holdNote (60));
    head.playing = false;
    r.run (60);
    p.setPlayHead (nullptr);
    EXPECT_GT (peakOf (r.left, 0, 20 * blockSize), 1.0e-3);
    EXPECT_LT (peakOf (r.left, 60 * blockSize), 1.0e-5) << "released at the stop";
}

//==============================================================================
// Every dispatch group: one member changed before block 8 changes the sound
// from block 8 on and not before, against a render without the change.
TEST_F (ProcessorSoundTest, EveryGroupReachesTheSoundAtTheNextBlock)
{
    using P = FixedParameter;
    struct Case
    {
        P parameter;
        float value;
    };
    const Case cases[] = {
        {P::eg1Sustain, 0.3f},   {P::eg2Attack, 800.0f}, {P::eg3Sustain, 0.2f},   {P::vco1Range, 2.0f},
        {P::vco1Gain, -12.0f},   {P::vco1Tune, 7.0f},    {P::vco1Wave, 0.3f},     {P::vco1ToF1, 0.0f},
        {P::vco1ToF2, 1.0f},     {P::vco1FmAmt, 0.8f},   {P::vco2Range, 2.0f},    {P::vco2Gain, -12.0f},
        {P::vco2Tune, 5.0f},     {P::vco2Wave, 0.3f},    {P::vco2KeyOffSw, 1.0f}, {P::vco2ToF1, 0.0f},
        {P::vco2ToF2, 1.0f},     {P::vco3Shape, 2.0f},   {P::vco3Gain, -12.0f},   {P::vco3Tune, 3.0f},
        {P::vco3ToF1, 0.0f},     {P::vco3ToF2, 0.0f},    {P::vcf1Freq, 200.0f},   {P::vcf2Freq, 200.0f},
        {P::vcf1ToF2Mode, 2.0f}, {P::noiseLevel, -6.0f}, {P::arpOn, 1.0f},        {P::lfo1Depth, 1.0f},
        {P::lfo2Depth, 1.0f},    {P::glideTime, 0.9f},   {P::playingMode, 1.0f},  {P::unison, 1.0f},
        {P::masterTune, 50.0f},  {P::plate, 80.0f},      {P::vcaOut, -6.0f},
    };

    PluginProcessor p;
    p.prepareToPlay (rate, blockSize);
    setPlainPatch (p);
    // Sources for groups that act through a route of their own.
    setParameter (p, idOf (P::vco1Fm), 0.0f);
    p.setModConnection ("LFO1", "VCO1 Tune", true);
    p.setModConnection ("LFO2", "VCF1 Freq", true);
    p.setModConnection ("EG3", "VCF1 Freq", true);
    setParameter (p, "tvr_amt_EG3__VCF1_Freq", 500.0f);
    setParameter (p, "tvr_amt_LFO1__VCO1_Tune", 300.0f);
    setParameter (p, "tvr_amt_LFO2__VCF1_Freq", 500.0f);
    setParameter (p, idOf (P::eg2Sustain), 0.5f);
    Renderer warm (p);
    warm.run (2);

    constexpr int changeBlock = 8, blocks = 24;
    const auto render = [&p] (const Case* c)
    {
        return inChild (
            [&]
            {
                Renderer r (p);
                r.run (blocks,
                       [&] (int block, juce::MidiBuffer& midi)
                       {
                           if (block == 1)
                               midi.addEvent (noteOn (57), 0);
                           if (block == 3)
                               midi.addEvent (noteOn (64), 0);
                           if (block == 10)
                               midi.addEvent (noteOn (69), 0); // glides from the last note
                           if (block == changeBlock && c != nullptr)
                               setParameter (p, idOf (c->parameter), c->value);
                       });
                return both (r);
            });
    };

    const auto reference = render (nullptr);
    ASSERT_EQ (reference.size(), (size_t)(2 * blocks * blockSize));
    ASSERT_GT (peakOf (reference), 1.0e-3);
    const size_t half = reference.size() / 2;
    for (const auto& c : cases)
    {
        const auto changed = render (&c);
        ASSERT_EQ (changed.size(), reference.size()) << specOf (c.parameter).name;
        const size_t edge = (size_t)changeBlock * blockSize;
        double before = 0.0, after = 0.0;
        for (size_t ch : {(size_t)0, half})
            for (size_t i = 0; i < half; ++i)
                (i < edge ? before : after) += std::abs (changed[ch + i] - reference[ch + i]);
        EXPECT_EQ (before, 0.0) << specOf (c.parameter).name << " changed the sound early";
        EXPECT_GT (after, 1.0e-3) << specOf (c.parameter).name << " did not reach the sound";
    }
}

//==============================================================================
// Faults of the literal dispatch, each mended.

TEST_F (ProcessorSoundTest, TempoChangesKeepTheSustainPedal)
{
    PluginProcessor p;
    TestPlayHead head;
    head.bpm = 120.0;
    p.setPlayHead (&head);
    p.prepareToPlay (rate, blockSize);
    Renderer r (p);
    r.run (2,
           [] (int block, juce::MidiBuffer& midi)
           {
               if (block == 1)
                   midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
           });
    ASSERT_TRUE (p.getSynth().getSustainState());

    // A tempo ramp and a host preparation re-apply the ARP group.
    for (int b = 0; b < 8; ++b)
    {
        head.bpm = 120.0 + b;
        r.run (1);
        EXPECT_TRUE (p.getSynth().getSustainState()) << "tempo " << *head.bpm;
    }
    EXPECT_DOUBLE_EQ (p.getSynth().getEngine().getImpl().getTempo(), 127.0);
    p.prepareToPlay (rate, blockSize);
    r.run (1);
    EXPECT_TRUE (p.getSynth().getSustainState());

    // A real change of the switches still sets the sustain.
    setParameter (p, idOf (FixedParameter::arpOn), 1.0f);
    setParameter (p, idOf (FixedParameter::arpKeyHold), 1.0f);
    r.run (1);
    EXPECT_TRUE (p.getSynth().getSustainState());
    setParameter (p, idOf (FixedParameter::arpOn), 0.0f);
    r.run (1);
    EXPECT_FALSE (p.getSynth().getSustainState());
    p.setPlayHead (nullptr);
}

TEST_F (ProcessorSoundTest, VcaOutSwitchedBackOnReturnsToItsValue)
{
    PluginProcessor p;
    setSinglePitchPatch (p);
    setParameter (p, idOf (FixedParameter::vcaOut), -12.0f);
    p.prepareToPlay (rate, blockSize);
    Renderer r (p);
    r.run (60, holdNote (69));
    p.setParameterActive (FixedParameter::vcaOut, false);
    EXPECT_EQ (p.getMirror().get (FixedParameter::vcaOut), 0.0f);
    r.run (60);
    p.setParameterActive (FixedParameter::vcaOut, true); // re-sends the mirror's 0 dB
    EXPECT_EQ (p.getMirror().get (FixedParameter::vcaOut), -12.0f);
    r.run (60);

    const size_t b = blockSize;
    const double at12 = rmsOf (r.left, 30 * b, 60 * b);
    const double unity = rmsOf (r.left, 90 * b, 120 * b);
    const double back = rmsOf (r.left, 150 * b, 180 * b);
    EXPECT_NEAR (unity / at12, std::pow (10.0, 0.6), 0.15);
    EXPECT_NEAR (back / at12, 1.0, 0.05);
}

TEST_F (ProcessorSoundTest, Vco2KeySyncFollowsThePlayingMode)
{
    // Trig on in mono and then poly must sound as poly with Trig on: the key
    // sync is re-evaluated when the playing mode changes.
    using P = FixedParameter;
    PluginProcessor p;
    setParameter (p, idOf (P::vco2ToF1), 1.0f);
    setParameter (p, idOf (P::vco2Range), 2.0f);
    setParameter (p, idOf (P::vco2Tune), 0.37f);
    setParameter (p, idOf (P::noiseLevel), -90.0f);
    setParameter (p, idOf (P::vcf1Freq), 5000.0f);
    p.prepareToPlay (rate, blockSize);
    Renderer warm (p);
    warm.run (3);

    const auto render = [&p] (bool trigFirst, bool sync)
    {
        return inChild (
            [&]
            {
                if (trigFirst)
                {
                    setParameter (p, idOf (P::vco2TrigSw), sync ? 1.0f : 0.0f);
                    setParameter (p, idOf (P::playingMode), 1.0f);
                }
                else
                {
                    setParameter (p, idOf (P::playingMode), 1.0f);
                    setParameter (p, idOf (P::vco2TrigSw), sync ? 1.0f : 0.0f);
                }
                Renderer r (p);
                r.run (6,
                       [] (int block, juce::MidiBuffer& midi)
                       {
                           if (block == 2)
                               midi.addEvent (noteOn (69), 100);
                       });
                return r.left;
            });
    };
    const auto modeLast = render (true, true);
    const auto trigLast = render (false, true);
    const auto noSync = render (false, false);
    ASSERT_FALSE (modeLast.empty());
    ASSERT_EQ (modeLast.size(), trigLast.size());
    ASSERT_EQ (modeLast.size(), noSync.size());
    double differsFromFree = 0.0, differsByOrder = 0.0;
    for (size_t i = 0; i < modeLast.size(); ++i)
    {
        differsFromFree += std::abs (trigLast[i] - noSync[i]);
        differsByOrder += std::abs (modeLast[i] - trigLast[i]);
    }
    ASSERT_GT (differsFromFree, 1.0e-3) << "key sync is heard in this patch";
    EXPECT_EQ (differsByOrder, 0.0);
}

TEST_F (ProcessorSoundTest, NoiseLevelSwitchedOffIsSilent)
{
    using P = FixedParameter;
    PluginProcessor p;
    for (const auto gain : {P::vco1Gain, P::vco2Gain, P::vco3Gain})
        setParameter (p, idOf (gain), -40.0f); // oscillators off: only the noise
    setParameter (p, idOf (P::noiseLevel), -20.0f);
    p.prepareToPlay (rate, blockSize);
    Renderer r (p);
    r.run (40, holdNote (60));
    ASSERT_GT (peakOf (r.left, 20 * blockSize), 1.0e-3) << "the noise is heard";

    p.setParameterActive (P::noiseLevel, false);
    r.run (60);
    EXPECT_LT (peakOf (r.left, 80 * blockSize), 1.0e-12); // -240 dB: what still decays in the filters

    // The knob's floor is silence too.
    p.setParameterActive (P::noiseLevel, true);
    setParameter (p, idOf (P::noiseLevel), -90.0f);
    r.run (60);
    EXPECT_LT (peakOf (r.left, 140 * blockSize), 1.0e-12);
}

// Switched off by its ID, a knob is heard at its off value from the next
// block on, and at its own value again once switched back on.
TEST_F (ProcessorSoundTest, KnobsSwitchedOffByIdAreHeardAtTheirOffValue)
{
    using P = FixedParameter;
    const auto onlyNoise = [] (PluginProcessor& p)
    {
        for (const auto gain : {P::vco1Gain, P::vco2Gain, P::vco3Gain})
            setParameter (p, idOf (gain), -40.0f);
    };
    struct Case
    {
        const char* id;
        P parameter;
        float knob;           // the knob's own value, in its units
        float mirrorWhileOff; // the output stage reads the mirror of "VCA OUT"
        double levelWhileOff; // RMS while off over RMS while on; 0 is silence
        std::function<void (PluginProcessor&)> patch;
    };
    const Case cases[] = {
        {"ol_tvr_vco1gain_s", P::vco1Gain, -6.0f, -6.0f, 0.0, setSinglePitchPatch}, // -40 dB disables VCO1
        {"ol_tvr_output_s", P::vcaOut, -12.0f, 0.0f, std::pow (10.0, 12.0 / 20.0), setSinglePitchPatch},
        {"ol_tvr_noilevel_s", P::noiseLevel, -20.0f, -20.0f, 0.0, onlyNoise},
    };

    const size_t b = blockSize;
    for (const auto& c : cases)
    {
        const juce::String id (c.id);
        PluginProcessor p;
        c.patch (p);
        setParameter (p, id, c.knob);
        p.prepareToPlay (rate, blockSize);
        Renderer r (p);
        r.run (40, holdNote (69));

        p.setParameterActive (id, false);
        EXPECT_FALSE (p.isParameterActive (id)) << c.id;
        EXPECT_EQ (p.getMirror().get (c.parameter), c.mirrorWhileOff) << c.id;
        r.run (40);
        p.setParameterActive (id, true);
        EXPECT_TRUE (p.isParameterActive (id)) << c.id;
        EXPECT_EQ (p.getMirror().get (c.parameter), c.knob) << c.id;
        r.run (40);

        const double on = rmsOf (r.left, 20 * b, 40 * b);
        const double firstOff = rmsOf (r.left, 40 * b, 41 * b); // the block right after the switch
        const double off = rmsOf (r.left, 40 * b, 80 * b);
        const double back = rmsOf (r.left, 90 * b, 120 * b);
        ASSERT_GT (on, 1.0e-4) << c.id << " is heard";
        if (c.levelWhileOff == 0.0)
        {
            // Within a few blocks (the engine smooths some levels), and what
            // still decays in the filters and the DC blocker dies away.
            EXPECT_LT (rmsOf (r.left, 44 * b, 48 * b), 0.01 * on) << c.id;
            EXPECT_LT (rmsOf (r.left, 60 * b, 80 * b), 1.0e-9) << c.id;
        }
        else
        {
            // The output level glides there (a jump clicks): the block right
            // after the switch lies between the two levels, a few on it is there.
            EXPECT_GT (firstOff / on, 1.15) << c.id;
            EXPECT_LT (firstOff / on, c.levelWhileOff - 0.15) << c.id;
            EXPECT_NEAR (rmsOf (r.left, 44 * b, 48 * b) / on, c.levelWhileOff, 0.15) << c.id;
            EXPECT_NEAR (off / on, c.levelWhileOff, 0.15) << c.id;
        }
        EXPECT_NEAR (back / on, 1.0, 0.05) << c.id;
    }
}

TEST_F (ProcessorSoundTest, EngineValuesAreFiniteAndInRange)
{
    PluginProcessor p;
    // "VCO3 Range" starts its table default at 5 on a 0..4 knob, "ARP LastStep"
    // at 0 on 1..5: the engine gets the tree's clamped values.
    EXPECT_EQ (p.engineValue (FixedParameter::vco3Range), 4.0f);
    EXPECT_EQ (p.engineValue (FixedParameter::arpLastStep), 1.0f);
    for (int i = 0; i < numFixedParameters; ++i)
    {
        const auto fp = static_cast<FixedParameter> (i);
        const float v = p.engineValue (fp);
        EXPECT_TRUE (std::isfinite (v)) << specOf (fp).name;
        if (switchableKnobIndex (fp) < 0)
        {
            EXPECT_GE (v, specOf (fp).start) << specOf (fp).name;
            EXPECT_LE (v, specOf (fp).end) << specOf (fp).name;
        }
    }
}

TEST_F (ProcessorSoundTest, AmountTaper)
{
    const struct
    {
        float x, expected;
    } cases[] = {
        {0.0f, 0.0f}, {0.35f, 0.2f * std::pow (0.5f, 1.5f)}, {0.7f, 0.2f}, {0.85f, 0.4f}, {1.0f, 1.0f}, {-1.0f, 0.0f},
        {2.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR (PluginProcessor::amountTaper (c.x), c.expected, 1.0e-6) << c.x;
}

TEST_F (ProcessorSoundTest, BypassReleasesNotesAndQueuesNothing)
{
    PluginProcessor p;
    setSinglePitchPatch (p);
    p.prepareToPlay (rate, blockSize);
    Renderer r (p);
    r.run (20, holdNote (60));
    ASSERT_GT (peakOf (r.left, 10 * blockSize), 1.0e-3);

    setParameter (p, idOf (FixedParameter::bypass), 1.0f);
    // Notes played while bypassed, one of them never released.
    r.run (40,
           [] (int block, juce::MidiBuffer& midi)
           {
               if (block == 5)
                   midi.addEvent (noteOn (64), 0);
               if (block == 6)
                   midi.addEvent (noteOn (67), 0);
               if (block == 7)
                   midi.addEvent (noteOff (64), 0);
           });
    EXPECT_EQ (peakOf (r.left, 20 * blockSize, 60 * blockSize), 0.0);

    setParameter (p, idOf (FixedParameter::bypass), 0.0f);
    r.run (20);
    EXPECT_LT (peakOf (r.left, 60 * blockSize), 1.0e-6) << "no stale note, no held tail";
    r.run (30, holdNote (69));
    EXPECT_GT (peakOf (r.left, 90 * blockSize), 1.0e-3) << "plays again";
}

//==============================================================================
// Routes made in the matrix sound at the next block.

namespace
{
// Peak-to-peak pitch deviation in semitones over short FFT windows. A window
// counts only where its strongest line between 200 and 1000 Hz is a true
// peak, strictly inside the band with both neighbours lower, so that the
// parabola through the three bins has its top between them; a window where
// the vibrato carries the pitch out of the band (or a flat spectrum) would
// otherwise give a wild or negative frequency. Most windows must count.
double vibratoSemitones (const std::vector<double>& x, size_t from)
{
    double low = 1.0e9, high = 0.0;
    int windows = 0, measured = 0;
    constexpr size_t window = 2048;
    for (size_t start = from; start + window <= x.size(); start += window / 2)
    {
        ++windows;
        std::vector<float> signal (x.begin() + (long)start, x.begin() + (long)(start + window));
        SpectrumAnalyser spectrum (signal, rate);
        const int first = spectrum.binOf (200.0), last = spectrum.binOf (1000.0);
        int best = first;
        for (int b = first; b <= last; ++b)
            if (spectrum.getMagnitude (b) > spectrum.getMagnitude (best))
                best = b;
        const double a = spectrum.getMagnitude (best - 1), c = spectrum.getMagnitude (best),
                     d = spectrum.getMagnitude (best + 1);
        if (best <= first || best >= last || !(a < c && d < c))
            continue;
        const double offset = 0.5 * (a - d) / (a - 2.0 * c + d); // within half a bin
        const double hz = (best + offset) * spectrum.getBinHz();
        low = std::min (low, hz);
        high = std::max (high, hz);
        ++measured;
    }
    EXPECT_GE (measured, 2);
    EXPECT_GE (2 * measured, windows) << "the pitch left 200..1000 Hz in most windows";
    return measured >= 2 ? 12.0 * std::log2 (high / low) : 0.0;
}
} // namespace

// Connections are made as the matrix panel makes them: change, then raise
// routesDirty once; the audio thread rebuilds at its next block.
TEST_F (ProcessorSoundTest, MatrixRouteSoundsAtTheNextBlockAndGoesOnDisconnection)
{
    using P = FixedParameter;
    PluginProcessor p;
    setSinglePitchPatch (p);
    setParameter (p, idOf (P::lfo1Depth), 1.0f);
    setParameter (p, idOf (P::lfo1Rate), 2.0f);
    setParameter (p, "tvr_amt_LFO1__VCO1_Tune", 1000.0f);
    p.prepareToPlay (rate, blockSize);
    Renderer warm (p);
    warm.run (20, holdNote (69));

    constexpr int connectBlock = 10, disconnectBlock = 60, blocks = 90;
    const auto render = [&p] (bool route)
    {
        return inChild (
            [&]
            {
                Renderer r (p);
                r.run (blocks,
                       [&] (int block, juce::MidiBuffer&)
                       {
                           if (route && block == connectBlock)
                               p.setModConnection ("LFO1", "VCO1 Tune", true), p.routesDirty.store (true);
                           if (route && block == disconnectBlock)
                               p.setModConnection ("LFO1", "VCO1 Tune", false), p.routesDirty.store (true);
                       });
                return r.left;
            });
    };
    const auto plain = render (false);
    const auto routed = render (true);
    ASSERT_EQ (plain.size(), (size_t)(blocks * blockSize));
    ASSERT_EQ (routed.size(), plain.size());
    const auto differenceIn = [&] (int first, int last)
    {
        double sum = 0.0;
        for (size_t i = (size_t)first * blockSize; i < (size_t)last * blockSize; ++i)
            sum += std::abs (routed[i] - plain[i]);
        return sum;
    };
    EXPECT_EQ (differenceIn (0, connectBlock), 0.0) << "nothing before the connection";
    EXPECT_GT (differenceIn (connectBlock, connectBlock + 1), 0.0) << "heard in the next block";
    EXPECT_GT (vibratoSemitones (routed, (size_t)(connectBlock + 2) * blockSize),
               2.0 * vibratoSemitones (plain, (size_t)(connectBlock + 2) * blockSize));
    // Once disconnected the pitch no longer moves with the LFO (phases may differ).
    std::vector<double> tail (routed.begin() + (long)(disconnectBlock + 4) * blockSize, routed.end());
    EXPECT_LT (vibratoSemitones (tail, 0), vibratoSemitones (plain, (size_t)(connectBlock + 2) * blockSize) + 0.01);
}

//==============================================================================
TEST_F (ProcessorSoundTest, RoundTripRestoresIdenticalAudio)
{
    using P = FixedParameter;
    juce::MemoryBlock saved;
    {
        PluginProcessor p;
        setSinglePitchPatch (p);
        setParameter (p, idOf (P::vco2ToF1), 1.0f);
        setParameter (p, idOf (P::vco2Tune), 7.0f);
        setParameter (p, idOf (P::vcf1Res), 0.4f);
        setParameter (p, idOf (P::plate), 30.0f);
        setParameter (p, idOf (P::lfo1Depth), 0.6f);
        setParameter (p, "tvr_amt_LFO1__VCF1_Freq", 400.0f);
        p.setModConnection ("LFO1", "VCF1 Freq", true);
        p.getStateInformation (saved);
    }

    // Load into a fresh processor, save again: both blocks must play alike.
    juce::MemoryBlock resaved;
    {
        PluginProcessor q;
        q.setStateInformation (saved.getData(), (int)saved.getSize());
        q.getStateInformation (resaved);
    }
    EXPECT_EQ (saved, resaved);

    const auto render = [] (const juce::MemoryBlock& state)
    {
        return inChild (
            [&]
            {
                PluginProcessor p;
                p.setStateInformation (state.getData(), (int)state.getSize());
                p.prepareToPlay (rate, blockSize);
                // The plate's noise is seeded from the clock when it is built;
                // both renders must draw the same sequence.
                platform::srand (12345);
                Renderer r (p);
                r.run (40, holdNote (62));
                return both (r);
            });
    };
    const auto first = render (saved);
    const auto second = render (resaved);
    ASSERT_FALSE (first.empty());
    ASSERT_GT (peakOf (first), 1.0e-3);
    EXPECT_EQ (first, second);

    // Against the built-in state: the load did change the sound.
    juce::MemoryBlock fresh;
    PluginProcessor().getStateInformation (fresh);
    EXPECT_NE (render (fresh), first);
}

//==============================================================================
namespace
{
// Reads the floating-point mode while the block renders: processSynthBlock
// asks for the position inside the block.
struct ModeProbePlayHead : juce::AudioPlayHead
{
    mutable int calls = 0;
    mutable bool flushesDenormals = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        ++calls;
#if TAVRO_TEST_HAS_MXCSR
        const unsigned csr = _mm_getcsr();
        flushesDenormals = flushesDenormals && (csr & 0x8000u) != 0 && (csr & 0x0040u) != 0; // FTZ, DAZ
#endif
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        return info;
    }
};
} // namespace

TEST_F (ProcessorSoundTest, DenormalsAreFlushedWhileRenderingAndNeverReachTheOutput)
{
    PluginProcessor p;
    setParameter (p, idOf (FixedParameter::plate), 100.0f); // the longest tail
    ModeProbePlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (rate, blockSize);
    Renderer r (p);
    r.run (20,
           [] (int block, juce::MidiBuffer& midi)
           {
               if (block == 0)
                   midi.addEvent (noteOn (60), 0);
               if (block == 10)
                   midi.addEvent (noteOff (60), 0);
           });
    r.run (1200); // about 14 s of silence after the note
    p.setPlayHead (nullptr);

    EXPECT_GT (head.calls, 0);
#if TAVRO_TEST_HAS_MXCSR
    EXPECT_TRUE (head.flushesDenormals);
#endif
    EXPECT_GT (peakOf (r.left, 0, 10 * blockSize), 1.0e-3);
    size_t subnormal = 0;
    for (const auto* channel : {&r.left, &r.right})
        for (const double x : *channel)
            subnormal += std::fpclassify (x) == FP_SUBNORMAL || std::fpclassify ((float)x) == FP_SUBNORMAL;
    EXPECT_EQ (subnormal, 0u);
}
