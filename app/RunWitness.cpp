/*
 * Follows a level from outside and boils it down to room figures, a state hash and a report
 * section. OnRender calls Observe, which notices a new room or the level's end by comparing with
 * the handles it kept, while OnHit adds damage as it is reported. At the level's end the state is
 * hashed and the figures are frozen; when several levels are witnessed, a new level object makes
 * StartOver clear them. CheckpointHash can be asked for at any time and also takes in the live
 * room and the random generator.
 */
#include "RunWitness.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "HitWitness.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Transform.h"
#include "enemies/GeneralAI.h"
#include "enemies/IEnemy.h"
#include "math/Random.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/PerkManager.h"
#include "render/RenderSystem.h"
#include "services/RunReport.h"
#include "session/Door.h"
#include "session/EnemyTypeNames.h"
#include "session/LevelRoom.h"
#include "session/SinglePlayerLevelManager.h"

namespace {

constexpr size_t kKindSlots = static_cast<size_t>(E_ENEMY_TYPE::COUNT) + 1; // the last: unknown attacker

// The east door is taken as the exit, and it counts from the moment it starts to open.
bool ExitOpening(const LevelRoom& room) {
    const Door* door = room.GetDoor(E_DOOR_DIRECTION::EAST);
    return door && (door->isOpen || door->isOpening);
}

} // namespace

RunWitness::RunWitness() {
    // The first 64 enemies of a room and the first 64 rooms cause no growth of these lists during
    // play.
    seen_.reserve(64);
    rooms_.reserve(64);
    // The static initializer runs once per process, so further witnesses do not register the calls
    // again.
    static const bool registered = (HitWitness::RegisterRemoteCalls(), true);
    (void)registered;
}

void RunWitness::SetScreenshots(engine::RenderSystem* render, std::filesystem::path directory) {
    render_ = render;
    screenshotDir_ = std::move(directory);
    if (!screenshotDir_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(screenshotDir_, ec);
    }
}

void RunWitness::OnRender(engine::Runtime& runtime) {
    Observe(runtime.time().time);
}

// The self pointer must be the RunWitness given to SetListener, since the cast is unchecked.
// Damage taken while no room is open still counts by kind but is added to no room.
void RunWitness::OnHit(void* self, int32_t damage, E_ENEMY_TYPE kind) {
    auto* witness = static_cast<RunWitness*>(self);
    if (witness->ended_ || damage <= 0) return;
    // Kinds at or past COUNT, and negative ones after the cast to size_t, share the last slot.
    const size_t slot = std::min(static_cast<size_t>(kind), kKindSlots - 1);
    witness->damageByKind_[slot] += damage;
    if (witness->roomOpen_ && !witness->rooms_.empty()) witness->rooms_.back().damage += damage;
}

void RunWitness::Observe(double now) {
    SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    if (ended_) {
        // A finished level stays finished until a manager on another game object appears that is
        // not itself ending; the old one can outlive the end for a while and must not be counted
        // again.
        if (!everyLevel_ || !level || level->endingLevel || &level->gameObject() == levelObject_.Get()) return;
        StartOver();
    }
    if (!level) {
        if (started_) EndLevel(now); // the world scene went without a level end we saw
        return;
    }
    if (level->endingLevel) {
        if (started_) EndLevel(now);
        return;
    }

    SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::myPlayer();
    // A player object not seen before needs the listener. A HitWitness it already has is reused,
    // so that a hit is not reported by two components.
    if (player && witnessed_.Get() != &player->gameObject()) {
        HitWitness* witness = player->gameObject().GetComponent<HitWitness>();
        if (!witness) witness = player->gameObject().AddComponent<HitWitness>();
        witness->SetListener(&RunWitness::OnHit, this);
        witnessed_ = engine::Handle<engine::GameObject>(&player->gameObject());
    }

    // Kept for the ended_ branch above, which tells the next level from this one by it.
    levelObject_ = engine::Handle<engine::GameObject>(&level->gameObject());
    LevelRoom* room = level->currentRoom.Get();
    // A null current room changes nothing: the open room stays open until another one appears or
    // the level ends.
    if (room && room != room_.Get()) {
        if (roomOpen_) FinishRoom(now);
        EnterRoom(room, now);
    }
    if (room && roomOpen_) {
        RoomOutcome& outcome = rooms_.back();
        for (IEnemy* enemy : room->enemies) {
            engine::GameObject* object = enemy ? enemy->GetGameObject() : nullptr;
            if (!object) continue;
            const bool known =
                std::any_of(seen_.begin(), seen_.end(), [&](const auto& h) { return h.Get() == object; });
            if (!known) seen_.emplace_back(object);
        }
        // Killed is the number of enemies seen so far less those still listed: 7 seen and 2 left
        // give 5. The min keeps the unsigned subtraction from wrapping when the list is longer
        // than seen_, as it can be when entries without an object were skipped.
        outcome.killed = static_cast<int>(seen_.size() - std::min(seen_.size(), room->enemies.size()));
        // An empty list alone does not clear a room, as it is also empty before any enemy has been
        // added. The first frame that meets both conditions fixes the time and asks for the one
        // screenshot.
        if (!outcome.cleared && room->enemies.empty() && ExitOpening(*room)) {
            outcome.cleared = true;
            outcome.finished = now;
            if (render_ && !screenshotDir_.empty())
                render_->RequestScreenshot(
                    screenshotDir_ / (everyLevel_ ? fmt::format("level{}_room_{:02}.png", SinglePlayerLevelManager::nodeId + 1,
                                                                outcome.number)
                                                  : fmt::format("room_{:02}.png", outcome.number)));
        }
    }
    // Snapshots stop once the player is gone or no longer alive, so the final hash uses the last
    // one taken before that.
    if (player && player->IsAlive()) SnapshotVitals();
}

