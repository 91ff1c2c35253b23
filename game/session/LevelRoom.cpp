/*
 * Runs one room from first activation to clearing. On creation the camera colliders are gathered,
 * and on start the patrol nodes are collected and the room hides itself. Show arms the failsafe
 * timer, Populate creates and groups the planned enemies, and RegisterEnemy shuts the doors. When
 * DeregisterEnemy empties the list, the orbs are released and a sequence opens the EAST door,
 * while OnFrame repeats that opening on a timer in case the sequence did not do it. The lists
 * enemies and enemyObjects_ are shared by registration, cleanup and Hide, and the same index must
 * mean the same enemy in both.
 */
#include "session/LevelRoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/IEnemy.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "net/Network.h"
#include "net/NetworkView.h"
#include "physics/BoxCollider.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "progression/XpObject.h"
#include "render/StaticBatching.h"
#include "services/Util.h"
#include "session/Door.h"
#include "session/EnemySpawnController.h"
#include "session/InteriorDoor.h"
#include "session/NavMeshHandler.h"
#include "session/PatrolRoute.h"
#include "session/PrefabFactory.h"
#include "session/RoomNumberMarker.h"
#include "session/SinglePlayerLevelManager.h"
#include "ui/LayoutSwap.h"
#include "ui/LayoutToggle.h"

namespace {

// World box of a collider: box colliders from their own shape (valid while the room is hidden and
// before the physics world has seen them), anything else from the world's last sync.
bool ColliderBox(engine::Collider& c, engine::Bounds& out) {
    // The eight corners are transformed one by one, so a rotated or scaled box still gets an
    // enclosing axis-aligned box. The bits of i choose the signs: i = 5 (binary 101) is the corner
    // +x, -y, +z.
    if (auto* box = dynamic_cast<engine::BoxCollider*>(&c)) {
        const engine::Transform& t = box->transform();
        const engine::Vec3 half = box->size * 0.5f;
        engine::Bounds b(t.TransformPoint(box->centre), engine::Vec3(0));
        for (int i = 0; i < 8; ++i) {
            const engine::Vec3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
            b.Encapsulate(t.TransformPoint(box->centre + corner));
        }
        out = b;
        return true;
    }
    // The sync comes first so that the box read next reflects current transforms. A collider
    // without a world box yields false and leaves out untouched, and callers skip it.
    engine::Physics::SyncColliders();
    if (auto aabb = c.bounds()) {
        out.SetMinMax(aabb->min, aabb->max);
        return true;
    }
    return false;
}

} // namespace

void LevelRoom::OnCreate() {
    // Rooms are created with the level; enemies register while it is played.
    enemies.reserve(32);
    // Same capacity as enemies, since the two grow together. Hide swaps this list with leaving_,
    // so both need the reserve for registration to stay free of reallocation up to 32 enemies.
    enemyObjects_.reserve(32);
    leaving_.reserve(32);
    populated_.reserve(32);
    // Looks at direct children and takes the first match. A room without one leaves here, and
    // FilterCameraPosition then returns its input while cameraBounds is empty.
    engine::GameObject* bounds = nullptr;
    for (size_t i = 0; i < gameObject().childCount(); ++i)
        if (gameObject().child(i)->name() == "CameraBounds") {
            bounds = gameObject().child(i);
            break;
        }
    if (!bounds) return;
    cameraBounds.clear();
    bounds->GetComponentsInChildren<engine::Collider>(cameraBounds, true);
    for (engine::Collider* c : cameraBounds)
        c->SetEnabled(true);
    // Moving these colliders off "World" keeps the camera volume out of bounds(), which accepts
    // that layer alone. If no "UI" layer exists, they stay on the layer they have.
    if (const int ui = engine::LayerNames::NameToLayer("UI"); ui >= 0) Util::SetLayerRecursively(bounds, ui);
}

