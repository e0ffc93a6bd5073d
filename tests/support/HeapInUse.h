// The bytes the program's heap has handed out and not yet taken back, for tests that bound
// what a structure keeps. Under AddressSanitizer or ThreadSanitizer the sanitizer's own
// allocator serves the heap and is asked instead of the C library's.
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTRONE_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRONE_SANITIZER_HEAP 1
#endif

#ifdef KESTRONE_SANITIZER_HEAP
// The sanitizer runtimes' own count (sanitizer/allocator_interface.h, which not every
// compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline std::size_t HeapInUse()
{
#ifdef KESTRONE_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

}  // namespace testsupport
