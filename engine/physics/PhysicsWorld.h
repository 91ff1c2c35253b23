#pragma once
// The collision world: colliders behind generation-checked handles, ray, line and sphere casts,
// overlap queries and trigger events. There are no rigid bodies: colliders sit where their owners put
// them with SetPose.
//
// Query conventions:
// - Directions need not be normalised; a zero or non-finite direction finds nothing. Distances are
//   measured along the normalised direction and capped at kMaxQueryDistance.
// - A ray that starts inside a box, sphere or capsule does not hit that collider (it still hits the
//   others it crosses). Triangle meshes are surfaces and are hit from either side.
// - A sphere cast that starts overlapping a collider reports it at distance 0, at the cast's origin,
//   with the normal facing back along the cast.
// - Results are deterministic: nearest first for casts (equal distances by slot index), slot index
//   order for overlaps. Results that do not fit the caller's buffer are dropped.
// - Once warm, no query allocates: scratch space grows only when colliders are created.
//
// Triggers: Step() finds the pairs in which at least one collider is a trigger, both are enabled and
// their layers collide, and reports Enter on the first step a pair overlaps, Stay on each step after
// while it does, and Exit on the first step it does not. Disabling or destroying a collider ends its
// pairs at once: their Exits wait in DepartedPairs() so the caller can tell both owners while the
// departing one still exists; whatever is not cleared by the next Step opens that Step's events. A
// collider disabled and enabled again between two steps therefore gets an Exit and a fresh Enter.
// Two triangle meshes never overlap each other, and a mesh only touches what crosses its surface.
// A pair in which neither collider changed (pose, shape, layer, trigger flag, enabled) since the last
// Step keeps that Step's answer without a new narrow-phase test, unless the layer matrix changed;
// a trigger that no changed collider reaches is not looked at again at all.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "math/Types.h"
#include "physics/Aabb.h"
#include "physics/ColliderDesc.h"
#include "physics/ColliderId.h"
#include "physics/ColliderShape.h"
#include "physics/LayerCollisionMatrix.h"
#include "physics/LayerMask.h"
#include "physics/RayHit.h"
#include "physics/TriggerEvent.h"

namespace engine {

// Longest ray or sweep the world traces, units; longer ones (an infinite one included) are cut here.
constexpr float kMaxQueryDistance = 1.0e5f;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Empty id when the shape has a Problem(), the layer is outside [0, 31] or the pose is not finite.
    ColliderId Create(const ColliderDesc& desc);
    // A stale or empty id is ignored.
    void Destroy(ColliderId id);

    // The setters return false for a stale id or a refused value, which leaves the collider as it was.
    bool SetEnabled(ColliderId id, bool enabled);
    // Pose of the owning object: the shape's local space is scaled by lossyScale (a sphere by its
    // largest component, a capsule's radius by the largest component across its axis), then rotated
    // and moved. Scale components closer to zero than 1e-5 are held at 1e-5. An unchanged pose costs
    // a comparison; a non-finite one is refused.
    bool SetPose(ColliderId id, Vec3 position, Quat rotation, Vec3 lossyScale);
    bool SetShape(ColliderId id, const ColliderShape& shape);
    bool SetLayer(ColliderId id, int layer);
    bool SetTrigger(ColliderId id, bool isTrigger);

    bool IsValid(ColliderId id) const;
    // The getters answer false, 0 or -1 for a stale id.
    bool IsEnabled(ColliderId id) const;
    bool IsTrigger(ColliderId id) const;
    int Layer(ColliderId id) const;
    uint64_t Owner(ColliderId id) const;
    // World bounds of the collider at its current pose (enabled or not); empty for a stale id.
    std::optional<Aabb> Bounds(ColliderId id) const;
    // Live colliders, enabled or not.
    int ColliderCount() const;
    // Makes room for `count` colliders beyond the free slots there are now, so that creating them
    // allocates nothing. Slots are handed out in the same order as without it. Returns the number of
    // slots, used or free (one more than the highest index a collider can have without growth).
    size_t Reserve(size_t count);

    // Nearest collider the ray hits within maxDistance. `ignore` (say, the caster's own body) is passed
    // over before any test against it.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, QueryTriggers triggers,
                 RayHit* hit, ColliderId ignore = {}) const;
    // Every collider the ray crosses, one hit each at its entry point, nearest first. Returns the count
    // written; when more are hit than buffer holds, the nearest are kept.
    int RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, QueryTriggers triggers,
                   std::span<RayHit> buffer, ColliderId ignore = {}) const;
    // Raycast from start to end.
    bool Linecast(Vec3 start, Vec3 end, LayerMask layerMask, QueryTriggers triggers, RayHit* hit,
                  ColliderId ignore = {}) const;
    // Rays meet boxes, spheres and capsules through closed-form tests (the default) or, when off,
    // through the library's general convex cast as triangle meshes always do. The two agree within
    // 1e-4 in distance and normal; off is there to compare them.
    void UseClosedFormRayTests(bool on);
    // Nearest collider a sphere of radius (units, >= 0) touches when moved from origin along direction.
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask layerMask,
                    QueryTriggers triggers, RayHit* hit) const;
    int SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask layerMask,
                      QueryTriggers triggers, std::span<RayHit> buffer) const;
    // Colliders touching the sphere or the box (halfExtents in units along the box's rotated axes),
    // in slot index order. Returns the count written.
    int OverlapSphere(Vec3 centre, float radius, LayerMask layerMask, QueryTriggers triggers,
                      std::span<ColliderId> buffer) const;
    int OverlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, LayerMask layerMask, QueryTriggers triggers,
                   std::span<ColliderId> buffer) const;

    // One physics step: computes this step's trigger events, called after the poses are synced.
    void Step();
    // The events of the last Step, ordered by the pair's slot indices. Valid until the next Step;
    // changing the world while reading them is safe and shows in the next Step.
    std::span<const TriggerEvent> TriggerEvents() const;

    // Exits of the pairs ended by SetEnabled(id, false) or Destroy since they were last
    // cleared, in the order the pairs ended.
    std::span<const TriggerEvent> DepartedPairs() const;
    void ClearDepartedPairs();

    // Which layers trigger each other; all do by default.
    LayerCollisionMatrix& LayerCollisions();
    const LayerCollisionMatrix& LayerCollisions() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
