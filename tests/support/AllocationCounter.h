#pragma once

// Counts the heap allocations made on the calling thread while it is alive
// (global operator new is replaced in AllocationCounter.cpp for the whole
// test binary; outside a counter it only adds a thread-local increment).
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    long getCount() const noexcept;

    static long allocationsSoFar() noexcept;

private:
    long start;
};
