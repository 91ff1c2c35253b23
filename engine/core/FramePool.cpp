#include "core/FramePool.h"

#include <new>

namespace engine {
namespace {

constexpr std::size_t kMinShift = 6;  // 64 bytes
constexpr std::size_t kMaxShift = 14; // 16 KiB; larger frames go straight to the system
constexpr std::size_t kClasses = kMaxShift - kMinShift + 1;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    FreeBlock* heads[kClasses] = {};
    std::size_t systemAllocations = 0;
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
    ++p.systemAllocations;
    return ::operator new(std::size_t{1} << (c + kMinShift));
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

std::size_t FramePool::SystemAllocations() { return State().systemAllocations; }

} // namespace engine
