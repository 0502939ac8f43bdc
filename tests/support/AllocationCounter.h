#pragma once

#include <cstdlib> // defines __GLIBC__ on glibc

// Under AddressSanitizer and ThreadSanitizer the sanitizer owns malloc.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TAVRO_SANITIZER_OWNS_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVRO_SANITIZER_OWNS_MALLOC 1
#endif

#if defined(__GLIBC__) && !defined(TAVRO_SANITIZER_OWNS_MALLOC)
#define TAVRO_COUNTS_C_ALLOCATIONS 1
#else
#define TAVRO_COUNTS_C_ALLOCATIONS 0
#endif

// Counts the heap allocations made on the calling thread while it is alive.
// AllocationCounter.cpp replaces global operator new for the whole test
// binary and, on glibc, malloc, calloc, realloc, aligned_alloc,
// posix_memalign and memalign as well: JUCE's HeapBlock (behind AudioBuffer,
// MidiBuffer, Array and the oversamplers) allocates with those, not with new.
// Outside a counter all this costs a thread-local increment.
class AllocationCounter
{
public:
    // False where only operator new is seen (sanitizer builds, other C libraries).
    static constexpr bool countsCAllocations = TAVRO_COUNTS_C_ALLOCATIONS != 0;

    AllocationCounter() noexcept;
    long getCount() const noexcept;

    static long allocationsSoFar() noexcept;

private:
    long start;
};
