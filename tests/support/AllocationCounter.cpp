#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#if TAVRO_COUNTS_C_ALLOCATIONS
#include <malloc.h>
#endif

// Every allocation of a test binary passes through here. The count is per
// thread, so a test counts what its own (audio-side) calls allocate and not
// what some framework thread happens to do meanwhile.
namespace
{
// A plain long in initial-exec TLS: malloc reads it, and reaching it must not
// allocate (a thread_local with a constructor, or one reached through
// __tls_get_addr, may). The test binary is an executable, so its TLS block is
// static and set up before any of its code runs on a thread.
__thread long allocations __attribute__ ((tls_model ("initial-exec"))) = 0;
} // namespace

#if TAVRO_COUNTS_C_ALLOCATIONS
// glibc's own allocator under its internal names: the definitions below
// interpose the public ones for the whole process (JUCE and the C++ runtime
// included) and count each call once before handing it on.
extern "C"
{
    void* __libc_malloc (std::size_t size) noexcept;
    void* __libc_calloc (std::size_t count, std::size_t size) noexcept;
    void* __libc_realloc (void* p, std::size_t size) noexcept;
    void* __libc_memalign (std::size_t alignment, std::size_t size) noexcept;
    void __libc_free (void* p) noexcept;

    void* malloc (std::size_t size) noexcept
    {
        ++allocations;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        ++allocations;
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        // realloc (p, 0) frees; every other call may move the block.
        if (p == nullptr || size != 0)
            ++allocations;
        return __libc_realloc (p, size);
    }

    void free (void* p) noexcept
    {
        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        ++allocations;
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        ++allocations;
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof (void*) != 0)
            return EINVAL;
        ++allocations;
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}
#endif

namespace
{
// Counted once: by the malloc above where it is ours, here where the
// sanitizer's malloc runs instead.
void countNewWhereMallocIsNotOurs() noexcept
{
#if !TAVRO_COUNTS_C_ALLOCATIONS
    ++allocations;
#endif
}

void* countedAllocate (std::size_t size)
{
    countNewWhereMallocIsNotOurs();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAllocate (std::size_t size, std::align_val_t alignment)
{
    countNewWhereMallocIsNotOurs();
    const auto align = static_cast<std::size_t> (alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateNoThrow (std::size_t size) noexcept
{
    try
    {
        return countedAllocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new[] (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocateNoThrow (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocateNoThrow (size);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return countedAlignedAllocate (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return countedAlignedAllocate (size, a);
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
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

AllocationCounter::AllocationCounter() noexcept : start (allocations) {}

long AllocationCounter::getCount() const noexcept
{
    return allocations - start;
}

long AllocationCounter::allocationsSoFar() noexcept
{
    return allocations;
}
