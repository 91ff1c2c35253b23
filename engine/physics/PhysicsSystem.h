#pragma once
// The physics server of one runtime: owns its collision world, keeps the collider components in it
// in step with their objects, and delivers trigger events.
//
// Create one per runtime and destroy it before the runtime (a member declared after the runtime,
// or a local after it); it adds itself to the runtime's systems and takes in the colliders already
// enabled. Game code reaches it through the Physics facade, which acts on Runtime::Current().
//
// Each physics step: BeforePhysicsStep syncs the colliders; after OnPhysicsStep has run,
// AfterPhysicsStep syncs again, steps the world and delivers its trigger events. Every alive,
// enabled component of an active object gets OnTriggerEnter/Stay/Exit(other collider), on both
// objects of a pair (a pair of colliders on the same object is not reported). A collider that leaves
// the world (disabled, deactivated, destroyed) ends its pairs at once: the objects still taking part
// get OnTriggerExit right then (after the callback in progress, when it happens inside one), while
// the departing collider is still readable, though possibly no longer alive. Events collected
// before such a departure are not delivered after it, so anything may be destroyed, disabled or
// moved from inside a callback.
#include <cstdint>
#include <span>
#include <vector>

#include "core/Handle.h"
#include "core/RuntimeSystem.h"
#include "physics/ColliderId.h"
#include "physics/PhysicsWorld.h"
#include "physics/TriggerEvent.h"

namespace engine {

class Collider;
class Component;
class GameObject;
class Runtime;

class PhysicsSystem final : public RuntimeSystem {
public:
    explicit PhysicsSystem(Runtime& runtime);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The system of a runtime, or nullptr.
    static PhysicsSystem* For(const Runtime& runtime);
    // The system of Runtime::Current(), or nullptr.
    static PhysicsSystem* Current();

    Runtime& runtime() const { return runtime_; }
    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }

    // Brings every collider in the world in line with its transform, shape, trigger flag and layer.
    // Costs a pass over the colliders in the world; unchanged ones cost comparisons only.
    void SyncColliders();
    // What queries call: SyncColliders when some transform has been written since the last sync
    // (Transform::Revision), nothing otherwise. So a run of queries between two moves costs one pass,
    // and queries in a frame where nothing moves cost none. A shape, trigger or layer edit made with
    // no transform write after it shows at the next physics step or explicit SyncColliders.
    void SyncMovedColliders();
    // When set, queries made through Physics call SyncMovedColliders first, so a collider moved since
    // the last step is found where it is now.
    bool autoSyncColliders = true;

    // The collider component behind a world handle; nullptr for a stale handle.
    Collider* ColliderFor(ColliderId id) const;
    // Colliders in the world now.
    int colliderCount() const { return int(active_.size()); }
    // Makes room for `count` more colliders (a pool's idle instances, say) so that their first
    // joining allocates nothing.
    void Reserve(size_t count);

    // Scratch for the Physics facade: grown on first use of a size, then reused.
    std::span<RayHit> rayScratch(size_t size);
    std::span<ColliderId> idScratch(size_t size);

    void BeforePhysicsStep(Runtime&) override;
    void AfterPhysicsStep(Runtime&) override;

private:
    friend class Collider;

    struct Pending {
        Collider* a = nullptr;
        Collider* b = nullptr;
        uint32_t epochA = 0;
        uint32_t epochB = 0;
        TriggerPhase phase = TriggerPhase::Enter;
    };

    void Join(Collider& collider);
    void Leave(Collider& collider);
    void Forget(Collider& collider);
    void Sync(Collider& collider);
    bool TryCreate(Collider& collider);
    void SizeForSlots(size_t slots);
    void QueueDepartures();
    void DeliverDepartures();
    void Deliver(const Pending& event);
    void DeliverTo(GameObject& target, Collider& other, TriggerPhase phase);

    Runtime& runtime_;
    PhysicsWorld world_;
    std::vector<Collider*> active_;  // in the world (or waiting for a usable shape)
    std::vector<Collider*> bySlot_;  // world slot index -> collider holding it
    std::vector<Pending> stepEvents_;
    std::vector<Pending> departures_;
    size_t departuresDelivered_ = 0;
    bool delivering_ = false;
    std::vector<Handle<Component>> receivers_; // stack of snapshots, one per nested delivery
    std::vector<RayHit> rayScratch_;
    std::vector<ColliderId> idScratch_;
    ColliderShape describeScratch_;
    uint64_t syncedRevision_ = 0; // Transform::Revision() at the last full sync
};

} // namespace engine
