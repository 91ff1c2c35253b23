#pragma once
// Collision queries for game code, on the physics world of Runtime::Current() (see PhysicsSystem).
// Conventions are those of PhysicsWorld: directions need not be normalised, distances run along the
// normalised direction, rays do not hit a solid they start in, sphere casts report what the sphere
// already touches at distance 0, buffers keep the nearest hits and drop the rest. Queries sync moved
// colliders first (PhysicsSystem::autoSyncColliders; a pass only when some transform was written
// since the last one) and allocate nothing once a buffer size has been used. Shape, trigger and
// layer edits with no move after them show from the next physics step or SyncColliders().
//
// Without a physics system for the current runtime a query logs an error (once) and finds nothing.
#include <initializer_list>
#include <span>
#include <string_view>

#include "math/Types.h"
#include "physics/LayerMask.h"
#include "core/LayerNames.h"
#include "physics/PhysicsWorld.h"
#include "physics/RayHit.h"
#include "physics/RaycastHit.h"

namespace engine {

class Collider;

class Physics {
public:
    // The project's layer names, shared by every runtime.
    static int NameToLayer(std::string_view name) { return LayerNames::NameToLayer(name); }
    static LayerMask GetMask(std::initializer_list<std::string_view> names) { return LayerNames::GetMask(names); }

    // `ignore` is a collider the ray passes through untested: the caster's own body, say.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kMaxQueryDistance,
                        LayerMask layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide,
                        const Collider* ignore = nullptr);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kMaxQueryDistance,
                        LayerMask layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // One hit per collider, nearest first; returns how many were written.
    static int RaycastAll(Vec3 origin, Vec3 direction, std::span<RaycastHit> results,
                          float maxDistance = kMaxQueryDistance, LayerMask layerMask = kAllLayers,
                          QueryTriggers triggers = QueryTriggers::Collide, const Collider* ignore = nullptr);
    static bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, LayerMask layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);
    static bool Linecast(Vec3 start, Vec3 end, LayerMask layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                           float maxDistance = kMaxQueryDistance, LayerMask layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Collide);
    static int SphereCastAll(Vec3 origin, float radius, Vec3 direction, std::span<RaycastHit> results,
                             float maxDistance = kMaxQueryDistance, LayerMask layerMask = kAllLayers,
                             QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders touching the sphere, in a stable order; returns how many were written.
    static int OverlapSphere(Vec3 centre, float radius, std::span<Collider*> results,
                             LayerMask layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

    // Syncs the current runtime's colliders now (queries do it themselves unless told not to).
    static void SyncColliders();
};

} // namespace engine
