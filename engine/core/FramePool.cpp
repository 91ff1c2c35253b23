#include "core/FramePool.h"

#include <algorithm>
#include <new>
#include <vector>

namespace engine {
namespace {

constexpr std::size_t kMinShift = 6;  // 64 bytes
constexpr std::size_t kMaxShift = 14; // 16 KiB; larger frames go straight to the system
constexpr std::size_t kClasses = kMaxShift - kMinShift + 1;
// A class that runs dry grows by a slab of at least this many bytes (and 4 blocks), so a burst that
// climbs to a new peak of live frames costs one system allocation per slab, not one per frame.
constexpr std::size_t kSlabBytes = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    FreeBlock* heads[kClasses] = {};
    std::size_t systemAllocations = 0;
    std::vector<void*> slabs; // kept for the process: blocks return to the free lists, never to the system
};

Pools& State() {
    static Pools pools;
    return pools;
}

int ClassOf(std::size_t size) {
    std::size_t shift = kMinShift;
    while ((std::size_t{1} << shift) < size) ++shift;
    return shift > kMaxShift ? -1 : static_cast<int>(shift - kMinShift);
}

} // namespace

void* FramePool::Allocate(std::size_t size) {
    const int c = ClassOf(size);
    Pools& p = State();
    if (c < 0) {
        ++p.systemAllocations;
        return ::operator new(size);
    }
    if (FreeBlock* b = p.heads[c]) {
        p.heads[c] = b->next;
        return b;
    }
    const std::size_t blockSize = std::size_t{1} << (c + kMinShift);
    const std::size_t count = std::max<std::size_t>(4, kSlabBytes / blockSize);
    char* slab = static_cast<char*>(::operator new(blockSize * count));
    ++p.systemAllocations;
    p.slabs.push_back(slab);
    for (std::size_t i = count - 1; i >= 1; --i) {
        auto* b = reinterpret_cast<FreeBlock*>(slab + i * blockSize);
        b->next = p.heads[c];
        p.heads[c] = b;
    }
    return slab;
}

void FramePool::Free(void* ptr, std::size_t size) {
    if (!ptr) return;
    const int c = ClassOf(size);
    if (c < 0) {
        ::operator delete(ptr);
        return;
    }
    auto* b = static_cast<FreeBlock*>(ptr);
    b->next = State().heads[c];
    State().heads[c] = b;
}

void FramePool::Prewarm(std::size_t size) {
    for (std::size_t shift = kMinShift; shift <= kMaxShift && (std::size_t{1} << (shift - 1)) < size; ++shift) {
        const int c = static_cast<int>(shift - kMinShift);
        if (State().heads[c]) continue;
        Free(Allocate(std::size_t{1} << shift), std::size_t{1} << shift);
    }
}

std::size_t FramePool::SystemAllocations() { return State().systemAllocations; }

} // namespace engine
