#include "services/WaitPool.h"

#include <algorithm>

#include "math/MathUtil.h"

WaitPool::WaitPool()
    : setAside_(64 * 1024), memory_(&setAside_), timeInterval_(&memory_), intervalUses_(&memory_) {
    timeInterval_.reserve(256);
    intervalUses_.reserve(512);
    firstRequested_.reserve(512);
    pruneOrder_.reserve(512);
}

float WaitPool::Key(float seconds, float round) {
    round = round >= kMinRound ? round : kMinRound; // also catches a NaN step
    // The integer rounding sends NaN to 0, so a NaN request keys the shortest wait instead of adding
    // an entry no lookup can ever find again.
    const float n = static_cast<float>(engine::MathUtil::RoundToInt(seconds / round));
    return std::max(round * n, round);
}

PooledWait WaitPool::WaitForSeconds(float seconds, float round) {
    round = round >= kMinRound ? round : kMinRound;
    if (seconds < round) return PooledWait::Unpooled(engine::Wait::Seconds(seconds));

    const float key = Key(seconds, round);
    auto it = timeInterval_.find(key);
    if (it == timeInterval_.end())
        it = timeInterval_.emplace(key, PooledWait::Shared(engine::Wait::Seconds(key), &memory_)).first;
    auto [uses, fresh] = intervalUses_.try_emplace(key, 0);
    if (fresh) firstRequested_.push_back(key);
    ++uses->second;
    ++wfsCount_;

    PooledWait result = it->second;
    if (wfsCount_ % kPruneEvery == 0 && timeInterval_.size() >= kPruneMinPooled) {
        Prune();
        // The requested wait survives the prune: put the very same object back if it went.
        timeInterval_.try_emplace(key, result);
    }
    return result;
}

void WaitPool::Prune() {
    // Least requested first; durations asked for equally often keep their first-request order.
    pruneOrder_.assign(firstRequested_.begin(), firstRequested_.end());
    std::stable_sort(pruneOrder_.begin(), pruneOrder_.end(),
                     [this](float a, float b) { return intervalUses_.at(a) < intervalUses_.at(b); });
    // Half of every duration ever requested, pooled or not, as the counts are never forgotten.
    const size_t remove = std::min(pruneOrder_.size() / 2, kPruneMaxRemoved);
    for (size_t i = 0; i < remove; ++i)
        timeInterval_.erase(pruneOrder_[i]);
}

int64_t WaitPool::UseCount(float key) const {
    auto it = intervalUses_.find(key);
    return it == intervalUses_.end() ? 0 : it->second;
}
