// Counting allocation functions. The executable's own malloc family is found before the C
// library's, by the program and by every module it loads, so operator new, the framework's
// heap blocks and the plug-ins' allocations all pass through here. Under AddressSanitizer or
// ThreadSanitizer the sanitizer owns the heap and nothing is counted.

#include "support/AllocationCounter.h"

#include <atomic>
#include <cerrno>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define ORLENZA_COUNT_ALLOCATIONS 0
#else
 #define ORLENZA_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local bool counting = false;
std::atomic<std::size_t> allocations { 0 };

inline void note() noexcept
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
}

bool AllocationCounter::isAvailable() noexcept { return ORLENZA_COUNT_ALLOCATIONS != 0; }
void AllocationCounter::countThisThread (bool shouldCount) noexcept { counting = shouldCount; }
std::size_t AllocationCounter::count() noexcept { return allocations.load(); }
void AllocationCounter::reset() noexcept { allocations.store (0); }

#if ORLENZA_COUNT_ALLOCATIONS
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

__attribute__ ((visibility ("default"))) void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

__attribute__ ((visibility ("default"))) void* calloc (std::size_t n, std::size_t size)
{
    note();
    return __libc_calloc (n, size);
}

__attribute__ ((visibility ("default"))) void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

__attribute__ ((visibility ("default"))) void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

__attribute__ ((visibility ("default"))) void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

__attribute__ ((visibility ("default"))) int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    note();

    if (auto* p = __libc_memalign (alignment, size))
    {
        *out = p;
        return 0;
    }

    return ENOMEM;
}

__attribute__ ((visibility ("default"))) void free (void* p)
{
    __libc_free (p);
}
}
#endif
