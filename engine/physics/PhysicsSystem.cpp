/*
 * Mirrors the collider components of one runtime into its collision world and turns the world's
 * trigger pairs into component callbacks. Join puts a collider into active_ and Leave takes it
 * out, while bySlot_ leads from a world slot back to its collider until Forget destroys the body.
 * Each physics step syncs the active colliders, steps the world, copies its events and delivers
 * them one at a time. Callbacks may make colliders leave, so the resulting exits queue in
 * departures_ and are drained between callbacks, and a per-collider epoch exposes events collected
 * before a departure.
 */
#include "physics/PhysicsSystem.h"

#include <algorithm>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Transform.h"
#include "physics/Collider.h"
#include "physics/ColliderDesc.h"

namespace engine {

namespace {

// A function-local static is built on first use, so registration does not depend on the order in
// which globals are initialised. The pointers are not owned; each system removes itself on
// destruction.
std::vector<PhysicsSystem*>& Systems() {
    static std::vector<PhysicsSystem*> systems;
    return systems;
}

} // namespace

PhysicsSystem::PhysicsSystem(Runtime& runtime) : runtime_(runtime) {
    // A crowded fight's events, so that a new peak in play does not grow them.
    stepEvents_.reserve(1024);
    departures_.reserve(256);
    receivers_.reserve(256);
    Systems().push_back(this);
    runtime_.AddSystem(this);
    std::vector<Collider*> existing;
    runtime_.FindObjectsOfType<Collider>(existing);
    // Only enabled colliders are taken in here; the others get their system_ when they join.
    for (Collider* c : existing)
        if (c->isActiveAndEnabled()) {
            c->system_ = this;
            Join(*c);
        }
}

PhysicsSystem::~PhysicsSystem() {
    runtime_.RemoveSystem(this);
    auto detach = [](Collider* c) {
        if (!c) return;
        c->system_ = nullptr;
        c->id_ = {};
        c->inWorld_ = false;
        c->activeIndex_ = -1;
    };
    // Both lists are needed: active_ holds colliders still waiting for a body, bySlot_ holds
    // disabled ones that kept theirs. Resetting a collider twice does no harm.
    for (Collider* c : active_) detach(c);
    for (Collider* c : bySlot_) detach(c);
    auto& systems = Systems();
    systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
}

PhysicsSystem* PhysicsSystem::For(const Runtime& runtime) {
    for (PhysicsSystem* s : Systems())
        if (&s->runtime_ == &runtime) return s;
    return nullptr;
}

PhysicsSystem* PhysicsSystem::Current() {
    const Runtime* runtime = Runtime::Current();
    return runtime ? For(*runtime) : nullptr;
}

Collider* PhysicsSystem::ColliderFor(ColliderId id) const {
    // The world rejects ids whose slot was freed or reused. The size check is separate because
    // bySlot_ reaches only to the highest index used so far, while the world makes slots in
    // chunks.
    if (!world_.IsValid(id) || id.index >= bySlot_.size()) return nullptr;
    Collider* c = bySlot_[id.index];
    return c && c->id_ == id ? c : nullptr;
}

std::span<RayHit> PhysicsSystem::rayScratch(size_t size) {
    // Only grows, and growing may reallocate, so a returned span holds until the next request;
    // every request shares the same memory.
    if (rayScratch_.size() < size) rayScratch_.resize(size);
    return std::span<RayHit>(rayScratch_.data(), size);
}

std::span<ColliderId> PhysicsSystem::idScratch(size_t size) {
    if (idScratch_.size() < size) idScratch_.resize(size);
    return std::span<ColliderId>(idScratch_.data(), size);
}

void PhysicsSystem::Reserve(size_t count) {
    // Returns the total slots, not the new ones: in a fresh world a count of 100 makes two chunks
    // of 64 and gives 128.
    const size_t slots = world_.Reserve(count);
    active_.reserve(active_.size() + count);
    SizeForSlots(slots);
}

void PhysicsSystem::SizeForSlots(size_t slots) {
    bySlot_.reserve(slots);
    // As the world sizes its own: the exits of departing bodies, and a step's events with them.
    departures_.reserve(slots);
    stepEvents_.reserve(1024 + slots);
}

void PhysicsSystem::Join(Collider& c) {
    // Already taking part, perhaps still waiting for a usable shape.
    if (c.activeIndex_ >= 0) return;
    c.system_ = this;
    c.activeIndex_ = int32_t(active_.size());
    active_.push_back(&c);
    // Leave keeps the body, so a collider that is enabled again reuses its slot, and Sync applies
    // whatever changed meanwhile.
    if (world_.IsValid(c.id_)) {
        world_.SetEnabled(c.id_, true);
        c.inWorld_ = true;
        c.poseRevision_ = 0; // it may have moved while out of the world
        Sync(c);
    } else {
        TryCreate(c);
    }
}

void PhysicsSystem::Leave(Collider& c) {
    if (c.activeIndex_ < 0) return;
    Collider* last = active_.back();
    // Swap with the last entry, so removal needs no shifting: taking B from [A, B, C, D] leaves
    // [A, D, C]. When the collider is itself the last, this stores its old index again, which is
    // why -1 is written only after the pop.
    active_[size_t(c.activeIndex_)] = last;
    last->activeIndex_ = c.activeIndex_;
    active_.pop_back();
    c.activeIndex_ = -1;
    // Events already collected for this step carry the old epoch and are skipped from now on.
    ++c.epoch_;
    if (!c.inWorld_) return;
    c.inWorld_ = false;
    // Disabling ends the collider's pairs in the world, and QueueDepartures picks up those exits.
    // All of the collider's own state is settled before DeliverDepartures can run callbacks.
    world_.SetEnabled(c.id_, false);
    QueueDepartures();
    DeliverDepartures();
}

void PhysicsSystem::Forget(Collider& c) {
    // Must come first: the exits find their colliders through bySlot_, whose entry is cleared
    // below.
    Leave(c);
    if (world_.IsValid(c.id_)) {
        bySlot_[c.id_.index] = nullptr;
        world_.Destroy(c.id_);
    }
    c.id_ = {};
    c.system_ = nullptr;
}

bool PhysicsSystem::TryCreate(Collider& c) {
    ColliderDesc desc;
    c.DescribeShape(desc.shape);
    // Recorded before any check, so a rejected shape is neither retried nor logged again until its
    // dimensions or mesh revision change. FillMesh runs afterwards, so what it adds is not copied
    // here.
    c.described_ = desc.shape;
    c.describedMesh_ = c.meshRevision();
    c.FillMesh(desc.shape);
    // A mesh collider is often added before it is given its triangles; it joins once it has them.
    if (desc.shape.type == ShapeType::TriangleMesh && desc.shape.indices.empty()) return false;
    if (std::string_view problem = desc.shape.Problem(); !problem.empty()) {
        Log::ErrorF("{} on '{}' stays out of the physics world: {}", c.TypeName(), c.gameObject().name(), problem);
        return false;
    }
    desc.isTrigger = c.isTrigger;
    desc.layer = c.gameObject().layer();
    c.poseRevision_ = Transform::Revision();
    c.transform().GetWorldPose(desc.position, desc.rotation, desc.scale);
    const ColliderId id = world_.Create(desc);
    if (id.IsEmpty()) {
        if (!c.reportedBadPose_)
            Log::ErrorF("{} on '{}' stays out of the physics world while its transform is not finite", c.TypeName(),
                        c.gameObject().name());
        // Limits the message to one and also makes Sync try again on every pass.
        c.reportedBadPose_ = true;
        return false;
    }
    c.reportedBadPose_ = false;
    c.id_ = id;
    c.syncedLayer_ = desc.layer;
    c.syncedTrigger_ = desc.isTrigger;
    c.inWorld_ = true;
    if (bySlot_.size() <= id.index) {
        // Reserving 0 adds nothing and just returns the slot total. The first collider, at index 0
        // of a 64-slot chunk, gives bySlot_ room for 64 but a size of 1.
        SizeForSlots(world_.Reserve(0)); // every slot the world has made (it makes them in chunks)
        bySlot_.resize(id.index + 1, nullptr);
    }
    bySlot_[id.index] = &c;
    return true;
}

void PhysicsSystem::Sync(Collider& c) {
    ColliderShape& now = describeScratch_;
    c.DescribeShape(now);
    // Only meshes count revisions (the others' stay 0).
    const bool reshaped = !now.SameDimensions(c.described_) ||
                          (now.type == ShapeType::TriangleMesh && c.meshRevision() != c.describedMesh_);
    if (!c.inWorld_) {
        // Waiting for a usable shape (or transform): try again when something changed.
        if (reshaped || c.reportedBadPose_) TryCreate(c);
        return;
    }
    GameObject& object = c.gameObject();
    const Transform& t = object.transform();
    // The recorded value is the global revision at the last read: with 40 stored, a stamp of 41
    // leads to a new read and a stamp of 40 does not.
    if (t.ChainStamp() > c.poseRevision_) {
        // Stored even if SetPose refuses the pose, so a bad transform is tried again only after
        // another write.
        c.poseRevision_ = Transform::Revision();
        Vec3 position, scale;
        Quat rotation;
        t.GetWorldPose(position, rotation, scale);
        if (!world_.SetPose(c.id_, position, rotation, scale)) {
            if (!c.reportedBadPose_)
                Log::ErrorF("{} on '{}' keeps its last pose: its transform is not finite", c.TypeName(),
                            c.gameObject().name());
            c.reportedBadPose_ = true;
        } else {
            c.reportedBadPose_ = false;
        }
    }
    // Layer and trigger flag are compared with the values last sent, so unchanged ones never reach
    // the world.
    if (const int layer = object.layer(); layer != c.syncedLayer_) {
        world_.SetLayer(c.id_, layer);
        c.syncedLayer_ = layer;
    }
    if (c.isTrigger != c.syncedTrigger_) {
        world_.SetTrigger(c.id_, c.isTrigger);
        c.syncedTrigger_ = c.isTrigger;
    }
    if (reshaped) {
        // Updated before the check, so a bad shape is reported once per change while the body
        // keeps its last good one.
        c.described_ = now;
        c.describedMesh_ = c.meshRevision();
        ColliderShape full = now;
        c.FillMesh(full);
        if (std::string_view problem = full.Problem(); !problem.empty())
            Log::ErrorF("{} on '{}' keeps its last shape: {}", c.TypeName(), c.gameObject().name(), problem);
        else
            world_.SetShape(c.id_, full);
    }
}

void PhysicsSystem::SyncColliders() {
    // Taken before the pass, which itself writes no transform.
    syncedRevision_ = Transform::Revision();
    // Sync may create a waiting collider's body but never alters active_, so the iteration stays
    // valid.
    for (Collider* c : active_) Sync(*c);
}

void PhysicsSystem::SyncMovedColliders() {
    if (Transform::Revision() != syncedRevision_) SyncColliders();
}

void PhysicsSystem::BeforePhysicsStep(Runtime&) { SyncColliders(); }

void PhysicsSystem::AfterPhysicsStep(Runtime&) {
    // Objects moved in OnPhysicsStep count for this step's triggers.
    SyncColliders();
    world_.Step();
    stepEvents_.clear();
    for (const TriggerEvent& e : world_.TriggerEvents()) {
        // Ids become pointers once, before any callback runs; events with an end that no longer
        // resolves are dropped.
        Collider* a = ColliderFor(e.a);
        Collider* b = ColliderFor(e.b);
        if (a && b) stepEvents_.push_back({a, b, a->epoch_, b->epoch_, e.phase});
    }
    // While this is set, Leave only queues its exits and the loop below delivers them.
    delivering_ = true;
    for (size_t i = 0; i < stepEvents_.size(); ++i) {
        // A copy, because a callback that creates colliders can reach SizeForSlots, which may
        // reallocate this vector.
        const Pending p = stepEvents_[i];
        // The colliders' memory outlives this frame's callbacks; a departure since collection shows
        // in the epoch.
        if (p.a->epoch_ == p.epochA && p.b->epoch_ == p.epochB) Deliver(p);
        // The size is read again each round, so exits queued by an exit callback are drained here
        // too.
        while (departuresDelivered_ < departures_.size()) {
            const Pending departure = departures_[departuresDelivered_++];
            // A pair whose Enter is still to come in this step was never announced: no Exit either.
            const bool announced = std::none_of(stepEvents_.begin() + std::ptrdiff_t(i + 1), stepEvents_.end(),
                                                [&](const Pending& e) {
                                                    // Say Enter(A,B) and Enter(A,C) are collected and
                                                    // the first callback disables C. The world ends the
                                                    // pair A-C, but its Enter is still ahead and will
                                                    // fail the epoch check, so the Exit is dropped as
                                                    // well.
                                                    return e.phase == TriggerPhase::Enter &&
                                                           ((e.a == departure.a && e.b == departure.b) ||
                                                            (e.a == departure.b && e.b == departure.a));
                                                });
            if (announced) Deliver(departure);
        }
        departures_.clear();
        departuresDelivered_ = 0;
    }
    delivering_ = false;
}

void PhysicsSystem::QueueDepartures() {
    for (const TriggerEvent& e : world_.DepartedPairs()) {
        // Looks slots up directly, without the generation check of ColliderFor; the departing
        // collider must still have its entry.
        Collider* a = e.a.index < bySlot_.size() ? bySlot_[e.a.index] : nullptr;
        Collider* b = e.b.index < bySlot_.size() ? bySlot_[e.b.index] : nullptr;
        if (a && b) departures_.push_back({a, b, a->epoch_, b->epoch_, TriggerPhase::Exit});
    }
    // Otherwise the next Step would put the same exits at the head of its events.
    world_.ClearDepartedPairs();
}

void PhysicsSystem::DeliverDepartures() {
    if (delivering_) return; // the delivery in progress takes them after its current callback
    delivering_ = true;
    while (departuresDelivered_ < departures_.size()) {
        // Copied because the callbacks may queue more departures and move the storage.
        const Pending p = departures_[departuresDelivered_++];
        Deliver(p);
    }
    departures_.clear();
    departuresDelivered_ = 0;
    delivering_ = false;
}

void PhysicsSystem::Deliver(const Pending& p) {
    GameObject& objectA = p.a->gameObject();
    GameObject& objectB = p.b->gameObject();
    if (&objectA == &objectB) return;
    DeliverTo(objectA, *p.b, p.phase);
    // The first object's callbacks may have destroyed or deactivated this one, so DeliverTo checks
    // its target itself.
    DeliverTo(objectB, *p.a, p.phase);
}

void PhysicsSystem::DeliverTo(GameObject& target, Collider& other, TriggerPhase phase) {
    if (!target.IsAlive() || !target.activeInHierarchy()) return;
    // Callbacks may add, remove or destroy components; walk a snapshot of handles, of the components
    // that may do something with the event (most leave the trigger hooks alone).
    const auto wants = [phase](const Component& c) {
        switch (phase) {
        case TriggerPhase::Enter: return ComponentHooks::WantsTriggerEnter(c);
        case TriggerPhase::Stay: return ComponentHooks::WantsTriggerStay(c);
        case TriggerPhase::Exit: return ComponentHooks::WantsTriggerExit(c);
        }
        return true;
    };
    // The vector works as a stack: if a delivery starts inside another that holds 3 handles, it
    // uses entries from 3 up and cuts back to 3 when done.
    const size_t base = receivers_.size();
    for (size_t i = 0; i < target.componentCount(); ++i)
        if (Component* c = target.component(i); wants(*c)) receivers_.emplace_back(c);
    const size_t end = receivers_.size();
    for (size_t i = base; i < end; ++i) {
        // Checked afresh for each receiver, since an earlier callback may have destroyed or
        // disabled it. Indexing instead of iterators survives a reallocation.
        Component* c = receivers_[i].Get();
        if (!c || !c->enabled() || !target.IsAlive() || !target.activeInHierarchy()) continue;
        switch (phase) {
        case TriggerPhase::Enter: ComponentHooks::TriggerEnter(*c, other); break;
        case TriggerPhase::Stay: ComponentHooks::TriggerStay(*c, other); break;
        case TriggerPhase::Exit: ComponentHooks::TriggerExit(*c, other); break;
        }
    }
    receivers_.resize(base);
}

} // namespace engine
