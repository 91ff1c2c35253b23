/*
 * Keeps one process-wide array indexed by view id, one byte per entry, which Remember writes and
 * KindOf reads.
 */
#include "session/AttackerKinds.h"

#include <cstddef>

std::vector<int8_t>& AttackerKinds::Table() {
    static std::vector<int8_t> table = [] {
        std::vector<int8_t> t;
        t.reserve(4096);
        return t;
    }();
    return table;
}

void AttackerKinds::Remember(int viewId, E_ENEMY_TYPE kind) {
    if (viewId <= 0) return;
    std::vector<int8_t>& table = Table();
    const size_t slot = static_cast<size_t>(viewId);
    // Skipped ids are filled with COUNT: a first write at id 7 creates slots 0 to 7, and KindOf(3)
    // then answers COUNT.
    if (slot >= table.size()) table.resize(slot + 1, static_cast<int8_t>(E_ENEMY_TYPE::COUNT));
    table[slot] = static_cast<int8_t>(kind);
}

E_ENEMY_TYPE AttackerKinds::KindOf(int viewId) {
    const std::vector<int8_t>& table = Table();
    if (viewId <= 0 || static_cast<size_t>(viewId) >= table.size()) return E_ENEMY_TYPE::COUNT;
    return static_cast<E_ENEMY_TYPE>(table[static_cast<size_t>(viewId)]);
}