void LevelRoom::OnStart() {
    patrolNodes.clear();
    // The search includes inactive objects. Child order becomes patrol order, because
    // GetNextPatrolNode steps through this list by index.
    if (PatrolRoute* route = gameObject().GetComponentInChildren<PatrolRoute>(true)) {
        engine::GameObject& r = route->gameObject();
        for (size_t i = 0; i < r.childCount(); ++i)
            patrolNodes.emplace_back(r.child(i));
    }
    // Hiding comes last, once the room has read what it needs from its children.
    Hide();
}

// Clearing openingDoorAfterXP matters because Hide can stop OpenDoorAfterXP while it waits,
// leaving the flag set; the next clear would then return at once without opening the door. The
// failsafe is pushed back as well: a room shown at time 100 is first checked after 105.
void LevelRoom::Show() {
    gameObject().SetActive(true);
    openingDoorAfterXP = false;
    nextOpenFailsafe = static_cast<float>(engine::Time::time()) + kFailsafeInterval;
    Batch();
}

void LevelRoom::Batch() {
    // The merge runs once per room however often it is shown.
    if (didBatch) return;
    // Only the generated static geometry is merged: layout variants stay separate objects so that
    // RefreshLayout can still switch them.
    if (engine::GameObject* statics = gameObject().Find("Static")) engine::StaticBatching::Combine(*statics);
    std::vector<InteriorDoor*> interiorDoors;
    gameObject().GetComponentsInChildren<InteriorDoor>(interiorDoors, true);
    for (InteriorDoor* d : interiorDoors)
        d->EnableDynamicObjects();
    didBatch = true;
}

// Deactivating first makes isActiveAndEnabled() false, so an enemy that deregisters while being
// destroyed below finds an empty list but starts no orb collection or door sequence.
void LevelRoom::Hide() {
    gameObject().SetActive(false);
    // Clear first: a destroyed enemy deregisters on its way out. The two lists trade places, so
    // both keep their room.
    std::vector<engine::Handle<engine::GameObject>> nested;
    // If destroying an enemy leads back into Hide, leaving_ is still being walked by the outer
    // call. The inner call then uses its own local list, so the outer loop's iterators stay valid.
    std::vector<engine::Handle<engine::GameObject>>& leaving = leaving_.empty() ? leaving_ : nested;
    leaving.swap(enemyObjects_);
    enemies.clear();
    totalDifficulty = 0;
    for (auto& h : leaving) {
        engine::GameObject* obj = h.Get();
        if (!obj) continue;
        engine::Network* net = engine::Network::Current();
        // Objects with a network view go through the network layer when one is running; others are
        // destroyed locally.
        if (net && obj->GetComponent<engine::NetworkView>()) net->Destroy(obj);
        else engine::Runtime::Destroy(obj);
    }
    leaving.clear();
    enemyObjects_.clear();
    // Ends a pending OpenDoorAfterXP, which would otherwise open the door of a hidden room.
    StopAllSequences();
}

// The box starts as a point at the room's position, so the result contains that point too. Once
// its size is non-zero it is kept, and later layout changes do not alter it. With no matching
// collider the size stays zero and the next call searches again.
const engine::Bounds& LevelRoom::bounds() {
    if (bounds_.Size() == engine::Vec3(0)) {
        engine::Bounds b(transform().position(), engine::Vec3(0));
        const int world = engine::LayerNames::NameToLayer("World");
        static std::vector<engine::Collider*> colliders; // shared scratch
        colliders.clear();
        gameObject().GetComponentsInChildren<engine::Collider>(colliders, false);
        for (engine::Collider* c : colliders) {
            if (!c->isActiveAndEnabled() || c->gameObject().layer() != world) continue;
            engine::Bounds cb;
            if (ColliderBox(*c, cb)) b.Encapsulate(cb);
        }
        bounds_ = b;
    }
    return bounds_;
}

// A point inside the bounds comes back unchanged; one outside moves to the nearest point of the
// box.
engine::Vec3 LevelRoom::FilterPosition(engine::Vec3 input) {
    const engine::Bounds& b = bounds();
    return b.Contains(input) ? input : b.ClosestPoint(input);
}

