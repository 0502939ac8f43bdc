#pragma once

#include <atomic>
#include <cstddef>

// Counts global operator new calls made by this thread while a scope is
// open, so a test can prove that audio-thread code never allocates. The
// replacement operators live in AllocationCounter.cpp and serve the whole
// test binary.
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t count() const noexcept;

    static void noteAllocation() noexcept;

private:
    std::size_t startCount = 0;
};
