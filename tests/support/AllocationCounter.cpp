#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// Every allocation of a test binary passes through here. The count is per
// thread, so a test counts what its own (audio-side) calls allocate and not
// what some framework thread happens to do meanwhile.
namespace
{
thread_local long allocations = 0;

void* countedAllocate (std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAllocate (std::size_t size, std::align_val_t alignment)
{
    ++allocations;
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
