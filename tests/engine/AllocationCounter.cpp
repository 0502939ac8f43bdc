/*
 * Replaces the global new and delete operators with malloc and free, and adds to a per-thread
 * total while a counter is open on that thread. A counter keeps the total it started from and
 * reports the difference, so nested counters need no reset.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t allocations = 0;
thread_local int openCounters = 0;
} // namespace

AllocationCounter::AllocationCounter() noexcept : startCount (allocations)
{
    ++openCounters;
}

AllocationCounter::~AllocationCounter()
{
    --openCounters;
}

std::size_t AllocationCounter::count() const noexcept
{
    return allocations - startCount;
}

void AllocationCounter::noteAllocation() noexcept
{
    if (openCounters > 0)
        ++allocations;
}

void* operator new (std::size_t size)
{
    AllocationCounter::noteAllocation();
    // malloc may return null for 0 bytes, which would look like a failure here, so ask for 1.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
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
