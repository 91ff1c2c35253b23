/*
 * Builds the two kinds of wait: an unpooled one fills own_, a shared one fills shared_, which
 * wait() prefers when set.
 */
#include "services/PooledWait.h"

PooledWait PooledWait::Unpooled(engine::Wait wait) {
    PooledWait w;
    w.own_ = wait;
    return w;
}

PooledWait PooledWait::Shared(engine::Wait wait, std::pmr::memory_resource* memory) {
    PooledWait w;
    // The wait and its reference counts share one block from memory.
    w.shared_ = std::allocate_shared<const engine::Wait>(std::pmr::polymorphic_allocator<engine::Wait>(memory), wait);
    return w;
}

PooledWait PooledWait::Shared(engine::Wait wait) {
    PooledWait w;
    w.shared_ = std::make_shared<const engine::Wait>(wait);
    return w;
}
