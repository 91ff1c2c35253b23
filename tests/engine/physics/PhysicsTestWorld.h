#pragma once
// A headless world stepping one physics step per frame, with its physics system.
#include "physics/PhysicsSystem.h"
#include "support/HeadlessWorld.h"

namespace physics_test {

struct PhysicsTestWorld {
    testing_support::HeadlessWorld world{0.02f};
    engine::PhysicsSystem physics{world.runtime()};
};

} // namespace physics_test