void RunWitness::EnterRoom(LevelRoom* room, double now) {
    started_ = true;
    room_ = engine::Handle<LevelRoom>(room);
    seen_.clear();
    RoomOutcome outcome;
    // A room without a positive number is numbered by its place: after two recorded rooms it
    // becomes 3.
    outcome.number = room->RoomNumber() > 0 ? room->RoomNumber() : static_cast<int>(rooms_.size()) + 1;
    outcome.entered = outcome.finished = now;
    rooms_.push_back(outcome);
    roomOpen_ = true;
}

// Needs an open room, so that rooms_ has a last entry. A cleared room keeps its clearing time:
// entered at 10.0, cleared at 32.5 and left at 35.0 gives 22.5 s.
void RunWitness::FinishRoom(double now) {
    roomOpen_ = false;
    RoomOutcome& r = rooms_.back();
    if (!r.cleared) r.finished = now;
    if (roomsOut_) {
        std::fprintf(roomsOut_, "room %d: killed %d, damage %lld, time %.1f s%s\n", r.number, r.killed,
                     static_cast<long long>(r.damage), r.finished - r.entered,
                     r.cleared ? "" : " (not cleared)");
        std::fflush(roomsOut_);
    }
}

void RunWitness::EndLevel(double now) {
    // The last room is closed before hashing, because its time is part of the hash.
    if (roomOpen_) FinishRoom(now);
    ended_ = true;
    hash_ = ComputeHash();
}

// Clears the figures of one level and leaves the screenshot, output and every-level settings
// alone. With witnessed_ emptied, the next player found gets the listener set again.
void RunWitness::StartOver() {
    rooms_.clear();
    room_ = {};
    seen_.clear();
    roomOpen_ = started_ = ended_ = false;
    damageByKind_.fill(0);
    witnessed_ = {};
    vitals_ = Vitals{};
    hash_.reset();
}

void RunWitness::SnapshotVitals() {
    const SinglePlayerNetworkedPlayer* p = SinglePlayerNetworkedPlayer::myPlayer();
    if (!p) return;
    Vitals& v = vitals_;
    v.valid = true;
    v.health = p->health;
    v.maxHealth = p->maxHealth;
    v.shields = p->shields;
    v.maxShields = p->maxShields;
    v.position = p->transform().position();
    v.dead = p->isDead;
    // Both perk arrays are rebuilt from zero and indexed by perk, so the hash depends on the
    // counts and not on the order in which perks are stored.
    v.activePerks.fill(0);
    for (E_PERK perk : p->activePerks)
        if (static_cast<size_t>(perk) < v.activePerks.size()) ++v.activePerks[static_cast<size_t>(perk)];
    v.perks.fill(0);
    if (const PerkManager* perks = PerkManager::Instance()) {
        v.xp = perks->perkXP;
        v.xpLevel = perks->curLevelIdx;
        for (const auto& [perk, count] : perks->selectedPerks)
            if (static_cast<size_t>(perk) < v.perks.size()) v.perks[static_cast<size_t>(perk)] = count;
    }
}

std::string RunWitness::ComputeHash() const {
    StateHash h;
    AddState(h);
    return h.Hex();
}

