#pragma once
// The placing and the per-frame movement shared by experience orbs and health pickups: they rest
// until the shared switch XpObject::goToPlayer turns on, wait a moment from that instant, then fly
// from their rest position to their target along a curve.
#include "core/Handle.h"
#include "math/Curve.h"
#include "math/Types.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
} // namespace engine

struct DropFlight {
    engine::Handle<engine::GameObject> destTransform; // the target (the player's object)
    engine::Vec3 startPos{0};                         // rest position
    float spawnTime = 0; // game seconds, shifted to the moment the switch turned on
    float startTime = 0; // game seconds: flight begins
    float endTime = 0;   // game seconds: flight ends and the object is collected
    bool lastGoToPlayer = false;

    // Sets every field for a new use: the pause before take-off is drawn from [0.5, 1] s and the
    // flight lasts [0.6, 1] x (distance to the target now) / 12 s. Draws from the shared generator.
    void Begin(engine::Vec3 restPosition, const engine::Transform* dest);
    // One frame: moves `self` and returns true when the object is to be collected now.
    bool Step(engine::Transform& self, const engine::Curve& interpCurve, bool goToPlayer);

    // Whether a collider entering the drop's trigger collects it: one on the "Player" layer or
    // under the player character. Every layer pair touches unless the collision matrix says
    // otherwise, so without this an orb falling against the enemy that dropped it, a wall or another
    // orb would be collected on the spot.
    static bool TouchCollects(const engine::Collider& other);
    // Drops collected by walking over them, since the process began (the first-room prompts watch it).
    static inline int touchCollections = 0;
};
