// The replaced allocation functions live in their own file so that no caller inlines them (the
// array and aligned forms reach the plain ones through the library's defaults).
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

std::atomic<uint64_t> g_allocations{0};

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
