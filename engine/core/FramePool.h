#pragma once
// Pooled memory for coroutine frames: size classes in powers of two, each with a free list, so that
// sequences started on hot paths (bullets, effects, enemy attacks) allocate nothing once warm.
#include <cstddef>

namespace engine {

class FramePool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size);
    // Takes a slab for every size class up to `size` that has no free block, so that the first
    // frames of those sizes in play allocate nothing.
    static void Prewarm(std::size_t size);
    // Blocks taken from the system so far (for tests and benchmarks that check warm behaviour).
    static std::size_t SystemAllocations();
};

} // namespace engine
