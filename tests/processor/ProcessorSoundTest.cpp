#include "ProcessorTestSupport.h"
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
