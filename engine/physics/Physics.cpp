/*
 * Answers collision queries against the current runtime's physics world and hands back collider
 * components instead of world ids. Each query gets the system from ReadySystem, which first brings
 * moved colliders up to date, then lets the world write its hits to a local or to scratch owned by
 * the system, and resolves the ids last. The scratch is reused by later queries, so hits are
 * translated before returning. The overloads that take no hit fill a throwaway one.
 */
#include "physics/Physics.h"

#include "core/Log.h"
#include "physics/Collider.h"
#include "physics/PhysicsSystem.h"

namespace engine {

namespace {

PhysicsSystem* ReadySystem() {
    PhysicsSystem* system = PhysicsSystem::Current();
    if (!system) {
        static bool reported = false;
        // The flag lasts for the whole process, so the message appears once however many queries
        // or runtimes lack a system.
        if (!reported) Log::Error("physics query without a physics system for the current runtime; nothing is hit");
        reported = true;
        return nullptr;
    }
    // Must come before the caller touches the world; with the switch off, a query sees the poses
    // of the last sync.
    if (system->autoSyncColliders) system->SyncMovedColliders();
    return system;
}

// Packs the hits that still resolve to a component and keeps their order: of three hits whose
// middle id is stale, results[0] and results[1] are written and 2 is returned. There is no bounds
// check, so `results` must be at least as long as `found`.
int ToHits(PhysicsSystem& system, std::span<const RayHit> found, std::span<RaycastHit> results) {
    int n = 0;
    for (const RayHit& h : found)
        if (Collider* c = system.ColliderFor(h.collider)) results[size_t(n++)] = {c, h.point, h.normal, h.distance};
    return n;
}

} // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                      QueryTriggers triggers, const Collider* ignore) {
    PhysicsSystem* system = ReadySystem();
    RayHit found;
    if (!system || !system->world().Raycast(origin, direction, maxDistance, layerMask, triggers, &found,
                                            ignore ? ignore->id() : ColliderId{}))
        return false;
    // A hit whose id no longer resolves counts as a miss, and `hit` is left as it was.
    return ToHits(*system, std::span<const RayHit>(&found, 1), std::span<RaycastHit>(&hit, 1)) == 1;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(Vec3 origin, Vec3 direction, std::span<RaycastHit> results, float maxDistance,
                        LayerMask layerMask, QueryTriggers triggers, const Collider* ignore) {
    PhysicsSystem* system = ReadySystem();
    if (!system || results.empty()) return 0;
    // Sized like the caller's buffer, so the world itself drops the farther hits and ToHits cannot
    // overrun `results`.
    std::span<RayHit> scratch = system->rayScratch(results.size());
    const int n = system->world().RaycastAll(origin, direction, maxDistance, layerMask, triggers, scratch,
                                             ignore ? ignore->id() : ColliderId{});
    return ToHits(*system, scratch.first(size_t(n)), results);
}

bool Physics::Linecast(Vec3 start, Vec3 end, RaycastHit& hit, LayerMask layerMask, QueryTriggers triggers) {
    // The direction is normalised further down, so the segment's length has to go in as the
    // distance limit: from (0,0,0) to (0,0,5) the limit is 5. Equal points give a limit of 0 and
    // no hit.
    return Raycast(start, end - start, hit, glm::length(end - start), layerMask, triggers);
}

bool Physics::Linecast(Vec3 start, Vec3 end, LayerMask layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, triggers);
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask layerMask, QueryTriggers triggers) {
    PhysicsSystem* system = ReadySystem();
    RayHit found;
    if (!system || !system->world().SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, &found))
        return false;
    return ToHits(*system, std::span<const RayHit>(&found, 1), std::span<RaycastHit>(&hit, 1)) == 1;
}

int Physics::SphereCastAll(Vec3 origin, float radius, Vec3 direction, std::span<RaycastHit> results,
                           float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
    PhysicsSystem* system = ReadySystem();
    if (!system || results.empty()) return 0;
    std::span<RayHit> scratch = system->rayScratch(results.size());
    const int n =
        system->world().SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers, scratch);
    return ToHits(*system, scratch.first(size_t(n)), results);
}

int Physics::OverlapSphere(Vec3 centre, float radius, std::span<Collider*> results, LayerMask layerMask,
                           QueryTriggers triggers) {
    PhysicsSystem* system = ReadySystem();
    if (!system || results.empty()) return 0;
    std::span<ColliderId> scratch = system->idScratch(results.size());
    // When more colliders touch than fit, those with the lowest slot indices are kept, not the
    // nearest.
    const int found = system->world().OverlapSphere(centre, radius, layerMask, triggers, scratch);
    int n = 0;
    for (int i = 0; i < found; ++i)
        if (Collider* c = system->ColliderFor(scratch[size_t(i)])) results[size_t(n++)] = c;
    return n;
}

void Physics::SyncColliders() {
    // A full pass even if no transform was written, unlike the sync that queries make; without a
    // system it does nothing and logs nothing.
    if (PhysicsSystem* system = PhysicsSystem::Current()) system->SyncColliders();
}

} // namespace engine
