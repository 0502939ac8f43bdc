// The counter every allocation test relies on: it must see the allocators JUCE
// uses on the audio path, not only operator new, and only on its own thread.
#include "support/AllocationCounter.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <malloc.h>
#include <string>
#include <thread>

// glibc's own allocator (see AllocationCounter.cpp): makes a block the count
// does not include.
extern "C" void* __libc_malloc (std::size_t size) noexcept;

namespace
{
// volatile: the compiler may drop an allocation whose result is never used.
void* volatile sink = nullptr;

struct AllocationCase
{
    const char* name;
    bool needsCAllocations; // false: seen through operator new everywhere
    long exactly;           // allocations the action makes; 0: at least one
    std::function<void()> action;
};

void PrintTo (const AllocationCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each action frees what it made; the set-up it needs happens before the count.
const AllocationCase allocationCases[] = {
    {"operator new", false, 1,
     []
     {
         sink = new int (7);
         delete static_cast<int*> (sink);
     }},
    {"malloc", true, 1,
     []
     {
         sink = std::malloc (24);
         std::free (sink);
     }},
    {"calloc", true, 1,
     []
     {
         sink = std::calloc (8, 16);
         std::free (sink);
     }},
    {"realloc growth", true, 1,
     []
     {
         void* p = __libc_malloc (16); // glibc's own entry point: not counted
         sink = std::realloc (p, 1 << 20);
         std::free (sink);
     }},
    {"aligned_alloc", true, 1,
     []
     {
         sink = std::aligned_alloc (64, 256);
         std::free (sink);
     }},
    {"posix_memalign", true, 1,
     []
     {
         void* p = nullptr;
         if (posix_memalign (&p, 64, 100) == 0)
             sink = p;
         std::free (p);
     }},
    {"memalign", true, 1,
     []
     {
         sink = memalign (32, 100);
         std::free (sink);
     }},
    {"MidiBuffer growth", true, 0,
     []
     {
         juce::MidiBuffer midi;
         for (int i = 0; i < 64; ++i)
             midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), i);
         sink = &midi;
     }},
    {"AudioBuffer setSize growth", true, 0,
     []
     {
         juce::AudioBuffer<float> buffer (2, 16);
         buffer.setSize (2, 4096);
         sink = buffer.getWritePointer (0);
     }},
    {"Array growth", true, 0,
     []
     {
         juce::Array<int> values;
         for (int i = 0; i < 100; ++i)
             values.add (i);
         sink = values.begin();
     }},
};

class AllocationCounterSees : public testing::TestWithParam<AllocationCase>
{
};

long countOnThisThread (const std::function<void()>& action)
{
    AllocationCounter counter;
    action();
    return counter.getCount();
}
} // namespace

TEST_P (AllocationCounterSees, AnAllocationOnItsOwnThreadOnly)
{
    const auto& c = GetParam();
    if (c.needsCAllocations && !AllocationCounter::countsCAllocations)
        GTEST_SKIP() << "the sanitizer owns malloc in this build";

    const long here = countOnThisThread (c.action);
    if (c.exactly > 0)
        EXPECT_EQ (here, c.exactly); // operator new through malloc is counted once
    else
        EXPECT_GT (here, 0);

    // Another thread allocating meanwhile is counted there, not here. The
    // thread is started before this count begins: starting one allocates.
    std::atomic<int> stage{0};
    long there = -1;
    std::thread other (
        [&]
        {
            while (stage.load() != 1)
                std::this_thread::yield();
            there = countOnThisThread (c.action);
            stage.store (2);
        });
    long hereMeanwhile = -1;
    {
        AllocationCounter counter;
        stage.store (1);
        while (stage.load() != 2)
            std::this_thread::yield();
        hereMeanwhile = counter.getCount();
    }
    other.join();
    EXPECT_EQ (hereMeanwhile, 0);
    EXPECT_EQ (there, here);
}

INSTANTIATE_TEST_SUITE_P (Allocators, AllocationCounterSees, testing::ValuesIn (allocationCases),
                          [] (const testing::TestParamInfo<AllocationCase>& info)
                          {
                              std::string name;
                              for (const char* p = info.param.name; *p != '\0'; ++p)
                                  if (std::isalnum (static_cast<unsigned char> (*p)))
                                      name += *p;
                              return name;
                          });
