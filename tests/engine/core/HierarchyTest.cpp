/*
 * Exercises the object tree and the queries that run through it: component lookup up and down by
 * class or by plain interface, search by name and path, poses composed through parents, and
 * activity inherited from them. A test builds its own HeadlessWorld, creates objects with an
 * optional parent, then compares pointers or values after changing a link, a transform or an
 * active flag. The component classes have no behaviour and serve as lookup targets. AddEach fills
 * a tree and records the interface pointer expected for each object, which the last test uses as
 * its reference.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Runtime.h"
#include "math/Rotation.h"
#include "support/HeadlessWorld.h"

using engine::Component;
using engine::GameObject;
using engine::Quat;
using engine::Rotation;
using engine::Vec3;
using testing_support::HeadlessWorld;

namespace {

// Not derived from Component, so reaching it from a component takes a cross-cast that may move the
// pointer.
struct IDamageable {
    virtual ~IDamageable() = default;
};
class Target : public Component, public IDamageable {};
class Other : public Component {};

// Many component types, half of them damageable, with the interface at different offsets.
struct Padding {
    virtual ~Padding() = default;
    // Gives Padding some bulk, so in the usual layout IDamageable lies further into Armoured than
    // into Target, and an offset remembered for the wrong type would give a wrong pointer.
    int words[5] = {};
};
template <int N> class Plain : public Component {};
template <int N> class Armoured : public Component, public Padding, public IDamageable {};

// The comma fold runs the lambda once per N, in order, adding two objects each time. The armoured
// one also gets a Plain<N> first, so an interface lookup has to get past a component that does not
// match.
template <int... N> void AddEach(GameObject& parent, HeadlessWorld& world, std::integer_sequence<int, N...>,
                                 std::vector<std::pair<GameObject*, IDamageable*>>& made) {
    (..., [&] {
        GameObject* plain = world.Create("Plain", &parent);
        plain->AddComponent<Plain<N>>();
        made.emplace_back(plain, nullptr);
        GameObject* armoured = world.Create("Armoured", &parent);
        armoured->AddComponent<Plain<N>>();
        // The compiler does this upcast itself, so the stored pointer does not depend on the
        // lookup under test.
        IDamageable* d = armoured->AddComponent<Armoured<N>>();
        made.emplace_back(armoured, d);
    }());
}

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Hierarchy, ComponentLookupsUpAndDownIncludingInterfacesAndInactive) {
    HeadlessWorld world;
    GameObject* root = world.Create("Root");
    GameObject* mid = world.Create("Mid", root);
    GameObject* leaf = world.Create("Leaf", mid);
    auto* t = leaf->AddComponent<Target>();
    root->AddComponent<Other>();
    EXPECT_EQ(root->GetComponentInChildren<IDamageable>(), t);
    EXPECT_NE(leaf->GetComponentInParent<Other>(), nullptr);
    // Switches off leaf along with mid, although leaf's own flag is untouched.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Target>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Target>(true), t);
    EXPECT_NE(leaf->GetComponentInParent<Other>(), nullptr); // the root itself is still active
    root->SetActive(false);
    EXPECT_EQ(leaf->GetComponentInParent<Other>(), nullptr);
    EXPECT_NE(leaf->GetComponentInParent<Other>(true), nullptr);
}

TEST(Hierarchy, FindByNameAndPath) {
    HeadlessWorld world;
    GameObject* root = world.Create("Level");
    GameObject* room = world.Create("Room", root);
    GameObject* door = world.Create("Door", room);
    EXPECT_EQ(root->Find("Room/Door"), door);
    EXPECT_EQ(root->Find("Room/Missing"), nullptr);
    EXPECT_EQ(world.runtime().Find("Door"), door);
    EXPECT_EQ(world.runtime().Find("Level/Room/Door"), door);
    EXPECT_EQ(world.runtime().Find("/Level"), root);
    room->SetActive(false);
    EXPECT_EQ(world.runtime().Find("Door"), nullptr); // only active objects
    EXPECT_EQ(root->Find("Room/Door"), door);          // child lookup sees inactive ones
}

TEST(Hierarchy, WorldPoseThroughParentsAndReparenting) {
    HeadlessWorld world;
    GameObject* parent = world.Create("P");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Rotation::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = world.Create("C", parent);
    child->transform().SetLocalPosition({0, 0, 1});
    ExpectNear(child->transform().position(), {12, 0, 0}); // +z turned to +x, scaled by 2
    ExpectNear(child->transform().forward(), {1, 0, 0});
    // Undoes the steps in reverse: (12, 0, 0) less the position is (2, 0, 0), turned back (0, 0,
    // 2), divided by the scale (0, 0, 1).
    ExpectNear(parent->transform().InverseTransformPoint(child->transform().position()), {0, 0, 1});

    // With true the world pose is kept, so the child's own scale takes over the 2 it had from its
    // parent.
    child->SetParent(nullptr, true);
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    // With false the local values are kept: 12, a world position while the child was a root, is
    // now read relative to the parent.
    child->SetParent(parent, false);
    ExpectNear(child->transform().localPosition(), {12, 0, 0});
    world.ExpectError("cycle");
    // The child hangs below parent again, so this link would close a loop; it is refused and
    // parent stays a root.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
}

// Servers that mirror poses read them in one walk and skip objects whose chain was not written.
TEST(Hierarchy, OneWalkWorldPoseAndChainStamps) {
    HeadlessWorld world;
    GameObject* root = world.Create("R");
    root->transform().SetPosition({1, 2, 3});
    root->transform().SetRotation(Rotation::Euler(10, 70, 0));
    root->transform().SetLocalScale({1.5f, 0.5f, 2});
    GameObject* mid = world.Create("M", root);
    mid->transform().SetLocalPosition({0.3f, -4, 7});
    mid->transform().SetLocalRotation(Rotation::Euler(0, -35, 20));
    GameObject* leaf = world.Create("L", mid);
    leaf->transform().SetLocalPosition({2, 1, -1});
    leaf->transform().SetLocalScale({3, 1, 1});
    const engine::Transform& t = leaf->transform();
    Vec3 p, s;
    Quat r;
    t.GetWorldPose(p, r, s);
    // Compared exactly, not within a tolerance: the single walk must give the very values of the
    // separate getters.
    EXPECT_EQ(p, t.position());
    EXPECT_EQ(r, t.rotation());
    EXPECT_EQ(s, t.lossyScale());

    // A reader keeps this number and later rereads the pose if the chain stamp has passed it.
    const uint64_t read = engine::Transform::Revision();
    EXPECT_LE(t.ChainStamp(), read);
    world.Create("Unrelated")->transform().SetPosition({5, 0, 0});
    EXPECT_LE(t.ChainStamp(), read);
    root->transform().SetLocalScale({1, 1, 1});
    EXPECT_GT(t.ChainStamp(), read);
    const uint64_t reread = engine::Transform::Revision();
    // The leaf's local values stay as they were, but its chain is a different one, so the stamp
    // must rise.
    leaf->SetParent(root, false);
    EXPECT_GT(t.ChainStamp(), reread);
}

TEST(Hierarchy, ReparentingUnderAnInactiveParentDeactivates) {
    HeadlessWorld world;
    GameObject* off = world.Create("Off");
    off->SetActive(false);
    GameObject* o = world.Create("O");
    o->SetParent(off);
    EXPECT_FALSE(o->activeInHierarchy());
    // The object's own flag was never cleared, so leaving the inactive parent is enough to make it
    // active again.
    o->SetParent(nullptr);
    EXPECT_TRUE(o->activeInHierarchy());
}

} // namespace

// Lookups remember each type's answer: every later lookup, across more types than the memory holds,
// gives what dynamic_cast gives.
TEST(Hierarchy, RepeatedLookupsOverManyTypesFindTheRightInterface) {
    HeadlessWorld world;
    GameObject* root = world.Create("Root");
    std::vector<std::pair<GameObject*, IDamageable*>> made;
    AddEach(*root, world, std::make_integer_sequence<int, 40>(), made);
    // The first pass meets the 80 component types fresh; the later two repeat the same questions
    // and must get the same answers.
    for (int pass = 0; pass < 3; ++pass)
        for (const auto& [object, damageable] : made) {
            EXPECT_EQ(object->GetComponent<IDamageable>(), damageable);
            EXPECT_EQ(object->GetComponent<Padding>() != nullptr, damageable != nullptr);
            EXPECT_EQ(object->GetComponent<Target>(), nullptr);
            std::vector<Component*> all;
            object->GetComponents<Component>(all);
            EXPECT_EQ(all.size(), damageable ? 2u : 1u);
        }
}