// Keeps the camera target inside the nearest camera box. A target inside one of the boxes is
// returned as it is. Otherwise the closest box nearer than kCameraPullDistance wins: with boxes 12
// and 5 units away, best goes from 69 to 12 to 5 and the second box's point is returned. At 69
// units or more from each box, the input stands.
engine::Vec3 LevelRoom::FilterCameraPosition(engine::Vec3 input) const {
    if (cameraBounds.empty()) return input;
    float best = kCameraPullDistance;
    engine::Vec3 result = input;
    bool found = false;
    for (engine::Collider* c : cameraBounds) {
        engine::Bounds b;
        if (!ColliderBox(*c, b)) continue;
        if (b.Contains(input)) return input;
        const engine::Vec3 p = b.ClosestPoint(input);
        const float d = glm::length(p - input);
        if (d < best) {
            best = d;
            result = p;
            found = true;
        }
    }
    return found ? result : input;
}

void LevelRoom::OpenDoor(E_DOOR_DIRECTION direction) {
    Door* door = GetDoor(direction);
    if (!door) {
        engine::Log::InfoF("{} has no {} door", gameObject().name(), ToString(direction));
        return;
    }
    door->Open();
}

void LevelRoom::CloseAllDoors() {
    for (auto& d : doors)
        if (Door* door = d.Get()) door->Close();
}

// Returns the first live door in list order when several share a direction, and null when none
// matches. Handles to destroyed doors are skipped.
Door* LevelRoom::GetDoor(E_DOOR_DIRECTION direction) const {
    for (auto& d : doors)
        if (Door* door = d.Get(); door && door->direction == direction) return door;
    return nullptr;
}

bool LevelRoom::CanConnect(const LevelRoom* other, E_DOOR_DIRECTION enterDirection,
                           E_DOOR_DIRECTION& exitDirection) const {
    // Reduces a room to its live doors' directions, the form LevelGenerator works on, so placed
    // rooms are judged by the generator's own rule.
    auto sides = [](const LevelRoom& r) {
        LevelGenerator::Room room;
        for (auto& d : r.doors)
            if (Door* door = d.Get()) room.doors.push_back(door->direction);
        return room;
    };
    const LevelGenerator::Room self = sides(*this);
    // Without a second room the answer is false, but exitDirection is still written so the caller
    // does not read an unset value.
    if (!other) {
        exitDirection = enterDirection;
        return false;
    }
    const LevelGenerator::Room o = sides(*other);
    return LevelGenerator::CanConnect(self, &o, enterDirection, exitDirection);
}

void LevelRoom::SetRoomNumber(int number) {
    roomNum = number;
    if (RoomNumberMarker* marker = gameObject().GetComponentInChildren<RoomNumberMarker>(true)) marker->SetNumber(number);
}

void LevelRoom::RefreshLayout(int seed) {
    // Seeding must precede the swaps and toggles so that draws they make from this generator
    // follow from the seed. It also restarts the sequence that Populate and GroupEnemies draw from
    // afterwards.
    engine::Random::Shared().InitState(seed);
    // Shared scratch (swapping and toggling start no other refresh).
    static std::vector<LayoutSwap*> swaps;
    swaps.clear();
    gameObject().GetComponentsInChildren<LayoutSwap>(swaps, true);
    for (LayoutSwap* s : swaps)
        s->Swap();
    static std::vector<LayoutToggle*> toggles;
    toggles.clear();
    gameObject().GetComponentsInChildren<LayoutToggle>(toggles, true);
    for (LayoutToggle* t : toggles)
        t->Toggle();
}

// Registering the same enemy twice adds nothing to the lists, but it still closes the doors and
// recomputes the sum. The sum is rebuilt from zero, so a repeat cannot count an enemy twice.
void LevelRoom::RegisterEnemy(IEnemy* enemy) {
    if (!enemy) return;
    if (std::find(enemies.begin(), enemies.end(), enemy) == enemies.end()) {
        enemies.push_back(enemy);
        enemyObjects_.emplace_back(enemy->GetGameObject());
    }
    if (!enemies.empty()) CloseAllDoors();
    totalDifficulty = 0;
    for (IEnemy* e : enemies)
        totalDifficulty += e->GetDifficulty();
}

