#pragma once
// Base of the collider components. A collider is in its runtime's physics world while it is enabled
// and its object is active, leaves it when disabled, deactivated or destroyed, and comes back when
// enabled again. Its pose follows the object's transform (world position, rotation and lossy
// scale); the physics system reads it before each physics step, together with the shape fields, the
// trigger flag and the object's layer, so changing any of them needs no call. Queries re-read them
// too when a transform has been written since the last read (see PhysicsSystem::SyncMovedColliders).
//
// Colliders of a runtime without a PhysicsSystem are in no world; creating the system later picks
// up the ones already enabled.
#include <cstdint>
#include <optional>

#include "core/Component.h"
#include "math/Types.h"
#include "physics/Aabb.h"
#include "physics/ColliderId.h"
#include "physics/ColliderShape.h"

namespace engine {

class PhysicsSystem;

class Collider : public Component {
public:
    ~Collider() override;

    // Triggers report overlaps to both objects (OnTriggerEnter/Stay/Exit) and are seen only by
    // queries that count triggers.
    bool isTrigger = false;
    // Offset of the shape from the object's origin, local units.
    Vec3 centre{0.0f};

    // The collider's handle in the world; empty while it has never been in one.
    ColliderId id() const { return id_; }
    // In a world and taking part in queries and triggers now.
    bool inWorld() const { return inWorld_; }
    // World bounds as of the last sync; nullopt while not in a world.
    std::optional<Aabb> bounds() const;

    // The shape as the world should see it now. Meshes leave out their triangles (FillMesh adds
    // them) so that the per-step comparison stays cheap.
    virtual void DescribeShape(ColliderShape& shape) const = 0;

protected:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

    // Triangle meshes: adds the triangles to a described shape, and counts changes to them.
    virtual void FillMesh(ColliderShape& /*shape*/) const {}
    virtual uint32_t meshRevision() const { return 0; }

private:
    friend class PhysicsSystem;

    PhysicsSystem* system_ = nullptr;
    ColliderId id_;
    ColliderShape described_; // last description seen, triangles left out
    uint32_t describedMesh_ = 0;
    uint64_t poseRevision_ = 0; // transform revision at the last pose sync; 0: sync at the next
    int syncedLayer_ = 0;
    bool syncedTrigger_ = false;
    bool inWorld_ = false;
    bool reportedBadPose_ = false;
    // Bumped each time the collider leaves the world, so that trigger events collected before a
    // departure are not delivered after it.
    uint32_t epoch_ = 0;
    int32_t activeIndex_ = -1; // place in the system's list of colliders in the world
};

} // namespace engine
