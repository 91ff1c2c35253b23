#pragma once
// The run report's "bosses": one entry per boss fought, with its kind, the game seconds from the end
// of its introduction to its death, the phases it reached and the damage it dealt the player by
// attack. Bosses tell it what they do; hits on the player reach it through AttackerKinds. A hit is
// booked to the attack the boss began last (a shell still in flight when the next attack starts
// counts for the new one). A minion's hits are the boss's too, booked to the attack that called it
// (the tank's wasps to its "minions") whatever the boss does when they land. Entries live in fixed
// tables, so booking a hit allocates nothing.
#include <array>
#include <cstdint>
#include <string_view>

#include "session/E_ENEMY_TYPE.h"

class BossFightLog {
public:
    static constexpr size_t kMaxBosses = 32; // a run of many levels meets two a level
    static constexpr size_t kMaxAttacks = 6;
    static constexpr size_t kMaxMinions = 64; // called minions in the fight at once, all bosses

    // A boss joins play (its introduction, if any, still to come). `attacks` names its attacks,
    // at most kMaxAttacks; later calls name them by index.
    static void Joined(int viewId, E_ENEMY_TYPE kind, std::initializer_list<const char*> attacks);
    static void IntroductionEnded(int viewId);
    static void AttackBegan(int viewId, int attack);
    static void PhaseReached(int viewId, int phase);
    static void Died(int viewId);
    // A minion joins the boss's side: its hits on the player are booked to the boss's `attack`
    // until it leaves (asleep again, or called by another). Past kMaxMinions a minion goes unbooked.
    static void MinionCalled(int bossViewId, int minionViewId, int attack);
    static void MinionLeft(int minionViewId);
    // Forgets every entry (a new run, or a test).
    static void Reset();
    // Books a hit on the player (AttackerKinds' listener).
    static void OnHit(int viewId, int damage);

    struct Entry {
        int viewId = 0;
        E_ENEMY_TYPE kind = E_ENEMY_TYPE::COUNT;
        double joined = 0, introEnded = -1, died = -1; // game seconds; < 0: not yet
        int maxPhase = 0;
        int attack = -1; // the attack begun last
        std::array<const char*, kMaxAttacks> attackNames{};
        std::array<int64_t, kMaxAttacks> damage{};
        int64_t otherDamage = 0; // before its first attack (contact)
    };
    static const Entry* Find(int viewId);

private:
    static Entry* Lookup(int viewId);
    static void Compose();
};
