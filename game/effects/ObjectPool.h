#pragma once
// One template's idle instances, on an object of its own under the pool manager ("<name> Pool").
// Idle instances are inactive children of that object, reused first in, first out.
#include <cstddef>
#include <utility>
#include <vector>
#include <string_view>

#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"

namespace engine {
class GameObject;
class Template;
} // namespace engine

class ObjectPool : public engine::Component {
public:
    // What the pool makes.
    const engine::Template* Prefab = nullptr;

    std::string_view TypeName() const override { return "ObjectPool"; }

    // Idle instances waiting in the queue.
    size_t Count() const { return count_; }

    // The oldest idle instance, unparented, posed, activated and re-sent "Start"; or, with none idle,
    // a new instance of Prefab at the pose (its components start up as any new object's do).
    engine::GameObject* Instantiate(engine::Vec3 position, engine::Quat rotation);
    // Deactivates obj, parents it to the pool's object and queues it for reuse.
    void Recycle(engine::GameObject* obj);
    // Queues `count` new instances that have never been active: nothing of theirs runs until one is
    // first handed out, when it wakes as a new instance would, its set-up done before Instantiate
    // returns (as a reused one's is).
    void AddDormant(size_t count);
    // The idle instance i places from the oldest (i < Count()); null if it was destroyed.
    engine::GameObject* IdleAt(size_t i) const;

    // The template's name: the name of its first object.
    std::string_view PrefabName() const;

private:
    engine::Handle<engine::GameObject> PopOldest();
    void Push(engine::Handle<engine::GameObject> obj);
    void Grow(size_t capacity);
    void Made(const engine::GameObject& obj);

    // The first-in-first-out queue as a ring over one buffer that only ever grows, so that cycling
    // instances through it allocates nothing once the pool has reached its size.
    std::vector<engine::Handle<engine::GameObject>> pool;
    size_t head_ = 0;  // oldest entry
    size_t count_ = 0;
    size_t made_ = 0; // instances this pool has made
    std::vector<std::pair<engine::ObjectId, engine::ObjectId>> reissued_; // Recycle's scratch, kept
};