// Adds live values to the shared state, so two runs can be told apart in the middle of a room,
// before its figures differ.
std::string RunWitness::CheckpointHash() const {
    StateHash h;
    AddState(h);
    // The shared generator drifts at the first draw that differs, often long before a figure does.
    const engine::RandomState random = engine::Random::Shared().State();
    h.Add(static_cast<int64_t>(random.x));
    h.Add(static_cast<int64_t>(random.y));
    h.Add(static_cast<int64_t>(random.z));
    h.Add(static_cast<int64_t>(random.w));
    const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    if (const LevelRoom* room = level ? level->CurrentRoom() : nullptr) {
        h.Add(static_cast<int64_t>(room->roomNum));
        h.Add(static_cast<int64_t>(room->enemies.size()));
        for (IEnemy* enemy : room->enemies) {
            h.Add(static_cast<int64_t>(enemy->GetEnemyType()));
            h.Add(enemy->IsDead());
            if (const engine::Transform* t = enemy->GetTransform()) {
                const engine::Vec3 at = t->position();
                h.Add(at.x);
                h.Add(at.y);
                h.Add(at.z);
            }
            // Health and shields come from enemies built on GeneralAI; others add just their kind,
            // death flag and position.
            if (const auto* body = dynamic_cast<const GeneralAI*>(enemy)) {
                h.Add(static_cast<int64_t>(body->health));
                h.Add(body->shields);
            }
        }
    }
    return h.Hex();
}

// Recordings keep hashes built from these values, so changing what is added here makes replays of
// existing recordings differ.
void RunWitness::AddState(StateHash& h) const {
    const Vitals& v = vitals_;
    h.Add(v.valid);
    h.Add(static_cast<int64_t>(v.health));
    h.Add(static_cast<int64_t>(v.maxHealth));
    h.Add(v.shields);
    h.Add(v.maxShields);
    h.Add(v.position.x);
    h.Add(v.position.y);
    h.Add(v.position.z);
    h.Add(v.dead);
    h.Add(static_cast<int64_t>(v.xp));
    h.Add(static_cast<int64_t>(v.xpLevel));
    for (int32_t n : v.perks)
        h.Add(static_cast<int64_t>(n));
    for (int32_t n : v.activePerks)
        h.Add(static_cast<int64_t>(n));
    h.Add(static_cast<int64_t>(rooms_.size()));
    // A room's time goes in as whole milliseconds, so 22.5004 s becomes 22500.
    for (const RoomOutcome& r : rooms_) {
        h.Add(static_cast<int64_t>(r.number));
        h.Add(static_cast<int64_t>(r.killed));
        h.Add(r.damage);
        h.Add(r.cleared);
        // Whole frames, so that the hash does not hang on the last bits of a sum of frame times.
        h.Add(static_cast<int64_t>(std::llround((r.finished - r.entered) * 1000.0)));
    }
    for (int64_t d : damageByKind_)
        h.Add(d);
}

// Gives 0 when the run report has no player section or no shot count yet.
int64_t RunWitness::shotsFired() const {
    const nlohmann::json& report = RunReport::Data();
    if (!report.contains("player") || !report["player"].contains("shotsFired")) return 0;
    return static_cast<int64_t>(report["player"]["shotsFired"].get<int64_t>());
}

void RunWitness::FillReport(nlohmann::json& report) const {
    // Null in the report means that no level end was witnessed.
    report["stateHash"] = hash_ ? nlohmann::json(*hash_) : nlohmann::json(nullptr);

    nlohmann::json pilot = nlohmann::json::object();
    int cleared = 0;
    nlohmann::json times = nlohmann::json::array();
    for (const RoomOutcome& r : rooms_) {
        cleared += r.cleared ? 1 : 0;
        // Rooms that were not cleared are listed too, so this array can hold more entries than
        // roomsCleared counts.
        times.push_back(std::round((r.finished - r.entered) * 1000.0) / 1000.0);
    }
    pilot["roomsCleared"] = cleared;
    pilot["timePerRoom"] = std::move(times);
    nlohmann::json byKind = nlohmann::json::object();
    // Kinds that did no damage are left out, and the last slot, which has no enumerator of its
    // own, is written as UNKNOWN.
    for (size_t k = 0; k < kKindSlots; ++k)
        if (damageByKind_[k] > 0)
            byKind[k + 1 == kKindSlots ? "UNKNOWN" : ToString(static_cast<E_ENEMY_TYPE>(k))] =
                damageByKind_[k];
    pilot["damageTakenByKind"] = std::move(byKind);
    const int64_t shots = shotsFired();
    double hits = 0;
    const nlohmann::json& data = RunReport::Data();
    if (data.contains("player") && data["player"].contains("hitsLanded"))
        hits = data["player"]["hitsLanded"].get<double>();
    pilot["shotsFired"] = shots;
    // Hits per shot to three decimals: 37 hits from 120 shots give 0.308. No shots give 0 instead
    // of a division by zero.
    pilot["accuracy"] = shots > 0 ? std::round(hits / static_cast<double>(shots) * 1000.0) / 1000.0 : 0.0;
    report["pilot"] = std::move(pilot);
}
