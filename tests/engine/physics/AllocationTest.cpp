// Counts heap allocations, C++ and the collision library's, around warm queries and steps.
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/MeshCollider.h"
#include "physics/Physics.h"
#include "physics/SphereCollider.h"
#include "PhysicsTestWorld.h"

namespace {
std::atomic<long> gAllocations{0};
std::atomic<long> gLibraryAllocations{0};
bool gCounting = false;

void* CountedAlloc(size_t size) {
    if (gCounting) ++gLibraryAllocations;
    return std::malloc(size);
}
void CountedFree(void* p) { std::free(p); }
} // namespace

void* operator new(size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

using namespace engine;

TEST(Allocation, WarmQueriesAndStepsAllocateNothing) {
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
    physics_test::PhysicsTestWorld w;
    for (int i = 0; i < 10; ++i) {
        GameObject* o = w.world.Create("Box");
        o->transform().SetPosition({float(i) * 2, 0, 5});
        o->AddComponent<BoxCollider>();
    }
    GameObject* mover = w.world.Create("Mover");
    mover->AddComponent<CapsuleCollider>();
    GameObject* zone = w.world.Create("Zone");
    zone->AddComponent<SphereCollider>()->isTrigger = true;
    zone->transform().SetPosition({4, 0, 5});
    GameObject* floor = w.world.Create("Floor");
    floor->AddComponent<MeshCollider>()->SetMesh({{-50, -1, -50}, {50, -1, -50}, {50, -1, 50}, {-50, -1, 50}},
                                                 {0, 2, 1, 0, 3, 2});

    std::array<RaycastHit, 4> hits;
    std::array<Collider*, 4> found;
    RaycastHit hit;
    auto frame = [&](int i) {
        mover->transform().SetPosition({float(i % 20), 0, 4.5f});
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit);
        Physics::RaycastAll({-1, 0, 5}, {1, 0, 0}, hits);
        Physics::Linecast({0, 5, 0}, {0, -5, 0}, hit);
        Physics::SphereCast({0, 0, 0}, 0.3f, {0.2f, 0, 1}, hit);
        Physics::OverlapSphere({4, 0, 5}, 2.0f, found);
        w.world.Step();
    };
    for (int i = 0; i < 40; ++i) frame(i); // warm: pools, scratch and pair lists reach their size
    gCounting = true;
    for (int i = 0; i < 40; ++i) frame(i);
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(gLibraryAllocations.load(), 0);

    // Both counters do see allocations: a new collider makes some of each.
    gCounting = true;
    w.world.Create("Late")->AddComponent<BoxCollider>();
    gCounting = false;
    EXPECT_GT(gAllocations.load(), 0);
    EXPECT_GT(gLibraryAllocations.load(), 0);
    btAlignedAllocSetCustom(nullptr, nullptr);
}

// Room made ahead for colliders (a pool's idle instances) lets them join without growing the world's
// storage, and hands out the same slots in the same order as growing on demand would.
TEST(Allocation, ReservedRoomTakesCollidersWithoutGrowingAndKeepsTheirOrder) {
    const auto run = [](size_t reserve, long& allocations) {
        physics_test::PhysicsTestWorld w;
        std::vector<GameObject*> early;
        // Some colliders come and go first, so that freed slots wait beside the reserved ones.
        for (int i = 0; i < 70; ++i) early.push_back(w.world.Create("Early"));
        for (GameObject* o : early) o->AddComponent<SphereCollider>();
        w.world.Step();
        for (size_t i = 0; i < early.size(); i += 3) Runtime::Destroy(early[i]);
        w.world.Step();
        // A batch activated and put away first, so that the runtime's own lists have grown; its
        // colliders keep their slots while idle.
        std::vector<GameObject*> warm;
        for (int i = 0; i < 200; ++i) warm.push_back(w.world.Create("Warm"));
        for (GameObject* o : warm) o->AddComponent<BoxCollider>();
        w.world.Step();
        for (GameObject* o : warm) o->SetActive(false);
        w.world.Step();
        // Idle instances: made inactive, they join the world when first activated.
        std::vector<GameObject*> idle;
        for (int i = 0; i < 200; ++i) {
            idle.push_back(w.world.Create("Idle"));
            idle.back()->SetActive(false);
            idle.back()->AddComponent<BoxCollider>();
        }
        w.physics.Reserve(reserve);
        const long before = gAllocations.load();
        gCounting = true;
        for (GameObject* o : idle) o->SetActive(true);
        gCounting = false;
        allocations = gAllocations.load() - before;
        std::vector<uint32_t> slots;
        for (GameObject* o : idle) slots.push_back(o->GetComponent<BoxCollider>()->id().index);
        return slots;
    };
    long grown = 0, reserved = 0;
    const std::vector<uint32_t> onDemand = run(0, grown);
    EXPECT_EQ(run(200, reserved), onDemand);
    EXPECT_GT(grown, 0) << "without room the world grows";
    EXPECT_EQ(reserved, 0);
}

// A trigger leaving with hundreds of bodies inside ends every pair at once: the exits are queued and
// delivered without growing any list.
TEST(Allocation, ATriggerLeavingAFullRoomAllocatesNothing) {
    physics_test::PhysicsTestWorld w;
    for (int i = 0; i < 300; ++i) {
        GameObject* o = w.world.Create("Body");
        o->transform().SetPosition({float(i % 20) * 0.5f, 0, float(i / 20) * 0.5f});
        o->AddComponent<SphereCollider>()->radius = 0.1f;
    }
    GameObject* zone = w.world.Create("Zone");
    zone->transform().SetPosition({5, 0, 4});
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->size = {20, 2, 20};
    trigger->isTrigger = true;
    for (int i = 0; i < 3; ++i) w.world.Step();
    gCounting = true;
    const long before = gAllocations.load();
    trigger->SetEnabled(false);
    w.world.Step();
    trigger->SetEnabled(true);
    w.world.Step();
    gCounting = false;
    EXPECT_EQ(gAllocations.load() - before, 0);
}
