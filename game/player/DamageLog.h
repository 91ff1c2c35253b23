#pragma once
// The hits the player took lately, kept for the recap of a death: what hit them, how, how hard, and
// how much of it the shields took. A ring of fixed size, so taking a hit allocates nothing; the
// recap keeps the hits of the last seconds before the death, oldest first.
#include <array>
#include <cstddef>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "session/E_ENEMY_TYPE.h"

enum class E_ATTACK : uint8_t { SHOT, MELEE };
const char* AttackName(E_ATTACK attack);

class DamageLog {
public:
    static constexpr float kRecapSeconds = 5;
    // Far more hits than any 5 s brings; past it the oldest go first, and those are the ones the
    // recap would drop anyway.
    static constexpr size_t kCapacity = 128;

    struct Hit {
        float time = 0;                       // game seconds
        E_ENEMY_TYPE source = E_ENEMY_TYPE::COUNT; // COUNT: no known enemy
        E_ATTACK attack = E_ATTACK::SHOT;
        int32_t amount = 0;
        int32_t toShields = 0;
        int32_t toHealth = 0;
    };

    void Add(const Hit& hit);
    void Clear() { count_ = 0; next_ = 0; }
    size_t size() const { return count_; }
    // The i-th hit kept, oldest first.
    const Hit& at(size_t i) const { return hits_[(next_ + kCapacity - count_ + i) % kCapacity]; }

    // [{secondsBeforeDeath, source, attack, amount, toShields, toHealth}] for the hits of the last
    // kRecapSeconds up to `deathTime`, oldest first; empty when none fell in that window.
    nlohmann::json Recap(float deathTime) const;
    static const char* SourceName(E_ENEMY_TYPE source);

private:
    std::array<Hit, kCapacity> hits_{};
    size_t count_ = 0;
    size_t next_ = 0;
};
