/*
 * Keeps one table of bosses and one of minions, and turns them into the "bosses" list of the run
 * report. Joined opens an entry and connects OnHit and Compose; the calls that follow find the
 * entry by view id and change nothing when there is none. Reset disconnects both and empties the
 * tables.
 */
#include "enemies/BossFightLog.h"

#include <nlohmann/json.hpp>

#include "core/Time.h"
#include "services/RunReport.h"
#include "session/AttackerKinds.h"
#include "session/EnemyTypeNames.h"

namespace {
std::array<BossFightLog::Entry, BossFightLog::kMaxBosses> entries;
size_t count = 0;
struct Minion {
    int viewId = 0; // 0: a free slot
    int bossViewId = 0;
    int attack = 0;
};
std::array<Minion, BossFightLog::kMaxMinions> minions;

Minion* FindMinion(int viewId) {
    for (Minion& m : minions)
        if (m.viewId == viewId) return &m;
    return nullptr;
}
int composerOwner = 0; // its address names the composer
} // namespace

BossFightLog::Entry* BossFightLog::Lookup(int viewId) {
    for (size_t i = 0; i < count; ++i)
        if (entries[i].viewId == viewId) return &entries[i];
    return nullptr;
}

const BossFightLog::Entry* BossFightLog::Find(int viewId) {
    return Lookup(viewId);
}

void BossFightLog::Joined(int viewId, E_ENEMY_TYPE kind, std::initializer_list<const char*> attacks) {
    // A repeated join is ignored, so the times and damage already booked survive. With the table
    // full the boss gets no entry, and its later calls find nothing.
    if (viewId <= 0 || Lookup(viewId) || count == kMaxBosses) return;
    Entry& e = entries[count++];
    // Reset only sets count to 0, so this slot may still hold values from an earlier fight.
    e = Entry{};
    e.viewId = viewId;
    e.kind = kind;
    e.joined = engine::Time::time();
    size_t i = 0;
    for (const char* name : attacks)
        if (i < kMaxAttacks) e.attackNames[i++] = name;
    AttackerKinds::onHit = &BossFightLog::OnHit;
    RunReport::AddComposer(&composerOwner, [] { Compose(); });
}

void BossFightLog::IntroductionEnded(int viewId) {
    if (Entry* e = Lookup(viewId); e && e->introEnded < 0) e->introEnded = engine::Time::time();
}

void BossFightLog::AttackBegan(int viewId, int attack) {
    if (Entry* e = Lookup(viewId); e && attack >= 0 && static_cast<size_t>(attack) < kMaxAttacks) e->attack = attack;
}

void BossFightLog::PhaseReached(int viewId, int phase) {
    // Phases count from 0 and the highest one stays, so a late or repeated call cannot lower it.
    if (Entry* e = Lookup(viewId)) e->maxPhase = std::max(e->maxPhase, phase);
}

void BossFightLog::Died(int viewId) {
    if (Entry* e = Lookup(viewId); e && e->died < 0) e->died = engine::Time::time();
}

void BossFightLog::MinionCalled(int bossViewId, int minionViewId, int attack) {
    if (bossViewId <= 0 || minionViewId <= 0 || attack < 0 || static_cast<size_t>(attack) >= kMaxAttacks) return;
    Minion* m = FindMinion(minionViewId);
    // A minion already listed has its slot overwritten, which moves it to the new boss; otherwise
    // id 0 finds a free slot.
    if (!m) m = FindMinion(0);
    if (!m) return;
    *m = Minion{minionViewId, bossViewId, attack};
}

void BossFightLog::MinionLeft(int minionViewId) {
    if (minionViewId <= 0) return;
    if (Minion* m = FindMinion(minionViewId)) *m = Minion{};
}

void BossFightLog::OnHit(int viewId, int damage) {
    Entry* e = Lookup(viewId);
    if (!e) {
        // Id 0 would match a free slot instead of a minion.
        const Minion* m = viewId > 0 ? FindMinion(viewId) : nullptr;
        if (Entry* boss = m ? Lookup(m->bossViewId) : nullptr) boss->damage[static_cast<size_t>(m->attack)] += damage;
        return;
    }
    if (e->attack >= 0)
        e->damage[static_cast<size_t>(e->attack)] += damage;
    else
        e->otherDamage += damage;
}

void BossFightLog::Reset() {
    count = 0;
    minions.fill(Minion{});
    // Another listener may have been set since, and it must stay connected.
    if (AttackerKinds::onHit == &BossFightLog::OnHit) AttackerKinds::onHit = nullptr;
    RunReport::RemoveComposer(&composerOwner);
}

void BossFightLog::Compose() {
    nlohmann::json list = nlohmann::json::array();
    const double now = engine::Time::time();
    for (size_t i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        nlohmann::json byAttack = nlohmann::json::object();
        for (size_t a = 0; a < kMaxAttacks; ++a)
            if (e.attackNames[a]) byAttack[e.attackNames[a]] = e.damage[a];
        if (e.otherDamage > 0) byAttack["contact"] = e.otherDamage;
        // Timed from the end of its introduction; a boss met without one, from when it joined.
        const double from = e.introEnded >= 0 ? e.introEnded : e.joined;
        // A boss that joined at 10, ended its introduction at 14 and died at 74 reports 60
        // seconds. One still alive is timed up to now, so the figure grows with each report.
        const double to = e.died >= 0 ? e.died : now;
        list.push_back({{"kind", ToString(e.kind)},
                        {"killed", e.died >= 0},
                        {"seconds", std::max(0.0, to - from)},
                        {"phasesReached", e.maxPhase + 1},
                        {"damageByAttack", std::move(byAttack)}});
    }
    RunReport::Data()["bosses"] = std::move(list);
}
