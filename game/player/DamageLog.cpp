/*
 * Keeps the latest hits in a fixed ring and turns those shortly before a death into JSON.
 */
#include "player/DamageLog.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "session/EnemyTypeNames.h"

const char* AttackName(E_ATTACK attack) {
    switch (attack) {
    case E_ATTACK::SHOT: return "shot";
    case E_ATTACK::MELEE: return "melee";
    }
    return "shot";
}

// Once full, the oldest hit is overwritten: with a capacity of 4, next_ runs 0, 1, 2, 3, 0 while
// count_ stays at 4.
void DamageLog::Add(const Hit& hit) {
    hits_[next_] = hit;
    next_ = (next_ + 1) % kCapacity;
    if (count_ < kCapacity) ++count_;
}

const char* DamageLog::SourceName(E_ENEMY_TYPE source) {
    return source == E_ENEMY_TYPE::COUNT ? "UNKNOWN" : ToString(source);
}

nlohmann::json DamageLog::Recap(float deathTime) const {
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < count_; ++i) {
        const Hit& hit = at(i);
        // Hits after the death come out negative and are skipped, like those older than
        // kRecapSeconds.
        const float before = deathTime - hit.time;
        if (before > kRecapSeconds || before < 0) continue;
        // Rounds to hundredths, so 1.234 becomes 1.23.
        out.push_back({{"secondsBeforeDeath", std::round(static_cast<double>(before) * 100.0) / 100.0},
                       {"source", SourceName(hit.source)},
                       {"attack", AttackName(hit.attack)},
                       {"amount", hit.amount},
                       {"toShields", hit.toShields},
                       {"toHealth", hit.toHealth}});
    }
    return out;
}
