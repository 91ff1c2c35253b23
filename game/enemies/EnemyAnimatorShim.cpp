/*
 * Passes attack events up to the enemy, either straight from the controller's clips or from the
 * timed sequences SetTrigger starts for matching clipEvents. Both ways end in Attack, which does
 * nothing when no enemy is found.
 */
#include "enemies/EnemyAnimatorShim.h"

#include "core/GameObject.h"
#include "enemies/IEnemy.h"

IEnemy* EnemyAnimatorShim::Enemy() {
    // The flag, not the pointer, records that the search was made, so a search that found nothing
    // is not repeated.
    if (!enemyLooked_) {
        enemy_ = gameObject().GetComponentInParent<IEnemy>(true);
        enemyLooked_ = true;
    }
    return enemy_;
}

void EnemyAnimatorShim::Attack(std::string_view key) {
    if (IEnemy* enemy = Enemy()) enemy->Attack(key);
}

bool EnemyAnimatorShim::OnAnimationEvent(const engine::AnimEventDef& event) {
    if (event.function != "Attack") return false;
    Attack(event.stringParameter);
    return true;
}

void EnemyAnimatorShim::SetTrigger(std::string_view name) {
    ++triggerCount;
    lastTrigger = name;
    if (name == "Die") {
        StopAllSequences();
        return;
    }
    for (const ClipEvent& e : clipEvents)
        if (e.trigger == name) StartSequence(PlayEvent(e.key, e.time));
}

// The key is held by value because the sequence can still be waiting after the caller's string has
// changed.
engine::Sequence EnemyAnimatorShim::PlayEvent(std::string key, float time) {
    if (time > 0) co_await engine::Wait::Seconds(time);
    Attack(key);
}

void EnemyAnimatorShim::SetFloat(std::string_view name, float value) {
    for (auto& [n, v] : floats_)
        if (n == name) {
            v = value;
            return;
        }
    floats_.emplace_back(std::string(name), value);
}

float EnemyAnimatorShim::GetFloat(std::string_view name) const {
    for (const auto& [n, v] : floats_)
        if (n == name) return v;
    return 0;
}