// The pointer is only compared here, not followed, which lets OnFrame pass an enemy whose object
// is already gone.
void LevelRoom::DeregisterEnemy(IEnemy* enemy) {
    if (auto it = std::find(enemies.begin(), enemies.end(), enemy); it != enemies.end()) {
        // The object entry goes first because its index is computed from it, which the erase on
        // the next line invalidates.
        enemyObjects_.erase(enemyObjects_.begin() + (it - enemies.begin()));
        enemies.erase(it);
    }
    // An empty list in a shown room means it is cleared. A hidden room is excluded so that cleanup
    // in Hide does not count as a victory.
    if (enemies.empty() && isActiveAndEnabled()) {
        XpObject::goToPlayer = true;
        StartSequence(OpenDoorAfterXP());
    }
    nextOpenFailsafe = static_cast<float>(engine::Time::time()) + kFailsafeInterval;
}

engine::Sequence LevelRoom::OpenDoorAfterXP() {
    // Several calls may arrive while the first one waits for the orbs; the later ones end here and
    // a single sequence opens the door.
    if (openingDoorAfterXP) co_return;
    openingDoorAfterXP = true;
    co_await XpObject::WaitForXP();
    OpenDoor(E_DOOR_DIRECTION::EAST);
    openingDoorAfterXP = false;
}

// The walk runs backwards because DeregisterEnemy erases the current entry: removing index 2 of 5
// shifts 3 and 4, which were already visited.
void LevelRoom::OnFrame() {
    // An enemy whose object went without deregistering must not hold the room shut (or be read).
    for (size_t i = enemies.size(); i-- > 0;)
        if (!enemyObjects_[i]) DeregisterEnemy(enemies[i]);
    const float now = static_cast<float>(engine::Time::time());
    // The timer restarts even when the door may not open, so a check that falls in a transition is
    // retried 5 s later. A missing level manager counts as no transition.
    if (now > nextOpenFailsafe) {
        SinglePlayerLevelManager* lm = SinglePlayerLevelManager::Instance();
        if (!(lm && lm->IsTransitioning()) && enemies.empty()) OpenDoor(E_DOOR_DIRECTION::EAST);
        nextOpenFailsafe = now + kFailsafeInterval;
    }
}

engine::Transform* LevelRoom::GetClosestPatrolNode(engine::Vec3 pos) const {
    engine::Transform* best = nullptr;
    // Starting at -1 lets the first live node win even at distance 0. Ties keep the earlier node:
    // distances 4, 9, 9 return the second. With no live node the result is null.
    float bestDist = -1;
    for (auto& n : patrolNodes) {
        engine::GameObject* o = n.Get();
        if (!o) continue;
        engine::Transform* t = &o->transform();
        const float d = glm::length(t->position() - pos);
        if (d > bestDist) {
            bestDist = d;
            best = t;
        }
    }
    return best;
}

engine::Transform* LevelRoom::GetNextPatrolNode(const engine::Transform* lastNode, bool forward) const {
    if (!lastNode || patrolNodes.empty()) return nullptr;
    const int count = static_cast<int>(patrolNodes.size());
    for (int i = 0; i < count; ++i)
        if (const engine::GameObject* o = patrolNodes[static_cast<size_t>(i)].Get(); o && &o->transform() == lastNode) {
            // Wraps at both ends. With 4 nodes, forward from 3 gives 0 and backward from 0 gives
            // (0 + 4 - 1) % 4 = 3; adding count avoids a negative remainder. If that neighbour is
            // gone the result is null, with no search further along.
            const int next = forward ? (i + 1) % count : (i + count - 1) % count;
            engine::GameObject* n = patrolNodes[static_cast<size_t>(next)].Get();
            return n ? &n->transform() : nullptr;
        }
    return nullptr;
}

