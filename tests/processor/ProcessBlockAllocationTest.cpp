#include "ProcessorTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// This file replaces the global operator new for the whole test binary; it
// counts only on a thread that has switched counting on.
namespace
{
thread_local bool countingHere = false;
std::atomic<long> allocations{0};

void* allocate (std::size_t size)
{
    if (countingHere)
        allocations.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingHere)
        allocations.fetch_add (1);
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingHere)
        allocations.fetch_add (1);
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

using namespace ProcessorTestSupport;

using ProcessBlockAllocationTest = ProcessorTest;

TEST_F (ProcessBlockAllocationTest, ProcessBlockAllocatesNothingAcrossFactorChanges)
{
    PluginProcessor p;
    p.setModConnection ("LFO1", "VCO1 Tune", true);
    setParameter (p, idOf (FixedParameter::oversampling), 1.0f);
    p.prepareToPlay (44100.0, 256);
    ASSERT_EQ (p.getProcessingFactor(), 2);

    TestPlayHead head;
    head.bpm = 120.0;
    p.setPlayHead (&head);
    auto* oversampling = p.getValueTreeState().getParameter (idOf (FixedParameter::oversampling));
    auto* amount = p.getValueTreeState().getParameter ("tvr_amt_LFO1__VCO1_Tune");

    // Sized up front, as a host does; the blocks themselves must not allocate.
    juce::AudioBuffer<double> buffer (2, 256);
    juce::AudioBuffer<float> floatBuffer (2, 700); // larger than prepared: pieces
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.9f), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 200);

    std::vector<int> factors;
    factors.reserve (16);
    long counted = -1;
    std::thread audio (
        [&]
        {
            countingHere = true;
            allocations.store (0);
            for (int block = 0; block < 12; ++block)
            {
                p.processBlock (buffer, midi);
                p.processBlock (floatBuffer, midi);
                factors.push_back (p.getProcessingFactor());
                head.bpm = 100.0 + block; // tempo re-sends every block
                p.routesDirty.store (true);
                amount->setValueNotifyingHost ((float)block / 12.0f);
                if (block == 3)
                    oversampling->setValueNotifyingHost (0.0f); // host automation: to 1x
                if (block == 6)
                {
                    GlobalSettings::globalOsFactor().store (4.0f); // the menu: to 4x
                    GlobalSettings::globalForceOsMode().store (1);
                    p.needsReprepare.store (true);
                }
            }
            counted = allocations.load();
            countingHere = false;
        });
    audio.join();
    p.setPlayHead (nullptr);

    EXPECT_EQ (counted, 0);
    ASSERT_EQ (factors.size(), 12u);
    EXPECT_EQ (factors[3], 2);
    EXPECT_EQ (factors[4], 1);
    EXPECT_EQ (factors[7], 4);

    // The counter does count: the same thread allocating is seen.
    countingHere = true;
    allocations.store (0);
    auto* probe = new int (1);
    countingHere = false;
    delete probe;
    EXPECT_EQ (allocations.load(), 1);
}
