#pragma once

#include <cstddef>

/** Counts heap allocations made on threads that have switched counting on.

    The test executables replace the C library's allocation functions with counting ones (see
    AllocationCounter.cpp). Plug-in modules loaded into the process allocate through them too.
*/
struct AllocationCounter
{
    /** False in sanitized builds, where the sanitizer owns the heap. */
    static bool isAvailable() noexcept;

    /** Switches counting on or off for the calling thread. */
    static void countThisThread (bool shouldCount) noexcept;

    /** Allocations counted so far, on all counting threads. */
    static std::size_t count() noexcept;

    static void reset() noexcept;

    /** Counts on the calling thread for its lifetime. */
    struct Scope
    {
        Scope() noexcept { countThisThread (true); }
        ~Scope() { countThisThread (false); }
    };
};
