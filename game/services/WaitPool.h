#pragma once
// Second waits cached by their rounded duration, so that sequences asking for the same wait over and
// over share one object. The cache is pruned of its least requested durations now and then.
#include <cstdint>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "services/PooledWait.h"

class WaitPool {
public:
    static constexpr float kMinRound = 0.1f;       // game seconds; smaller steps are raised to it
    static constexpr int64_t kPruneEvery = 1000;   // requests between prunes
    static constexpr size_t kPruneMinPooled = 60;  // a prune needs at least this many pooled waits
    static constexpr size_t kPruneMaxRemoved = 60; // and removes at most this many

    WaitPool();
    WaitPool(const WaitPool&) = delete;
    WaitPool& operator=(const WaitPool&) = delete;

    // A wait of `seconds` rounded to a multiple of `round` (halves to the even multiple). A wait
    // shorter than `round` is exact and not pooled.
    PooledWait WaitForSeconds(float seconds, float round);

    // The duration WaitForSeconds would key a pooled wait under.
    static float Key(float seconds, float round);

    size_t pooledCount() const { return timeInterval_.size(); }
    bool Holds(float key) const { return timeInterval_.contains(key); }
    int64_t requestCount() const { return wfsCount_; }
    int64_t UseCount(float key) const;

private:
    void Prune();

    // The entries and the shared waits come from storage set aside once (and recycled as the prune
    // frees them), so that a duration first asked for in the middle of a fight allocates nothing.
    // Waits handed out must not outlive the pool (the game's pool lives until the process ends).
    std::pmr::monotonic_buffer_resource setAside_;
    std::pmr::unsynchronized_pool_resource memory_;
    std::pmr::unordered_map<float, PooledWait> timeInterval_;
    std::pmr::unordered_map<float, int64_t> intervalUses_;
    std::vector<float> firstRequested_; // the durations of intervalUses_, in the order first asked for
    std::vector<float> pruneOrder_;     // scratch for Prune
    int64_t wfsCount_ = 0;
};