engine::Vec3 LevelRoom::GetEnemySpawnPoint(IEnemy* forEnemy) {
    // Shared scratch: rooms are visited one after another and the list is used before returning.
    static std::vector<EnemySpawnController*> controllers;
    controllers.clear();
    gameObject().GetComponentsInChildren<EnemySpawnController>(controllers, false);
    // The first active controller decides; without one, enemies appear at the room's own position.
    for (EnemySpawnController* c : controllers)
        if (c->isActiveAndEnabled()) return c->GetSpawnPoint(forEnemy);
    return transform().position();
}

engine::Sequence LevelRoom::Populate(std::span<const E_ENEMY_TYPE> planned) {
    co_await engine::Wait::NextFrame();
    PrefabFactory* factory = PrefabFactory::Instance();
    std::vector<IEnemy*>& made = populated_;
    made.clear();
    if (factory) {
        for (E_ENEMY_TYPE type : planned) {
            const float yaw = engine::Random::Shared().Range(0.0f, 360.0f);
            IEnemy* e = factory->CreateEnemy(type, transform().position(),
                                             engine::Rotation::AngleAxis(yaw, engine::Vec3(0, 1, 0)));
            // One failure ends creation, but those already made are still grouped: if the third of
            // five fails, two remain.
            if (!e) break; // the factory has said why
            // The enemy is created at the room's position and moved afterwards, because the spawn
            // controller is asked with the enemy itself.
            if (engine::Transform* t = e->GetTransform()) t->SetPosition(GetEnemySpawnPoint(e));
            made.push_back(e);
        }
    } else if (!planned.empty()) {
        engine::Log::ErrorF("{}: no PrefabFactory to create {} enemies", gameObject().name(), planned.size());
    }
    GroupEnemies(made);
    // Takes back the flag DeregisterEnemy raised when a room was last cleared.
    XpObject::goToPlayer = false;
}

// Moves an enemy next to another whose type is its group type. A leader stays where it is, or its
// followers would be left behind, and a moved enemy cannot become a leader. The list must hold no
// null entries, which Populate ensures.
void LevelRoom::GroupEnemies(const std::vector<IEnemy*>& enemiesToGroup) {
    // Scratch shared by all rooms (grouping starts no other grouping).
    static std::vector<IEnemy*> moved, leaders;
    static std::vector<int> counts;
    moved.clear();
    leaders.clear();
    counts.assign(enemiesToGroup.size(), 0);
    auto contains = [](const std::vector<IEnemy*>& v, IEnemy* e) { return std::find(v.begin(), v.end(), e) != v.end(); };
    for (IEnemy* e : enemiesToGroup) {
        if (contains(leaders, e)) continue;
        const E_ENEMY_TYPE g = e->GetGroupEnemyType();
        if (g == E_ENEMY_TYPE::COUNT) continue;
        for (size_t hi = 0; hi < enemiesToGroup.size(); ++hi) {
            IEnemy* h = enemiesToGroup[hi];
            // The limit of counts[hi] > 2 gives a leader at most three followers. With one leader
            // and four enemies that want it, the fourth stays at its spawn point.
            if (h == e || counts[hi] > 2 || h->GetEnemyType() != g || contains(moved, h)) continue;
            engine::Transform* ht = h->GetTransform();
            engine::Transform* et = e->GetTransform();
            if (!ht || !et) continue;
            const float angle = engine::Random::Shared().Range(0.0f, 360.0f);
            const float dist = engine::Random::Shared().Range(3.0f, 6.0f);
            const engine::Vec3 from = ht->position();
            const engine::Vec3 target =
                from + engine::Rotation::AngleAxis(angle, engine::Vec3(0, 1, 0)) * engine::Vec3(0, 0, dist);
            const engine::Vec3 q = NavMeshHandler::Raycast(from, target, e->GetNavGroup());
            // The walk from the leader stops at the first obstruction. Stopped after 1.5 units,
            // the spot is too close and the next candidate leader is tried; stopped after 3, it is
            // used.
            if (glm::length(q - from) < 2.0f) continue;
            engine::Log::InfoF("Grouping {} with {}", e->GetGameObject()->name(), h->GetGameObject()->name());
            et->SetPosition(q);
            moved.push_back(e);
            leaders.push_back(h);
            ++counts[hi];
            break;
        }
    }
}
